#include "KTServerTrust.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSslSocket>
#include <QVariant>
#include <optional>

namespace {

struct KTServerTrustState {
    QList<QSslCertificate> certificates;
    quint64 generation = 0;
    // Built once per change: reading the system's authorities for every request would be slow.
    std::optional<QSslConfiguration> built;
};

KTServerTrustState& trustState() {
    static KTServerTrustState state;
    return state;
}

const char* const kServerTrustGenerationProperty = "_ktServerTrustGeneration";

} // namespace

QSslConfiguration KTServerTrust::configuration() {
    KTServerTrustState& state = trustState();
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

QList<QSslCertificate> KTServerTrust::serverCertificates() {
    return trustState().certificates;
}

void KTServerTrust::setServerCertificates(const QList<QSslCertificate>& certificates) {
    KTServerTrustState& state = trustState();
    if (state.certificates == certificates)
        return;
    state.certificates = certificates;
    state.built.reset();
    ++state.generation;
}

quint64 KTServerTrust::generation() {
    return trustState().generation;
}

void KTServerTrust::prepare(QNetworkAccessManager* manager, QNetworkRequest& request) {
    request.setSslConfiguration(configuration());
    if (!manager)
        return;
    const quint64 current = generation();
    const QVariant used = manager->property(kServerTrustGenerationProperty);
    if (used.isValid() && used.toULongLong() != current)
        manager->clearConnectionCache();
    manager->setProperty(kServerTrustGenerationProperty, QVariant::fromValue<qulonglong>(current));
}
