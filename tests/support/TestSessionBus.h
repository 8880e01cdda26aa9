#pragma once

#include <TestSupport.h>

#include <QByteArray>
#include <QDBusConnection>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace KTTestSupport {

// A session bus of the test program's own (a dbus-daemon it starts), so that what the app asks of
// the desktop over D-Bus meets a service of the test's, never the person's desktop. Its socket lives
// in a folder of its own, which goes with it. Started in SetUpTestSuite, before anything in the
// program opens the session bus (Qt keeps the first one it opens), and stopped in
// TearDownTestSuite.
class TestSessionBus {
public:
    // Starts the bus and points DBUS_SESSION_BUS_ADDRESS at it.
    void start() {
        m_dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(m_dir->isValid());
        m_process = std::make_unique<QProcess>();
        endWithTest(*m_process);
        m_process->start(QStringLiteral("dbus-daemon"),
                         {QStringLiteral("--session"), QStringLiteral("--nofork"),
                          QStringLiteral("--print-address"),
                          QStringLiteral("--address=unix:path=") + m_dir->filePath(QStringLiteral("bus"))});
        ASSERT_TRUE(m_process->waitForStarted(realPartDeadlineMs));
        QProcess* bus = m_process.get();
        ASSERT_TRUE(waitUntil([bus] { return bus->canReadLine(); }));
        const QByteArray address = bus->readLine().trimmed();
        ASSERT_FALSE(address.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    }

    bool isRunning() const { return m_process != nullptr; }

    // Ends the bus, asking it first so that it leaves no socket behind.
    void stop() {
        if (m_process) {
            m_process->terminate();
            if (!m_process->waitForFinished(3000))
                m_process->kill();
            m_process->waitForFinished(3000);
            m_process.reset();
        }
        m_dir.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
};

// Puts service (an object with the slots of the desktop's notification service) on the session
// bus as that service, over a connection of its own named connectionName.
inline void serveNotifications(const QString& connectionName, QObject* service) {
    QDBusConnection bus = QDBusConnection::connectToBus(
        QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS")), connectionName);
    ASSERT_TRUE(bus.isConnected());
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), service,
                                   QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
}

// Takes the service serveNotifications put on the bus off it again.
inline void withdrawNotifications(const QString& connectionName) {
    QDBusConnection bus(connectionName);
    bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
}

} // namespace KTTestSupport
