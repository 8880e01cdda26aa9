#include "devicelink/KRVClientMQTTFactory.h"

const QString KRVClientMQTTFactory::CallbackQueueLabel = QStringLiteral("com.korvel.mqtt");

namespace {
// Steps 1-2: identifier, host and port. A port text that is not a decimal 16-bit number gives 0,
// which the connection service refuses before it gets here.
std::shared_ptr<KRVMosquittoClient> bare(const KRVClientConfig& config) {
    bool ok = false;
    const uint port = config.port().toUInt(&ok, 10);
    return KRVMosquittoClient::create(config.clientID(), config.host(),
                                      ok && port <= 65535 ? quint16(port) : 0);
}

// Steps 1-7, shared by the plain and TLS builds.
std::shared_ptr<KRVMosquittoClient> common(const KRVClientConfig& config) {
    auto client = bare(config);
    client->setUsername(config.username());
    // The link always signs in with an empty password, whatever the settings carry.
    client->setPassword(QString(""));
    client->setWillMessage(std::nullopt);
    client->setKeepAlive(60);
    if (config.asyn())
        client->setCallbackQueueLabel(KRVClientMQTTFactory::CallbackQueueLabel);
    return client;
}
} // namespace

std::shared_ptr<KRVMosquittoClient> KRVClientMQTTFactory::createClient(const KRVClientConfig& config) {
    switch (config.connectionType()) {
    case KRVConnectionTypeTls:
        return createTlsClient(config);
    case KRVConnectionTypeTlsClientCert:
        return createTlsClientCertClient(config);
    case KRVConnectionTypeBareA:
    case KRVConnectionTypeBareB:
        return createBareClient(config);
    case KRVConnectionTypeTcp:
        break;
    }
    return createTcpClient(config);
}

std::shared_ptr<KRVMosquittoClient> KRVClientMQTTFactory::createTcpClient(const KRVClientConfig& config) {
    return common(config);
}

std::shared_ptr<KRVMosquittoClient> KRVClientMQTTFactory::createTlsClient(const KRVClientConfig& config) {
    auto client = common(config);
    client->setEnableSSL(true);
    return client;
}

std::shared_ptr<KRVMosquittoClient>
KRVClientMQTTFactory::createTlsClientCertClient(const KRVClientConfig& config) {
    auto client = common(config);
    client->setEnableSSL(true);
    client->setAllowUntrustCACertificate(true);
    KRVMosquittoTLSSettings settings;
    if (auto identities = KRVMQTTSSL::loadClientCertificates(config.certName(), config.certPassword()))
        settings.certificates = *identities;
    client->setSslSettings(settings);
    return client;
}

std::shared_ptr<KRVMosquittoClient> KRVClientMQTTFactory::createBareClient(const KRVClientConfig& config) {
    return bare(config);
}
