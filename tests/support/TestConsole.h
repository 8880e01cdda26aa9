#pragma once

#include <QMutex>
#include <QStringList>
#include <QtGlobal>

// Every line that reaches Qt's message handler while it lives, from any thread, as the handler
// that stood there would have got it; the lines go no further. One at a time.
class TestConsole {
public:
    TestConsole() {
        {
            QMutexLocker lock(&s_mutex);
            s_lines.clear();
        }
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& line) {
            QMutexLocker lock(&s_mutex);
            s_lines << line;
        });
    }
    ~TestConsole() { qInstallMessageHandler(m_previous); }
    TestConsole(const TestConsole&) = delete;
    TestConsole& operator=(const TestConsole&) = delete;

    QStringList lines() const {
        QMutexLocker lock(&s_mutex);
        return s_lines;
    }

private:
    static inline QMutex s_mutex;
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};
