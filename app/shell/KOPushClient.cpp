/*
 * Keeps the push registration and turns incoming pushes into desktop notifications. Set-up and
 * alias changes go through updateChannel(), which opens, keeps or stops the line in m_line; what
 * arrives there passes through receive() to deliverRemoteNotification(). That runs the content
 * through NotificationService, asks the delegate if the app is in front, and hands the result to
 * showOnDesktop(). A picture prepared on the way has to be removed on each path that shows
 * nothing, or be passed to KODesktopNotificationPictures once the desktop has answered.
 */
#include "shell/KOPushClient.h"

#include "shell/KODesktopNotificationPictures.h"
#include "shell/KOPushChannel.h"
#include "shell/NotificationService.h"

#include "session/KOServerEnvironment.h"
#include "session/KOUserInfo.h"

#include <KTAppExit.h>
#include <KTAppLifecycle.h>

#include <KTLog.h>
#include <KTNotificationSettings.h>
#include <KTPaths.h>
#include <KTScheduler.h>

#include <QFile>
#include <QUuid>

#ifdef KORVEL_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

KOPushClient& KOPushClient::shared() {
    static KOPushClient client;
    return client;
}

void KOPushClient::resetForTesting() {
    // The line is dropped before the rest, since its handler refers to this client; the assignment
    // then puts every field back to its default.
    m_line.reset();
    *this = KOPushClient();
}

bool KOPushClient::isListening() const {
    return m_line && m_line->isListening();
}

// Works from the current state, so callers must store m_setUp or m_alias before calling. The
// environment is read again on each call, which means a changed push server takes effect at the
// next set-up or alias call.
void KOPushClient::updateChannel() {
    const QUrl service(
        KOServerEnvironment::currentEnvironment().value(QStringLiteral("pushServer")).toString());
    // Only a service reached over TLS carries the session's token.
    const bool named =
        service.isValid() && service.scheme() == QLatin1String("https") && !service.host().isEmpty();
    // The stopped line object is kept in m_line and used again when the conditions are met later.
    if (!m_setUp || m_alias.isEmpty() || !named) {
        if (m_line)
            m_line->stop();
        return;
    }
    if (!m_line) {
        // The handler captures this client, so the line must not outlive it.
        m_line = std::make_shared<KOPushChannel>([this](const QVariantMap& payload) { receive(payload); });
        // The line and its client end with the program, before the application object goes.
        std::weak_ptr<KOPushChannel> channel = m_line;
        KTAppExit::add(m_line.get(), [this, channel]() {
            // Resets only the line this callback was added for. After resetForTesting() a newer
            // line may be in m_line, and it must not be dropped by the older callback.
            if (channel.lock() == m_line)
                m_line.reset();
        });
    }
    // Safe to repeat: listen() leaves an open line alone when service, id and alias are the same.
    // The token is passed as a callback, not a value, so a reconnection uses the one valid at that
    // moment.
    m_line->listen(service, installationId(), m_alias, []() { return KOUserInfo::userInfo()->token(); });
}

void KOPushClient::receive(const QVariantMap& payload) {
    // The alert of the payload is the notification's text; the payload itself goes with it.
    const QVariantMap aps = payload.value(QStringLiteral("aps")).toMap();
    const QVariant alert = aps.value(QStringLiteral("alert"));
    KOPushNotification notification;
    // The alert comes in two forms. {"title": "Oven", "body": "Done"} fills both fields, while the
    // plain string "Done" becomes the body and leaves the title empty. Without an alert both stay
    // empty.
    if (alert.typeId() == QMetaType::QVariantMap) {
        notification.title = alert.toMap().value(QStringLiteral("title")).toString();
        notification.body = alert.toMap().value(QStringLiteral("body")).toString();
    } else {
        notification.body = alert.toString();
    }
    notification.userInfo = payload;
    notification.remoteTrigger = true;
    deliverRemoteNotification(notification, KTAppLifecycle::shared().state() == KTAppLifecycle::StateActive);
}

void KOPushClient::registerForRemoteNotificationConfig(int types, KOPushDelegate* delegate) {
    m_types = types;
    // The delegate is not owned and is called through this bare pointer, so it has to live as long
    // as notifications can arrive.
    m_delegate = delegate;
}

void KOPushClient::setupWithOption(const QVariantMap& launchOptions, const QString& appKey,
                                   const QString& channel, bool apsForProduction, const QString&) {
    m_launchOptions = launchOptions;
    m_appKey = appKey;
    m_channel = channel;
    m_production = apsForProduction;
    // An empty app key counts as not set up, which also stops an open line through
    // updateChannel().
    m_setUp = !appKey.isEmpty();
    updateChannel();
}

// Reads the stored id, or makes and stores one when the file is missing or blank. If storing fails
// the new id is still returned, but the next call makes a different one.
QString KOPushClient::installationId() {
    // One id per installation, kept beside the app's other data.
    const QString path = KTPaths::appData() + QStringLiteral("/push-registration-id");
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QString id = QString::fromUtf8(file.readAll()).trimmed();
        if (!id.isEmpty())
            return id;
        // An open QFile cannot be opened again in another mode, so it is closed before the write
        // below.
        file.close();
    }
    // Id128 gives 32 hexadecimal digits without braces or dashes, of which the first 19 are kept.
    const QString id = QUuid::createUuid().toString(QUuid::Id128).left(19);
    // makePrivate() comes before the write, so the id is written only if it succeeded.
    if (file.open(QIODevice::WriteOnly) && KTPaths::makePrivate(file))
        file.write(id.toUtf8());
    return id;
}

void KOPushClient::registrationIDCompletionHandler(std::function<void(int, const QString&)> handler) {
    if (!handler)
        return;
    // Taken at the time of the call: a set-up that happens before the delayed answer does not
    // change it.
    const bool ready = m_setUp;
    KTScheduler::shared().after(0, [handler, ready]() {
        if (ready)
            handler(0, installationId());
        else
            handler(1011, QString());
    });
}

void KOPushClient::setAlias(const QString& alias, AliasCompletion completion, int seq) {
    m_aliasCalls.append({seq, alias});
    m_alias = alias;
    // Follows the assignment to m_alias, which updateChannel() reads. The completion reports code
    // 0 without waiting for the line, and comes from the scheduler, not from inside this call.
    updateChannel();
    if (completion)
        KTScheduler::shared().after(0, [completion, alias, seq]() { completion(0, alias, seq); });
}

void KOPushClient::deleteAlias(AliasCompletion completion, int seq) {
    m_aliasCalls.append({seq, QString()});
    m_alias.clear();
    // With the alias empty, this stops the line, so no more pushes arrive for it.
    updateChannel();
    if (completion)
        KTScheduler::shared().after(0, [completion, seq]() { completion(0, QString(), seq); });
}

bool KOPushClient::deliverRemoteNotification(const KOPushNotification& notification, bool appInFront) {
    // The notification service prepares the content (sound, image) before anything is shown.
    auto* service = new NotificationService;
    KONotificationContent request;
    request.title = notification.title;
    request.body = notification.body;
    request.userInfo = notification.userInfo;
    bool front = appInFront;
    KOPushNotification prepared = notification;
    service->didReceiveNotificationRequest(
        request, [this, service, front, prepared](const KONotificationContent& content) mutable {
            // The delegate gets the prepared user info but the original title and body; the
            // desktop gets the prepared title and body.
            prepared.userInfo = content.userInfo;
            const QString image =
                content.attachments.isEmpty() ? QString() : content.attachments.first().fileURL.toLocalFile();
            // The picture goes with its notification: at once when nothing shows it.
            auto show = [this, content, image](int options) {
                // Only the alert bit decides: options 7 (1 + 2 + 4) show the notification, options
                // 3 (1 + 2) do not and the picture is removed. It is also removed when
                // showOnDesktop() returns false.
                if (!(options & 4) || !showOnDesktop(content.title, content.body, image))
                    NotificationService::removeAttachment(image);
            };
            // In the background the alert is shown without asking. In front the delegate decides,
            // and without a delegate option 0 shows nothing.
            if (front && m_delegate)
                m_delegate->willPresentNotification(prepared, show);
            else
                show(front ? 0 : 4);
            // This runs inside the service's own callback, so the deletion has to wait for the
            // event loop.
            service->deleteLater();
        });
    return true;
}

void KOPushClient::openNotification(const KOPushNotification& notification) {
    if (m_delegate)
        m_delegate->didReceiveNotificationResponse(notification, []() {});
}

// True means that the call was sent, not that the notification appeared; the picture is then this
// method's to remove or pass on. False leaves it to the caller.
bool KOPushClient::showOnDesktop(const QString& title, const QString& body, const QString& imagePath) {
    ++m_shown;
#ifdef KORVEL_HAVE_DBUS
    // Without the desktop's notification service nothing would show it; one the bus only knows
    // how to start is started by the call below.
    if (!KTNotificationSettings::desktopServiceAvailable())
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    QVariantMap hints;
    if (!imagePath.isEmpty())
        hints.insert(QStringLiteral("image-path"), imagePath);
    // The order and integer types must match Notify's signature. The 0 replaces no earlier
    // notification, and -1 leaves the display time to the desktop.
    call << QStringLiteral("Korvel") << quint32(0) << imagePath << title << body << QStringList() << hints
         << qint32(-1);
    // The picture stays while the notification does: the service answers with the number it
    // closes it by. Not shown at all, it goes at once.
    if (!imagePath.isEmpty())
        KODesktopNotificationPictures::shared().listen();
    // Sent only after listen() above, so a notification closed soon after it appears is not
    // missed. The call is asynchronous and does not hold up the interface.
    auto* answer = new QDBusPendingCallWatcher(bus.asyncCall(call));
    // The watcher is its own context object and deletes itself once answered; the picture's path
    // is copied in because this method has returned by then.
    QObject::connect(answer, &QDBusPendingCallWatcher::finished, answer, [answer, imagePath]() {
        const QDBusPendingReply<uint> reply = *answer;
        if (reply.isError())
            NotificationService::removeAttachment(imagePath);
        else
            KODesktopNotificationPictures::shared().shown(reply.value(), imagePath);
        answer->deleteLater();
    });
    return true;
#else
    Q_UNUSED(title);
    Q_UNUSED(body);
    Q_UNUSED(imagePath);
    return false;
#endif
}
