#pragma once

#include "devicelink/KRVClientConfig.h"
#include "devicelink/KRVMosquittoClient.h"

#include <memory>

// Turns connection settings into a configured, not yet connected MQTT client.
class KRVClientMQTTFactory {
public:
    static std::shared_ptr<KRVMosquittoClient> createClient(const KRVClientConfig& config);

    static std::shared_ptr<KRVMosquittoClient> createTcpClient(const KRVClientConfig& config);
    static std::shared_ptr<KRVMosquittoClient> createTlsClient(const KRVClientConfig& config);
    static std::shared_ptr<KRVMosquittoClient> createTlsClientCertClient(const KRVClientConfig& config);
    static std::shared_ptr<KRVMosquittoClient> createBareClient(const KRVClientConfig& config);

    // The label of the serial queue every client event is delivered on.
    static const QString CallbackQueueLabel;
};
