/*
 * Gives test suites a private MQTT broker and a recording client. Broker writes a configuration
 * with a port found by freeLoopbackPort, runs mosquitto as a child process and stops it on
 * destruction. Client runs libmosquitto's network loop on a second thread, whose callback appends
 * each arrival to a list under a mutex; messages, clear and the two waits read or change that list
 * under the same mutex. Connect must succeed before subscribe or publish, and subscribe before the
 * publication a test wants to see.
 */
#include "TBTestKit.h"

#include "TestSupport.h"

#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>

#include <mosquitto.h>

namespace TBTestKit {

// Port 0 lets the system choose. The listening socket closes on return, so another process can
// take the port before the caller binds it, which is why Broker::start tries more than once.
int freeLoopbackPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

Broker::~Broker() {
    // Waits for the process to end before the members go, since m_dir deletes the folder that
    // holds the broker's configuration.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }
}

bool Broker::start() {
    QFile base(KTTestSupport::sourceDir() + QStringLiteral("/testbed/broker/mosquitto.conf"));
    if (!base.open(QIODevice::ReadOnly))
        return false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = freeLoopbackPort();
        const QString confPath = m_dir.filePath(QStringLiteral("mosquitto.conf"));
        QFile conf(confPath);
        conf.open(QIODevice::WriteOnly | QIODevice::Truncate);
        conf.write(base.readAll());
        // Rewinds for a further attempt, which would otherwise read nothing and write a
        // configuration with only the listener lines.
        base.seek(0);
        // "running" (an information line) comes only once every listener is bound.
        conf.write(QStringLiteral("\nlistener %1 127.0.0.1\nlog_type information\n").arg(m_port).toUtf8());
        conf.close();
        // The broker lives in sbin, which a normal user's PATH may lack.
        QString exe = QStandardPaths::findExecutable(QStringLiteral("mosquitto"));
        if (exe.isEmpty())
            exe = QStandardPaths::findExecutable(
                QStringLiteral("mosquitto"),
                {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
        m_process.start(exe, {QStringLiteral("-c"), confPath});
        if (!m_process.waitForStarted(KTTestSupport::realPartDeadlineMs))
            return false;
        // A port that merely answers could be another test's server that took it after it was
        // found free; this broker then exits with the address in use, and another port is tried.
        QByteArray said;
        // Output is gathered across polls because the word may arrive split between two reads. An
        // early exit ends the wait too, so a taken port costs no full timeout.
        KTTestSupport::waitUntil([&] {
            said += m_process.readAllStandardError();
            return said.contains(" running") || m_process.state() == QProcess::NotRunning;
        });
        if (said.contains(" running") && m_process.state() == QProcess::Running)
            return true;
        m_process.kill();
        m_process.waitForFinished(1000);
    }
    return false;
}

Client::~Client() {
    if (m_mosq) {
        mosquitto_disconnect(m_mosq);
        // Without force this joins the network thread, which ends because of the disconnect before
        // it. After that no callback can touch the members being destroyed.
        mosquitto_loop_stop(m_mosq, false);
        mosquitto_destroy(m_mosq);
    }
}

bool Client::connect(int port) {
    mosquitto_lib_init();
    // A null id makes the library pick one and requires a clean session. The last argument comes
    // back to the message callback as self.
    m_mosq = mosquitto_new(nullptr, true, this);
    mosquitto_int_option(m_mosq, MOSQ_OPT_TCP_NODELAY, 1);
    // Runs on the network thread, so it takes the lock and copies topic and payload, which the
    // library frees after the callback returns.
    mosquitto_message_callback_set(m_mosq, [](mosquitto*, void* self, const mosquitto_message* msg) {
        auto* c = static_cast<Client*>(self);
        std::lock_guard lock(c->m_mutex);
        c->m_messages.push_back(
            {msg->topic,
             std::string(static_cast<const char*>(msg->payload), static_cast<size_t>(msg->payloadlen)),
             msg->retain});
        c->m_arrived.notify_all();
    });
    if (mosquitto_connect(m_mosq, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS)
        return false;
    mosquitto_loop_start(m_mosq);
    return true;
}

void Client::subscribe(const std::string& topic) {
    int mid = 0;
    mosquitto_subscribe(m_mosq, &mid, topic.c_str(), 2);
    // A round trip through the broker makes sure the subscription is in place before we go on.
    const std::string probe =
        "$krv/testkit/" + std::to_string(reinterpret_cast<quintptr>(this)) + "/" + std::to_string(mid);
    mosquitto_subscribe(m_mosq, nullptr, probe.c_str(), 1);
    mosquitto_publish(m_mosq, nullptr, probe.c_str(), 1, "x", 1, false);
    // The probe message stays in the recorded list like any other arrival.
    waitFor([&](const Message& m) { return m.topic == probe; });
}

void Client::publish(const std::string& topic, const std::string& payload) {
    mosquitto_publish(m_mosq, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 2,
                      false);
}

std::vector<Message> Client::messages() {
    std::lock_guard lock(m_mutex);
    return m_messages;
}

void Client::clear() {
    std::lock_guard lock(m_mutex);
    m_messages.clear();
}

std::optional<Message> Client::waitForBlocking(const std::function<bool(const Message&)>& pred,
                                               int timeoutMs) {
    std::unique_lock lock(m_mutex);
    std::optional<Message> found;
    // The predicate runs with m_mutex held, so it must not call messages() or clear(). Messages
    // recorded before the call count too, and the earliest match wins.
    m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        for (const auto& m : m_messages)
            if (pred(m)) {
                found = m;
                return true;
            }
        return false;
    });
    return found;
}

std::optional<Message> Client::waitFor(const std::function<bool(const Message&)>& pred, int timeoutMs) {
    std::optional<Message> found;
    KTTestSupport::waitUntil(
        [&] {
            // Locked anew for each poll, so the network thread can append between polls.
            std::lock_guard lock(m_mutex);
            for (const auto& m : m_messages)
                if (pred(m)) {
                    found = m;
                    return true;
                }
            return false;
        },
        timeoutMs);
    return found;
}

} // namespace TBTestKit
