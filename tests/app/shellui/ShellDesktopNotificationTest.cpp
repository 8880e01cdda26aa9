// A notification's picture on the desktop: shown through the desktop's notification service (here
// one of the test's own, on a private session bus), it stays while its notification does and goes
// when the service says the notification closed.
#include "ShellUiFixture.h"

#include "shell/KOPushClient.h"
#include "shell/NotificationService.h"

#include <TestSessionBus.h>
#include <TestSupport.h>

#include <QBuffer>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

constexpr const char* kBusName = "desktop-notifier";

// The desktop's notification service as far as the app uses it: it records the picture each
// notification names, and numbers the notifications from 1.
class DesktopNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList pictures;
    // A desktop that shows nothing for now (do not disturb) closes each notification as soon as
    // it has answered it.
    bool closesAtOnce = false;

    // Says the notification numbered id closed, as the service does when it expires or the
    // person dismisses it.
    void close(uint id) {
        QDBusMessage closed = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"),
                                                         QStringLiteral("NotificationClosed"));
        closed << id << uint(2);
        EXPECT_TRUE(QDBusConnection(QString::fromLatin1(kBusName)).send(closed));
    }

public slots:
    uint Notify(const QString&, uint, const QString&, const QString&, const QString&, const QStringList&,
                const QVariantMap& hints, int) {
        pictures << hints.value(QStringLiteral("image-path")).toString();
        const uint id = uint(pictures.size());
        if (closesAtOnce)
            QTimer::singleShot(0, this, [this, id] { close(id); });
        return id;
    }
    QStringList GetCapabilities() { return {QStringLiteral("body"), QStringLiteral("body-images")}; }
};

// Answers every GET with one small PNG.
class PictureServer : public QTcpServer {
public:
    PictureServer() {
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(QColor(0xFF, 0x7A, 0x2F));
        QBuffer buffer(&m_png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        connect(this, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket]() {
                    socket->readAll();
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n"
                                  "Content-Length: " +
                                  QByteArray::number(m_png.size()) + "\r\n\r\n" + m_png);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost, 0);
    }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }

private:
    QByteArray m_png;
};

} // namespace

class ShellDesktopNotification : public ShellUiTest {
protected:
    static void SetUpTestSuite() {
        // A session bus of this program's own, before anything here opens the session bus.
        ASSERT_NO_FATAL_FAILURE(s_bus.start());
    }
    static void TearDownTestSuite() {
        QDBusConnection::disconnectFromBus(QString::fromLatin1(kBusName));
        s_bus.stop();
    }

    void SetUp() override {
        ShellUiTest::SetUp();
        ASSERT_TRUE(s_bus.isRunning());
        ASSERT_NO_FATAL_FAILURE(KTTestSupport::serveNotifications(QString::fromLatin1(kBusName), &desktop));
    }
    void TearDown() override {
        KTTestSupport::withdrawNotifications(QString::fromLatin1(kBusName));
        ShellUiTest::TearDown();
    }

    DesktopNotifications desktop;
    static inline KTTestSupport::TestSessionBus s_bus;
};

TEST_F(ShellDesktopNotification, APictureStaysWhileItsNotificationIsShownAndGoesWhenItCloses) {
    PictureServer server;
    ASSERT_TRUE(server.isListening());
    launch();
    clock->advance(2000);
    KOPushClient& client = KOPushClient::shared();
    for (const char* name : {"/roast.png", "/bread.png"})
        client.deliverRemoteNotification({QStringLiteral("烤好了"),
                                          QStringLiteral("x"),
                                          {{"imagePath", server.url(QLatin1String(name))}},
                                          true},
                                         false);
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return desktop.pictures.size() == 2; }));
    const QString first = desktop.pictures[0], second = desktop.pictures[1];
    for (const QString& picture : {first, second}) {
        EXPECT_FALSE(picture.isEmpty());
        EXPECT_EQ(QFileInfo(picture).absolutePath(),
                  QFileInfo(NotificationService::attachmentsFolder()).absoluteFilePath());
        EXPECT_FALSE(QImage(picture).isNull()) << picture.toStdString();
    }
    EXPECT_NE(first, second);

    // Both stay while they are shown.
    QApplication::processEvents();
    EXPECT_TRUE(QFileInfo::exists(first));
    EXPECT_TRUE(QFileInfo::exists(second));
    // Each goes with its own notification.
    desktop.close(1);
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return !QFileInfo::exists(first); }));
    EXPECT_TRUE(QFileInfo::exists(second));
    desktop.close(2);
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return !QFileInfo::exists(second); }));
    EXPECT_TRUE(QDir(NotificationService::attachmentsFolder()).isEmpty());
}

TEST_F(ShellDesktopNotification, APictureGoesWithANotificationTheDesktopClosesAsItShowsIt) {
    PictureServer server;
    ASSERT_TRUE(server.isListening());
    desktop.closesAtOnce = true;
    launch();
    clock->advance(2000);
    KOPushClient::shared().deliverRemoteNotification(
        {QStringLiteral("烤好了"),
         QStringLiteral("x"),
         {{"imagePath", server.url(QStringLiteral("/roast.png"))}},
         true},
        false);
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return desktop.pictures.size() == 1; }));
    const QString picture = desktop.pictures[0];
    ASSERT_FALSE(picture.isEmpty());
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return !QFileInfo::exists(picture); }));
    EXPECT_TRUE(QDir(NotificationService::attachmentsFolder()).isEmpty());
}

#include "ShellDesktopNotificationTest.moc"
