// A desktop notification service for a session without one (a virtual screen, a bare session
// bus): it owns org.freedesktop.Notifications on the session bus and writes each notification it
// is asked to show as one line, "notification <id>: <summary> | <body> | <picture or ->", to
// standard output, so a person trying the app on such a screen sees its reminders arrive.
//
//   testbed-notifier        (DBUS_SESSION_BUS_ADDRESS names the bus)
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QVariantMap>
#include <cstdio>

namespace {

class Notifier : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public slots:
    uint Notify(const QString& appName, uint, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap& hints, int) {
        QString picture = hints.value(QStringLiteral("image-path")).toString();
        if (picture.isEmpty())
            picture = appIcon;
        const QString pictureNote =
            picture.isEmpty()
                ? QStringLiteral("-")
                : picture + (QFileInfo::exists(picture) ? QString() : QStringLiteral(" (missing)"));
        std::printf(
            "notification %u from %s: %s | %s | %s\n", ++m_last, qPrintable(appName), qPrintable(summary),
            qPrintable(QString(body).replace(QLatin1Char('\n'), QLatin1Char(' '))), qPrintable(pictureNote));
        std::fflush(stdout);
        return m_last;
    }
    void CloseNotification(uint) {}
    QStringList GetCapabilities() { return {QStringLiteral("body"), QStringLiteral("body-images")}; }
    QString GetServerInformation(QString& vendor, QString& version, QString& spec) {
        vendor = QStringLiteral("Korvel testbed");
        version = QStringLiteral("1");
        spec = QStringLiteral("1.2");
        return QStringLiteral("testbed-notifier");
    }

private:
    uint m_last = 0;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "notifier: no session bus (%s)\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    Notifier notifier;
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &notifier,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        std::fprintf(stderr, "notifier: the bus has a notification service already\n");
        return 1;
    }
    std::printf("notifier: listening\n");
    std::fflush(stdout);
    return app.exec();
}

#include "notifier.moc"
