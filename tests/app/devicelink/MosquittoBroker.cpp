#include "MosquittoBroker.h"

#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>
#include <mosquitto.h>
#include <signal.h>
#include <unistd.h>

quint16 MosquittoBroker::freePort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

MosquittoBroker::MosquittoBroker() : MosquittoBroker(Options{}) {}
MosquittoBroker::MosquittoBroker(Options options) : m_options(options) {}
MosquittoBroker::~MosquittoBroker() {
    stop();
}

static bool runOpenssl(const QString& dir, const QStringList& args) {
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral("openssl"), args);
    return p.waitForFinished(KTTestSupport::realPartDeadlineMs) && p.exitCode() == 0;
}

bool MosquittoBroker::makeCertificates() {
    const QString d = m_dir.path();
    const QString subj = QStringLiteral("/CN=");
    return runOpenssl(d, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-keyout", "ca.key",
                          "-out", "ca.crt", "-subj", subj + "Test CA"}) &&
           runOpenssl(d, {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out",
                          "server.csr", "-subj", subj + "localhost"}) &&
           runOpenssl(d, {"x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key",
                          "-CAcreateserial", "-days", "2", "-out", "server.crt"}) &&
           runOpenssl(d, {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "client.key", "-out",
                          "client.csr", "-subj", subj + "korvel-app"}) &&
           runOpenssl(d, {"x509", "-req", "-in", "client.csr", "-CA", "ca.crt", "-CAkey", "ca.key",
                          "-CAcreateserial", "-days", "2", "-out", "client.crt"}) &&
           runOpenssl(d, {"pkcs12", "-export", "-inkey", "client.key", "-in", "client.crt", "-certfile",
                          "ca.crt", "-out", "client.p12", "-passout", "pass:" + clientP12Passphrase()});
}

bool MosquittoBroker::start() {
    m_failure.clear();
    if (!m_dir.isValid()) {
        m_failure = QStringLiteral("no folder for the broker: ") + m_dir.errorString();
        return false;
    }
    if (m_port == 0) {
        if (m_options.tls && !makeCertificates()) {
            m_failure = QStringLiteral("openssl could not make the broker's certificates");
            return false;
        }
        // A port found free can be taken by another test before the broker binds it: then try
        // another one. Anything else the broker says is wrong is wrong on every port.
        for (int attempt = 0; attempt < 5; ++attempt) {
            m_port = freePort();
            const Launch launched = launch();
            if (launched != Launch::PortTaken)
                return launched == Launch::Running;
        }
        return false;
    }
    // A restart needs the same port, which a connection's local end may hold for a moment.
    Launch launched = Launch::PortTaken;
    KTTestSupport::waitUntil([&] {
        launched = launch();
        return launched != Launch::PortTaken;
    });
    return launched == Launch::Running;
}

MosquittoBroker::Launch MosquittoBroker::launch() {
    QString conf = QStringLiteral("per_listener_settings false\nlistener %1 127.0.0.1\n").arg(m_port);
    conf += m_options.allowAnonymous ? QStringLiteral("allow_anonymous true\n")
                                     : QStringLiteral("allow_anonymous false\n");
    if (m_options.tls) {
        const QString d = m_dir.path();
        conf += QStringLiteral("cafile %1/ca.crt\ncertfile %1/server.crt\nkeyfile %1/server.key\n").arg(d);
        if (m_options.requireCertificate)
            conf += QStringLiteral("require_certificate true\nuse_identity_as_username true\n");
    }
    // Started by root, the broker would give root up for its own account before it opens its log
    // and certificates, and that account cannot pass a private temporary folder above them (a
    // CI's workspace, a session's own temp). It keeps the account that runs the tests instead, as
    // it does for everyone else, and nothing of the test's folder is opened to another account.
    if (::geteuid() == 0)
        conf += QStringLiteral("user root\n");
    const QString logPath = m_dir.path() + QStringLiteral("/broker.log");
    conf += QStringLiteral("log_dest file %1\nlog_type all\npersistence false\nset_tcp_nodelay true\n")
                .arg(logPath);
    QFile f(m_dir.path() + "/mosquitto.conf");
    if (!f.open(QIODevice::WriteOnly)) {
        m_failure = QStringLiteral("cannot write the broker's configuration: ") + f.errorString();
        return Launch::Failed;
    }
    f.write(conf.toUtf8());
    f.close();
    const qint64 logStart = QFileInfo(logPath).size();
    m_process = std::make_unique<QProcess>();
    KTTestSupport::endWithTest(*m_process);
    // What it says before its log is open (a log it cannot write, a file it cannot read) comes
    // here.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // Debian puts the broker in /usr/sbin, which a normal user's PATH often lacks.
    QString program = QStandardPaths::findExecutable(QStringLiteral("mosquitto"));
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(
            QStringLiteral("mosquitto"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
    if (program.isEmpty()) {
        m_failure = QStringLiteral("no mosquitto on PATH nor in /usr/sbin");
        return Launch::Failed;
    }
    m_process->start(program, {QStringLiteral("-c"), f.fileName()});
    if (!m_process->waitForStarted(KTTestSupport::realPartDeadlineMs)) {
        m_failure = QStringLiteral("mosquitto did not start: ") + m_process->errorString();
        m_process.reset();
        return Launch::Failed;
    }
    // Ready once it says it runs, which it does only after binding every listener; a port that
    // merely answers could be another test's server. A broker that could not bind exits; one that
    // meets an error it goes on past (a log it cannot open) says so, and is not waited for.
    QByteArray output;
    const auto logged = [&] {
        QFile log(logPath);
        return log.open(QIODevice::ReadOnly) ? log.readAll().mid(logStart) : QByteArray();
    };
    const auto said = [&](const char* text) { return output.contains(text) || logged().contains(text); };
    KTTestSupport::waitUntil([&] {
        output += m_process->readAll();
        return said(" running") || said("Error: ") || m_process->state() == QProcess::NotRunning;
    });
    output += m_process->readAll();
    if (said(" running") && !said("Error: ") && m_process->state() == QProcess::Running)
        return Launch::Running;
    const bool portTaken = said("Address already in use");
    stop();
    output += logged();
    m_failure = QStringLiteral("mosquitto did not start: ") + QString::fromUtf8(output).trimmed();
    return portTaken ? Launch::PortTaken : Launch::Failed;
}

void MosquittoBroker::stop() {
    if (!m_process)
        return;
    m_process->kill();
    m_process->waitForFinished(5000);
    m_process.reset();
}

bool MosquittoBroker::restart() {
    stop();
    return start();
}

bool MosquittoBroker::pause() {
    return m_process && ::kill(pid_t(m_process->processId()), SIGSTOP) == 0;
}

bool MosquittoBroker::resume() {
    return m_process && ::kill(pid_t(m_process->processId()), SIGCONT) == 0;
}

QString MosquittoBroker::log() const {
    // The broker flushes its log file line by line; stdout to a pipe it would buffer.
    QFile f(m_dir.path() + "/broker.log");
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll().mid(m_logOffset));
}

QStringList MosquittoBroker::logLines(const QString& text) const {
    QStringList out;
    for (const QString& line : log().split(QLatin1Char('\n')))
        if (line.contains(text))
            out << line;
    return out;
}

void MosquittoBroker::clearLog() {
    m_logOffset = QFileInfo(m_dir.path() + "/broker.log").size();
}

TestMqttPeer::TestMqttPeer(quint16 port, const QString& id) {
    mosquitto_lib_init();
    m_mosq = mosquitto_new(id.toUtf8().constData(), true, this);
    mosquitto_int_option(m_mosq, MOSQ_OPT_TCP_NODELAY, 1);
    mosquitto_connect_callback_set(m_mosq, &TestMqttPeer::onConnectCb);
    mosquitto_message_callback_set(m_mosq, &TestMqttPeer::onMessageCb);
    mosquitto_subscribe_callback_set(m_mosq, &TestMqttPeer::onSubscribeCb);
    mosquitto_connect(m_mosq, "127.0.0.1", port, 60);
    mosquitto_loop_start(m_mosq);
    KTTestSupport::waitUntil([this] { return m_connected.load(); });
}

TestMqttPeer::~TestMqttPeer() {
    mosquitto_disconnect(m_mosq);
    mosquitto_loop_stop(m_mosq, false);
    mosquitto_destroy(m_mosq);
}

bool TestMqttPeer::isConnected() const {
    return m_connected;
}

void TestMqttPeer::onConnectCb(mosquitto*, void* self, int rc) {
    static_cast<TestMqttPeer*>(self)->m_connected = rc == 0;
}

void TestMqttPeer::onSubscribeCb(mosquitto*, void* self, int, int, const int*) {
    static_cast<TestMqttPeer*>(self)->m_subAcks++;
}

void TestMqttPeer::onMessageCb(mosquitto*, void* self, const mosquitto_message* m) {
    auto* peer = static_cast<TestMqttPeer*>(self);
    Message msg{QString::fromUtf8(m->topic), QByteArray(static_cast<const char*>(m->payload), m->payloadlen),
                m->qos};
    {
        QMutexLocker lock(&peer->m_lock);
        peer->m_messages << msg;
    }
    if (peer->onMessage)
        peer->onMessage(msg);
}

bool TestMqttPeer::subscribe(const QString& topic, int qos) {
    const int before = m_subAcks;
    if (mosquitto_subscribe(m_mosq, nullptr, topic.toUtf8().constData(), qos) != MOSQ_ERR_SUCCESS)
        return false;
    return KTTestSupport::waitUntil([&] { return m_subAcks > before; });
}

bool TestMqttPeer::publish(const QString& topic, const QByteArray& payload, int qos) {
    return mosquitto_publish(m_mosq, nullptr, topic.toUtf8().constData(), int(payload.size()),
                             payload.constData(), qos, false) == MOSQ_ERR_SUCCESS;
}

QList<TestMqttPeer::Message> TestMqttPeer::messages() const {
    QMutexLocker lock(&m_lock);
    return m_messages;
}

void TestMqttPeer::clear() {
    QMutexLocker lock(&m_lock);
    m_messages.clear();
}
