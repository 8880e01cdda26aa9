#pragma once

#include <QJsonObject>
#include <QString>
#include <atomic>
#include <memory>

class KTSerialQueue;
class QFile;

// The receive log: every shadow the gateway accepts, appended as a numbered entry to the oven's
// "LOG-<did>.txt" in the documents folder, with secrets masked as on the console, readable by
// the user only. Started afresh at every connect request for an oven.
// Appends run in order on a queue of their own; the file is kept under MaxBytes by moving a full
// file aside to "LOG-<did>.txt.1" (one older file kept), so a long cook cannot fill the disk.
class KPMQTTRedirect {
public:
    static constexpr qint64 MaxBytes = 1024 * 1024;

    explicit KPMQTTRedirect(const QString& deviceId);
    ~KPMQTTRedirect();
    KPMQTTRedirect(const KPMQTTRedirect&) = delete;
    KPMQTTRedirect& operator=(const KPMQTTRedirect&) = delete;

    QString fileName() const { return m_fileName; }
    bool isOpen() const { return !m_closed; }
    // The number the next entry gets.
    quint64 count() const { return m_count; }

    void saveRedirect(const QString& text);
    // A received shadow, written out indented on the log's own queue, off the main thread.
    void saveRedirect(const QJsonObject& shadow);
    // Appends queued before this still complete; later ones do nothing.
    void closeFile();
    // Waits until every queued append has been written (tests and teardown).
    void flush();

    // The file name part of an oven id: anything but letters, digits, "-" and "_" becomes "_",
    // so an id from the server can never point the log outside the documents folder.
    static QString safeFileComponent(const QString& deviceId);

private:
    void append(const QString& text);
    QString m_fileName;
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<KTSerialQueue> m_queue;
    std::atomic<quint64> m_count{1};
    std::atomic<bool> m_closed{false};
};
