#pragma once

#include <QMutex>
#include <QStringList>
#include <QtGlobal>

// Every console line written while it lives, from whichever thread writes it (the player's
// library logs from its own threads).
class PlayerLogCapture {
public:
    PlayerLogCapture() {
        QMutexLocker lock(&s_mutex);
        s_lines.clear();
        s_loud.clear();
        m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
            QMutexLocker l(&s_mutex);
            s_lines << m;
            if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
                s_loud << m;
        });
    }
    ~PlayerLogCapture() { qInstallMessageHandler(m_previous); }
    PlayerLogCapture(const PlayerLogCapture&) = delete;
    PlayerLogCapture& operator=(const PlayerLogCapture&) = delete;

    QStringList lines() const {
        QMutexLocker lock(&s_mutex);
        return s_lines;
    }
    // The warnings and errors: what a release build shows on the console.
    QStringList warningsAndErrors() const {
        QMutexLocker lock(&s_mutex);
        return s_loud;
    }
    QStringList containing(const QString& text) const { return lines().filter(text); }
    int count(const QString& text) const { return int(containing(text).size()); }

private:
    static inline QMutex s_mutex;
    static inline QStringList s_lines;
    static inline QStringList s_loud;
    QtMessageHandler m_previous = nullptr;
};
