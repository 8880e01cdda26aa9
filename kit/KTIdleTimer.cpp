#include "KTIdleTimer.h"

#include "KTLog.h"
#include "KTWindow.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>

#ifdef KT_HAVE_QTDBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

namespace {

QSet<const void*>& idleTimerHolds() {
    static QSet<const void*> holds;
    return holds;
}

#ifdef KT_HAVE_QTDBUS
const char* const kIdleTimerService = "org.freedesktop.ScreenSaver";
const char* const kIdleTimerPath = "/org/freedesktop/ScreenSaver";

// The desktop's answer to Inhibit arrives later; a cookie that comes back after the timer was
// enabled again is handed straight back.
quint32 s_idleTimerCookie = 0;
bool s_idleTimerInhibitPending = false;

bool idleTimerBusAvailable() {
    return QDBusConnection::sessionBus().isConnected();
}

void idleTimerUninhibit(quint32 cookie) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kIdleTimerService), QString::fromLatin1(kIdleTimerPath),
        QString::fromLatin1(kIdleTimerService), QStringLiteral("UnInhibit"));
    call << cookie;
    QDBusConnection::sessionBus().asyncCall(call);
}

void idleTimerInhibit() {
    if (s_idleTimerCookie != 0 || s_idleTimerInhibitPending || !idleTimerBusAvailable())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kIdleTimerService), QString::fromLatin1(kIdleTimerPath),
        QString::fromLatin1(kIdleTimerService), QStringLiteral("Inhibit"));
    const QString app = QCoreApplication::applicationName();
    call << (app.isEmpty() ? QStringLiteral("Korvel") : app) << QStringLiteral("Playing video");
    s_idleTimerInhibitPending = true;
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        s_idleTimerInhibitPending = false;
        QDBusPendingReply<quint32> reply = *w;
        if (reply.isError()) {
            // No screen saver on this bus: nothing to keep awake.
            KTLog::debug(QStringLiteral("idle"),
                         QStringLiteral("screen saver not inhibited: ") + reply.error().message());
            return;
        }
        if (!idleTimerHolds().isEmpty())
            s_idleTimerCookie = reply.value();
        else
            idleTimerUninhibit(reply.value());
    });
}

// The window whose first frame the bus call waits for, and the watch on that window going first.
struct IdleTimerWait {
    QPointer<KTWindow> window;
    QMetaObject::Connection gone;
};

IdleTimerWait& idleTimerWait() {
    static IdleTimerWait wait;
    return wait;
}

// Reaching the session bus starts D-Bus's own thread and connects, which a first screen that
// holds the timer (the oven tab) must not wait for: until the key window's first frame is on
// screen, the call waits for it.
void idleTimerInhibitSoon() {
    KTWindow* window = KTWindow::keyWindow();
    if (!window || window->hasShownFirstFrame()) {
        idleTimerInhibit();
        return;
    }
    IdleTimerWait& wait = idleTimerWait();
    if (wait.window == window)
        return;
    QObject::disconnect(wait.gone);
    wait.window = window;
    // A window gone before its first frame runs nothing that waited for it: the holds left then
    // ask again (of the next key window, or of the bus at once).
    wait.gone = QObject::connect(window, &QObject::destroyed, [] {
        idleTimerWait().window = nullptr;
        if (!idleTimerHolds().isEmpty())
            idleTimerInhibitSoon();
    });
    window->afterFirstFrame([] {
        QObject::disconnect(idleTimerWait().gone);
        idleTimerWait().window = nullptr;
        if (!idleTimerHolds().isEmpty())
            idleTimerInhibit();
    });
}

void idleTimerRelease() {
    if (s_idleTimerCookie == 0)
        return;
    idleTimerUninhibit(s_idleTimerCookie);
    s_idleTimerCookie = 0;
}
#endif

} // namespace

bool KTIdleTimer::isDisabled() {
    return !idleTimerHolds().isEmpty();
}

bool KTIdleTimer::isHeldBy(const void* owner) {
    return idleTimerHolds().contains(owner);
}

void KTIdleTimer::hold(const void* owner) {
    const bool first = idleTimerHolds().isEmpty();
    idleTimerHolds().insert(owner);
#ifdef KT_HAVE_QTDBUS
    if (first)
        idleTimerInhibitSoon();
#else
    Q_UNUSED(first);
#endif
}

void KTIdleTimer::release(const void* owner) {
    if (!idleTimerHolds().remove(owner) || !idleTimerHolds().isEmpty())
        return;
#ifdef KT_HAVE_QTDBUS
    idleTimerRelease();
#endif
}

bool KTIdleTimer::isWaitingForFirstFrame() {
#ifdef KT_HAVE_QTDBUS
    return !idleTimerWait().window.isNull();
#else
    return false;
#endif
}

bool KTIdleTimer::isInhibitingScreenSaver() {
#ifdef KT_HAVE_QTDBUS
    return s_idleTimerCookie != 0;
#else
    return false;
#endif
}
