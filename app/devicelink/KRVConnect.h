#pragma once

#include "devicelink/KRVClientConfig.h"
#include "devicelink/KRVClientDelagte.h"

#include <QObject>
#include <atomic>

class KRVMQTTClient;

// Starts and stops the broker connection and turns the client's connection events into
// notifications on the default centre ("MQTT_didConnect_sucess" on the main thread, the others
// on the client's thread).
class KRVConnect : public QObject, public KRVClientConnectDelagte {
    Q_OBJECT
public:
    static KRVConnect* shared();
    KRVConnect() = default;

    // Starts a connection unless one is already waiting for the broker's answer. Settings without
    // a usable host or port are refused with a log line.
    void doConnectWithConnectConfig(const KRVClientConfig& config);
    // Ends the connection and clears the waiting latch, so the next connect is acted on.
    void disConnect();
    bool isDidConnect() const;
    bool isConnecting() const { return m_isConnecting; }

    void krv_clientWithDidConnectAck(KRVConnAck ack) override;
    void krv_clientWithDisConnectError(const std::optional<KRVError>& error) override;
    void krv_clientWithDidStateChangeTo(KRVClientConnState state) override;

private:
    std::atomic<KRVMQTTClient*> m_client{nullptr};
    std::atomic<bool> m_isConnecting{false};
};
