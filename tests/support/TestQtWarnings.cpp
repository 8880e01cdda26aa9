/*
 * Records warning and critical messages in static state, so two instances must not overlap.
 */
#include "TestQtWarnings.h"

TestQtWarnings::TestQtWarnings() {
    QMutexLocker lock(&s_mutex);
    s_warnings.clear();
    // Done under the lock, so another thread's message waits in handle() until s_previous is set.
    s_previous = qInstallMessageHandler(&TestQtWarnings::handle);
}

TestQtWarnings::~TestQtWarnings() {
    qInstallMessageHandler(s_previous);
    QMutexLocker lock(&s_mutex);
    s_previous = nullptr;
}

QStringList TestQtWarnings::warnings() const {
    QMutexLocker lock(&s_mutex);
    return s_warnings;
}

void TestQtWarnings::handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    QtMessageHandler previous = nullptr;
    {
        QMutexLocker lock(&s_mutex);
        if (type == QtWarningMsg || type == QtCriticalMsg)
            s_warnings << message;
        previous = s_previous;
    }
    // Outside the lock, so slow output does not block other threads' recording.
    if (previous)
        previous(type, context, message);
}
