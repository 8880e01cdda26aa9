#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Qt's warnings and errors while it lives, the app's own log lines of those levels among them,
// from any thread (servers' workers run on their own). They still reach the console through the
// handler that was there before. For fixtures that fail a case on a warning: one is the app
// misusing Qt, or something going wrong the case did not look for.
class TestQtWarnings {
public:
    TestQtWarnings();
    ~TestQtWarnings();
    TestQtWarnings(const TestQtWarnings&) = delete;
    TestQtWarnings& operator=(const TestQtWarnings&) = delete;

    QStringList warnings() const;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);
    static inline QMutex s_mutex;
    static inline QStringList s_warnings;
    static inline QtMessageHandler s_previous = nullptr;
};
