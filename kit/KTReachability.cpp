#include "KTReachability.h"

#include "KTHttpBackend.h"
#include "KTNotificationCenter.h"
#include "KTScheduler.h"

const QString KTReachability::DidChangeNotification = QStringLiteral("KTReachabilityDidChangeNotification");

KTReachability& KTReachability::shared() {
    static KTReachability* instance = new KTReachability;
    return *instance;
}

void KTReachability::startMonitoring() {
    if (m_monitoring)
        return;
    m_monitoring = true;
    m_stopped = false;
    // The platform's source lives in the HTTP backend, with the rest of the network library.
    KTHttpBackend* backend = KTHttpBackend::shared();
    const bool platform = backend && backend->loadReachability();
    if (platform && !m_connected) {
        m_connected = true;
        backend->watchReachability(this, [this](int status) {
            if (!m_testOverride)
                update(Status(status));
        });
    }
    // The status of the moment comes on the next turn of the event loop, as the phone's monitor
    // gives it, and is reported when it differs from the last report (a change while stopped);
    // a stop (or another start) before then takes it back.
    const quint64 start = ++m_starts;
    KTScheduler::runOnMain([this, backend, platform, start]() {
        if (!m_monitoring || start != m_starts)
            return;
        if (!m_testOverride)
            m_latest = platform ? Status(backend->reachability()) : StatusViaWiFi;
        update(m_latest);
    });
}

void KTReachability::stopMonitoring() {
    // A monitor that never ran has nothing to stop.
    if (!m_monitoring)
        return;
    m_monitoring = false;
    m_stopped = true;
    ++m_starts;
}

std::optional<int> KTReachability::notifiedStatus(const QVariantMap& userInfo) {
    const QVariant value = userInfo.value(QStringLiteral("status"));
    bool ok = false;
    const int status = value.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return status;
}

void KTReachability::setStatusForTesting(Status status) {
    m_testOverride = true;
    update(status);
}

void KTReachability::resetForTesting() {
    m_monitoring = false;
    m_stopped = false;
    m_testOverride = false;
    m_status = StatusUnknown;
    m_latest = StatusUnknown;
    // A report of a start before the reset that is still on its way is dropped.
    ++m_starts;
}

void KTReachability::update(Status status) {
    m_latest = status;
    if (m_stopped || status == m_status)
        return;
    m_status = status;
    emit statusChanged(status);
    KTNotificationCenter::defaultCenter().post(DidChangeNotification, this,
                                               {{QStringLiteral("status"), int(status)}});
}
