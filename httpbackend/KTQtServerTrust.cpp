#include "KTQtServerTrust.h"

#include <KTLog.h>
#include <KTServerTrust.h>

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSslSocket>
#include <QVariant>
#include <optional>

namespace {

struct KTQtServerTrustState {
    std::optional<quint64> generation;
    QList<QSslCertificate> certificates;
    std::optional<QSslConfiguration> built;
};

const char* const kServerTrustGenerationProperty = "_ktServerTrustGeneration";

// The state of the trust's current generation.
KTQtServerTrustState& current() {
    static KTQtServerTrustState state;
    const quint64 generation = KTServerTrust::generation();
    if (state.generation == generation)
        return state;
    state = KTQtServerTrustState();
    state.generation = generation;
    const QList<QByteArray> files = KTServerTrust::serverCertificateFiles();
    for (const QByteArray& bytes : files) {
        state.certificates = QSslCertificate::fromData(bytes, QSsl::Der);
        if (state.certificates.isEmpty())
            state.certificates = QSslCertificate::fromData(bytes, QSsl::Pem);
        if (!state.certificates.isEmpty())
            break;
    }
    if (!files.isEmpty() && state.certificates.isEmpty())
        KTLog::warning(QStringLiteral("KPNetwork"), QStringLiteral("server certificate %1.cer not found")
                                                        .arg(KTServerTrust::serverCertificateName()));
    return state;
}

} // namespace

QSslConfiguration KTQtServerTrust::configuration() {
    KTQtServerTrustState& state = current();
    if (state.built)
        return *state.built;
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // Naming authorities by hand turns off loading the system's on demand: list both.
    if (!state.certificates.isEmpty())
        ssl.setCaCertificates(QSslConfiguration::systemCaCertificates() + state.certificates);
    state.built = ssl;
    return ssl;
}

QList<QSslCertificate> KTQtServerTrust::serverCertificates() {
    return current().certificates;
}

void KTQtServerTrust::prepare(QNetworkAccessManager* manager, QNetworkRequest& request) {
    request.setSslConfiguration(configuration());
    if (!manager)
        return;
    const quint64 generation = KTServerTrust::generation();
    const QVariant used = manager->property(kServerTrustGenerationProperty);
    if (used.isValid() && used.toULongLong() != generation)
        manager->clearConnectionCache();
    manager->setProperty(kServerTrustGenerationProperty, QVariant::fromValue<qulonglong>(generation));
}
