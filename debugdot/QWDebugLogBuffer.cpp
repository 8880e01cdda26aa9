#include "QWDebugLogBuffer.h"

#include <KTLog.h>

#include <QDateTime>
#include <QMutex>
#include <deque>

namespace {
QMutex s_mutex;
std::deque<QString> s_lines;
QtMessageHandler s_previous = nullptr;
bool s_installed = false;

void keepLine(QtMsgType type, const QMessageLogContext& context, const QString& raw) {
    // Qt's own lines and a library's reach this handler as they were written: they are masked
    // as the logger's are, for the page and for the console behind it.
    const QString message = KTLog::masked(raw);
    {
        QMutexLocker lock(&s_mutex);
        s_lines.push_back(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz ")) + message);
        while (s_lines.size() > size_t(QWDebugLogBuffer::kCapacity))
            s_lines.pop_front();
    }
    if (s_previous)
        s_previous(type, context, message);
}
} // namespace

void QWDebugLogBuffer::install() {
    QMutexLocker lock(&s_mutex);
    if (s_installed)
        return;
    s_installed = true;
    s_previous = qInstallMessageHandler(keepLine);
}

QStringList QWDebugLogBuffer::lines() {
    QMutexLocker lock(&s_mutex);
    return QStringList(s_lines.begin(), s_lines.end());
}

void QWDebugLogBuffer::clear() {
    QMutexLocker lock(&s_mutex);
    s_lines.clear();
}
