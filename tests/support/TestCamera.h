#pragma once

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

// The testbed's camera for one test: nginx with the RTMP module, configured from
// testbed/camera/nginx.conf.in, on a free loopback port, and ffmpeg publishing the testbed's test
// picture (testbed/camera/camera.sh: 640 x 360, 15 frames a second, a key frame every second;
// colour bars, a moving gradient and a counter) to
// rtmp://127.0.0.1:<port>/live/<name>. Both are the test's own children and end with it.
class TestCamera {
public:
    TestCamera() = default;
    ~TestCamera() { stop(); }
    TestCamera(const TestCamera&) = delete;
    TestCamera& operator=(const TestCamera&) = delete;

    static QString rtmpModule() { return QStringLiteral("/usr/lib/nginx/modules/ngx_rtmp_module.so"); }
    static QString program(const QString& name) {
        const QString found = QStandardPaths::findExecutable(name);
        return found.isEmpty() ? QStandardPaths::findExecutable(
                                     name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")})
                               : found;
    }
    // Empty when the camera can run here, else what is missing.
    static QString missing() {
        if (program(QStringLiteral("nginx")).isEmpty())
            return QStringLiteral("nginx");
        if (!QFileInfo::exists(rtmpModule()))
            return rtmpModule();
        if (program(QStringLiteral("ffmpeg")).isEmpty())
            return QStringLiteral("ffmpeg");
        return QString();
    }

    // Starts the relay and the picture; false (with why) when either does not come up. With a
    // port, on that one (a camera that comes back at its address).
    bool start(const QString& name, QString* why, int port = 0) {
        const QString lack = missing();
        if (!lack.isEmpty()) {
            *why = QStringLiteral("not installed: ") + lack;
            return false;
        }
        if (!m_dir.isValid()) {
            *why = QStringLiteral("no temporary folder");
            return false;
        }
        if (port > 0) {
            m_port = port;
        } else {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            m_port = probe.serverPort();
        }
        QFile in(KTTestSupport::sourceDir() + QStringLiteral("/testbed/camera/nginx.conf.in"));
        if (!in.open(QIODevice::ReadOnly)) {
            *why = QStringLiteral("no testbed/camera/nginx.conf.in");
            return false;
        }
        QString conf = QString::fromUtf8(in.readAll());
        conf.replace(QStringLiteral("@PORT@"), QString::number(m_port));
        conf.replace(QStringLiteral("@RUN@"), m_dir.path());
        conf.replace(QStringLiteral("@MODULE@"), rtmpModule());
        QFile out(m_dir.filePath(QStringLiteral("nginx.conf")));
        if (!out.open(QIODevice::WriteOnly) || out.write(conf.toUtf8()) < 0) {
            *why = QStringLiteral("cannot write nginx.conf");
            return false;
        }
        out.close();

        KTTestSupport::endWithTest(m_nginx);
        m_nginx.setProcessChannelMode(QProcess::MergedChannels);
        m_nginx.start(program(QStringLiteral("nginx")),
                      {QStringLiteral("-p"), m_dir.path(), QStringLiteral("-c"), out.fileName(),
                       QStringLiteral("-e"), m_dir.filePath(QStringLiteral("nginx-error.log"))});
        const bool listening = KTTestSupport::waitUntil([this] {
            if (m_nginx.state() == QProcess::NotRunning)
                return true;
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, quint16(m_port));
            return s.waitForConnected(100);
        });
        if (!listening || m_nginx.state() == QProcess::NotRunning) {
            *why = QStringLiteral("nginx did not start: ") + QString::fromUtf8(m_nginx.readAll());
            return false;
        }

        m_url = QStringLiteral("rtmp://127.0.0.1:%1/live/%2").arg(m_port).arg(name);
        KTTestSupport::endWithTest(m_ffmpeg);
        m_ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
        // The testbed's own picture, as its cameras send it (the script execs ffmpeg, so the
        // process is the encoder itself).
        m_ffmpeg.start(QStringLiteral("bash"),
                       {KTTestSupport::sourceDir() + QStringLiteral("/testbed/camera/camera.sh"),
                        QStringLiteral("publish"), m_url});
        if (!m_ffmpeg.waitForStarted(KTTestSupport::realPartDeadlineMs)) {
            *why = QStringLiteral("ffmpeg did not start");
            return false;
        }
        return true;
    }

    QString url() const { return m_url; }
    int port() const { return m_port; }
    // ffmpeg's complaints, if any (for failure messages).
    QString publisherLog() { return QString::fromUtf8(m_ffmpeg.readAll()); }

    void stop() {
        for (QProcess* p : {&m_ffmpeg, &m_nginx}) {
            if (p->state() == QProcess::NotRunning)
                continue;
            p->terminate();
            if (!p->waitForFinished(3000)) {
                p->kill();
                p->waitForFinished(3000);
            }
        }
    }

private:
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/korvel-camera-XXXXXX")};
    QProcess m_nginx;
    QProcess m_ffmpeg;
    int m_port = 0;
    QString m_url;
};
