#pragma once

#include <KTScheduler.h>

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>

class KTHttpClient;
class KTHttpReply;

// The push client's line to the push service: one long HTTPS answer of server-sent events at
// "<service>/v1/stream", opened with the installation's registration id and alias under the
// signed-in account's session (so the service hands it that account's pushes and no one
// else's). Each "notification" event's JSON object goes to the handler. A line that breaks is
// opened again a little later, for as long as it is wanted.
class KOPushChannel : public QObject {
    Q_OBJECT
public:
    using NotificationHandler = std::function<void(const QVariantMap& payload)>;

    static constexpr qint64 ReconnectDelayMs = 5000;

    explicit KOPushChannel(NotificationHandler handler, QObject* parent = nullptr);
    ~KOPushChannel() override;

    // Listens at service for the installation; the same arguments again change nothing.
    // session gives the session's token at each (re)connection.
    void listen(const QUrl& service, const QString& registrationId, const QString& alias,
                std::function<QString()> session);
    void stop();

    bool isWanted() const { return m_wanted; }
    // True once the service has said the installation is registered on the open line.
    bool isListening() const { return m_listening; }

private:
    void connectNow();
    void readEvents();
    void lineEnded();
    void scheduleRetry();
    void handleEvent(const QByteArray& name, const QByteArray& data);

    NotificationHandler m_handler;
    QUrl m_service;
    QString m_registrationId;
    QString m_alias;
    std::function<QString()> m_session;
    bool m_wanted = false;
    bool m_listening = false;
    QPointer<KTHttpClient> m_network;
    QPointer<KTHttpReply> m_reply;
    QByteArray m_buffer;
    KTScopedTimer m_retry;
};
