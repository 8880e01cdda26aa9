#pragma once

#include <QObject>
#include <QVariantMap>

#include <optional>

// Whether the network can be reached, as the app's reachability monitor reports it. Uses Qt's
// network-information backend where one loads; without one the network counts as reachable
// over Wi-Fi. Tests set the status by hand.
class KTReachability : public QObject {
    Q_OBJECT
public:
    enum Status : int { StatusUnknown = -1, StatusNotReachable = 0, StatusViaWWAN = 1, StatusViaWiFi = 2 };

    static KTReachability& shared();

    Status status() const { return m_status; }
    bool isReachable() const { return m_status == StatusViaWWAN || m_status == StatusViaWiFi; }

    // Starts following the platform (idempotent). On the next turn of the event loop the current
    // status is reported when it changed since the last report (also while stopped), then every
    // change.
    void startMonitoring();
    // Stops reporting until the next start: changes meanwhile are neither signalled nor posted,
    // and status() keeps the last reported value.
    void stopMonitoring();
    bool isMonitoring() const { return m_monitoring; }
    // Test hook: sets the platform's status; reported like a platform change.
    void setStatusForTesting(Status status);
    // Test hook: the monitor as a new process has it (never started, nothing reported, the
    // platform's status unknown), so that a test does not start from what the one before left.
    void resetForTesting();

    static const QString DidChangeNotification; // user info: "status"
    // The status a DidChangeNotification carries; nothing when the item is missing or not a
    // number, which every observer ignores rather than taking it for a lost network.
    static std::optional<int> notifiedStatus(const QVariantMap& userInfo);

signals:
    void statusChanged(int status);

private:
    KTReachability() = default;
    void update(Status status);
    Status m_status = StatusUnknown;
    // The platform's status, also while reports are stopped.
    Status m_latest = StatusUnknown;
    bool m_monitoring = false;
    bool m_stopped = false;
    bool m_connected = false;
    bool m_testOverride = false;
    quint64 m_starts = 0;
};
