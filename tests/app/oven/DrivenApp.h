#pragma once

// A whole app as a program of its own (oven_app_driver), with a home of its own, driven over its
// standard input: the phones of the tests that need an app as a process (two on one oven, one
// the desktop ends). See OvenAppDriver.cpp for its commands and what it writes.
#include <DesktopEndings.h>
#include <TestSupport.h>

#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <signal.h>

// One screen line of a driven app: "screen page=2 playing=1 ... viewer=<id>$<name>".
struct AppScreen {
    QHash<QString, QString> values;
    int number(const char* key) const { return values.value(QString::fromLatin1(key)).toInt(); }
    QString viewer() const { return values.value(QStringLiteral("viewer")); }
    bool picture() const { return number("picture") == 1; }
};

class DrivenApp {
public:
    explicit DrivenApp(const QString& name) : m_name(name) {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            while (m_process.canReadLine())
                m_lines << QString::fromUtf8(m_process.readLine()).trimmed();
        });
        // What the program writes to its console stays readable to the test, and shows in the
        // test's output as before.
        QObject::connect(&m_process, &QProcess::readyReadStandardError, [this] {
            const QByteArray errors = m_process.readAllStandardError();
            m_errors += errors;
            std::cerr << errors.constData() << std::flush;
        });
    }
    ~DrivenApp() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.write("quit\n");
            if (!m_process.waitForFinished(KTTestSupport::realPartDeadlineMs)) {
                m_process.kill();
                m_process.waitForFinished(3000);
            }
        }
    }

    // The X display the program shows its window on from its next start; empty (the default):
    // the offscreen screen.
    void setDisplay(const QString& display) { m_display = display; }

    // Starts the program, again after it ended too: in the same home, as a person opens the app
    // again.
    bool start() {
        if (!m_home.isValid())
            return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
        if (m_display.isEmpty()) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        } else {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            env.insert(QStringLiteral("DISPLAY"), m_display);
        }
        // No keyring: each phone keeps its secrets in its own home.
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_process.setProcessEnvironment(env);
        KTTestSupport::endWithTest(m_process);
        const qsizetype from = m_lines.size();
        m_answered = from;
        m_process.start(QStringLiteral(KORVEL_OVEN_APP_DRIVER));
        return m_process.waitForStarted(KTTestSupport::realPartDeadlineMs) &&
               KTTestSupport::waitUntil([&] { return m_lines.indexOf(QStringLiteral("ready"), from) >= 0; });
    }

    // Sends a command without waiting for its answer.
    void send(const QString& command) {
        m_process.write(command.toUtf8() + '\n');
        m_sent << command.section(QLatin1Char(' '), 0, 0);
    }
    // The answer to the last command sent: its value after "ok <command>", or nullopt (the
    // reason goes to the test's output). A command's own waits take the common deadline, so its
    // answer is awaited for longer: a "fail" that says why comes before this wait gives up.
    std::optional<QString> answer() {
        const QString name = m_sent.last();
        qsizetype at = -1;
        KTTestSupport::waitUntil(
            [&] {
                for (qsizetype i = m_answered; i < m_lines.size(); ++i)
                    if (m_lines[i].startsWith(QStringLiteral("ok ") + name) ||
                        m_lines[i].startsWith(QStringLiteral("fail ") + name)) {
                        at = i;
                        return true;
                    }
                return false;
            },
            2 * KTTestSupport::realPartDeadlineMs);
        if (at < 0) {
            ADD_FAILURE() << m_name.toStdString() << ": no answer to " << name.toStdString();
            return std::nullopt;
        }
        m_answered = at + 1;
        const QString line = m_lines[at];
        if (line.startsWith(QStringLiteral("fail "))) {
            ADD_FAILURE() << m_name.toStdString() << ": " << line.toStdString();
            return std::nullopt;
        }
        return line.mid(QStringLiteral("ok ").size() + name.size()).trimmed();
    }
    // Gives the oven up, if this account still holds it, and ends the program.
    void finish() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        send(QStringLiteral("unbind"));
        KTTestSupport::waitUntil([&] {
            return std::any_of(m_lines.cbegin() + m_answered, m_lines.cend(), [](const QString& line) {
                return line.startsWith(QLatin1String("ok unbind")) ||
                       line.startsWith(QLatin1String("fail unbind"));
            });
        });
        m_process.write("quit\n");
        if (!m_process.waitForFinished(KTTestSupport::realPartDeadlineMs))
            ADD_FAILURE() << m_name.toStdString() << " did not end";
        else if (m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != 0)
            ADD_FAILURE() << m_name.toStdString() << " ended with " << m_process.exitCode();
    }
    std::optional<QString> command(const QString& line) {
        send(line);
        return answer();
    }

    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    // Ends the program as SIGKILL does (a crash, a power loss): nothing of its own quit runs.
    void kill() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        if (!m_process.waitForFinished(KTTestSupport::realPartDeadlineMs))
            ADD_FAILURE() << m_name.toStdString() << " did not end on SIGKILL";
    }
    // Sends the program the signals of a desktop's or a terminal's ending.
    void endBy(const DesktopEnding& ending) {
        if (m_process.state() == QProcess::Running)
            ending.sendTo(m_process.processId());
    }
    // Waits for the program to end; true when it ended of its own accord (no signal's default
    // action) with code 0 and nothing from a sanitizer on its console. Why not goes to the test's
    // output.
    bool endedCleanly() {
        if (!KTTestSupport::waitUntil([&] { return m_process.state() == QProcess::NotRunning; })) {
            ADD_FAILURE() << m_name.toStdString() << " did not end";
            return false;
        }
        m_errors += m_process.readAllStandardError();
        const bool clean = m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0 &&
                           !m_errors.contains("Sanitizer") && !m_errors.contains("runtime error");
        if (!clean)
            ADD_FAILURE() << m_name.toStdString()
                          << (m_process.exitStatus() == QProcess::NormalExit ? " ended with code "
                                                                             : " was ended by signal ")
                          << m_process.exitCode();
        return clean;
    }
    // What the program wrote to its console so far.
    QByteArray errors() const { return m_errors; }

    // Where the output stands now, to look at what came after.
    qsizetype mark() const { return m_lines.size(); }
    QList<AppScreen> screensSince(qsizetype mark) const {
        QList<AppScreen> out;
        for (qsizetype i = mark; i < m_lines.size(); ++i) {
            if (!m_lines[i].startsWith(QStringLiteral("screen ")))
                continue;
            AppScreen screen;
            for (const QString& pair : m_lines[i].mid(7).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                screen.values.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
            out << screen;
        }
        return out;
    }
    AppScreen screen() const {
        const QList<AppScreen> all = screensSince(0);
        return all.isEmpty() ? AppScreen() : all.last();
    }
    QStringList toastsSince(qsizetype mark) const {
        QStringList out;
        for (qsizetype i = mark; i < m_lines.size(); ++i)
            if (m_lines[i].startsWith(QStringLiteral("toast ")))
                out << m_lines[i].mid(6);
        return out;
    }
    QString transcriptSince(qsizetype mark) const { return m_lines.mid(mark).join(QLatin1Char('\n')); }

    QString memberId;

private:
    QString m_name;
    QString m_display;
    QTemporaryDir m_home;
    QProcess m_process;
    QStringList m_lines;
    QByteArray m_errors;
    QStringList m_sent;
    qsizetype m_answered = 0;
};
