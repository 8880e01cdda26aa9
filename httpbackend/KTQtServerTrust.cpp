/*
 * Turns KTServerTrust's certificate files and host into TLS configurations and puts the fitting
 * one on a request. Everything starts from current(), which keeps one process-wide state and reads
 * the files again only when KTServerTrust's generation has moved; both configurations are built at
 * first use and handed out as copies. prepare() ties this to a network manager, whose kept
 * connections must not outlive the trust they were verified under. The state has no lock, so calls
 * from several threads must not overlap.
 */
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
    // KTServerTrust's generation the certificates were last read at.
    std::optional<quint64> read;
    QList<QSslCertificate> certificates;
    // Goes up only when the certificates read differ: other files holding the same certificate
    // keep the configuration and the verified connections.
    quint64 generation = 0;
    QString host;
    std::optional<QSslConfiguration> built;
    std::optional<QSslConfiguration> system;
};

const char* const kServerTrustGenerationProperty = "_ktServerTrustGeneration";

// The trust as of KTServerTrust's current files.
KTQtServerTrustState& current() {
    static KTQtServerTrustState state;
    // Taken before the files are read, so a change that lands during the reading shows as another
    // generation at the next call.
    const quint64 read = KTServerTrust::generation();
    if (state.read == read)
        return state;
    state.read = read;
    QList<QSslCertificate> certificates;
    const QList<QByteArray> files = KTServerTrust::serverCertificateFiles();
    // The first file that yields a certificate wins and the rest are not parsed. Bytes that are
    // neither DER nor PEM give an empty list, and the loop goes on.
    for (const QByteArray& bytes : files) {
        certificates = QSslCertificate::fromData(bytes, QSsl::Der);
        if (certificates.isEmpty())
            certificates = QSslCertificate::fromData(bytes, QSsl::Pem);
        if (!certificates.isEmpty())
            break;
    }
    if (!files.isEmpty() && certificates.isEmpty())
        KTLog::warning(QStringLiteral("KPNetwork"), QStringLiteral("server certificate %1.cer not found")
                                                        .arg(KTServerTrust::serverCertificateName()));
    // A new host changes which connections were verified under which trust, too.
    const QString host = KTServerTrust::serverHost();
    if (certificates != state.certificates || host != state.host) {
        state.certificates = certificates;
        state.host = host;
        // Only this configuration depends on the certificates; the system one is kept.
        state.built.reset();
        ++state.generation;
    }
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

QSslConfiguration KTQtServerTrust::systemConfiguration() {
    KTQtServerTrustState& state = current();
    if (!state.system) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
        state.system = ssl;
    }
    return *state.system;
}

QSslConfiguration KTQtServerTrust::configurationFor(const QUrl& url) {
    return KTServerTrust::isServerHost(url.host()) ? configuration() : systemConfiguration();
}

bool KTQtServerTrust::isExtended(const QUrl& url) {
    // A server host without a readable certificate is not extended: it goes out under the system's
    // authorities alone.
    return KTServerTrust::isServerHost(url.host()) && !current().certificates.isEmpty();
}

QList<QSslCertificate> KTQtServerTrust::serverCertificates() {
    return current().certificates;
}

void KTQtServerTrust::prepare(QNetworkAccessManager* manager, QNetworkRequest& request) {
    request.setSslConfiguration(configurationFor(request.url()));
    if (!manager)
        return;
    const quint64 generation = current().generation;
    const QVariant used = manager->property(kServerTrustGenerationProperty);
    // An invalid property means this manager has not come through here before, so there is no
    // earlier trust to compare with and its connections stay.
    if (used.isValid() && used.toULongLong() != generation)
        manager->clearConnectionCache();
    manager->setProperty(kServerTrustGenerationProperty, QVariant::fromValue<qulonglong>(generation));
}
