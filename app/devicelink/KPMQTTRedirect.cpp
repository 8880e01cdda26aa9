/*
 * Keeps a numbered text log of one oven's messages on disk. Callers only mask and queue work;
 * after construction the file object is touched on the serial queue alone, so it needs no lock.
 * The atomic closed flag stops new entries, while those already queued still run.
 */
#include "devicelink/KPMQTTRedirect.h"

#include <QJsonDocument>

#include "KTLog.h"
#include "KTPaths.h"
#include "KTSerialQueue.h"

#include <QDateTime>
#include <QFile>

KPMQTTRedirect::KPMQTTRedirect(const QString& deviceId)
    : m_queue(std::make_unique<KTSerialQueue>(QStringLiteral("com.korvel.mqtt.log"))) {
    m_fileName = KTPaths::documents() + QStringLiteral("/LOG-%1.txt").arg(safeFileComponent(deviceId));
    QFile::remove(m_fileName);
    QFile::remove(m_fileName + QStringLiteral(".1"));
    m_file = std::make_unique<QFile>(m_fileName);
    // A failed open leaves no file object, and append then drops each entry silently.
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        m_file.reset();
    else
        KTPaths::makePrivate(*m_file);
}

KPMQTTRedirect::~KPMQTTRedirect() {
    m_closed = true;
    // Drained here because members die in reverse order: the entry counter would otherwise go
    // before the queue whose appends use it.
    m_queue.reset(); // finishes what is queued
}

QString KPMQTTRedirect::safeFileComponent(const QString& deviceId) {
    QString out;
    // The 128 limit matters because isLetterOrNumber also accepts letters such as "é": "a.1/é"
    // becomes "a_1__".
    for (const QChar c : deviceId)
        out += (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('-') || c == QLatin1Char('_')
                   ? c
                   : QLatin1Char('_');
    return out;
}

void KPMQTTRedirect::saveRedirect(const QString& text) {
    if (m_closed)
        return;
    // The file keeps what the console line keeps: who the member is stays masked.
    m_queue->async([this, text] { append(KTRedact::text(text)); });
}

void KPMQTTRedirect::saveRedirect(const QJsonObject& shadow) {
    if (m_closed)
        return;
    // Written out on the log's queue, so the receive path pays nothing for the indented text; the
    // file keeps what the console line keeps.
    m_queue->async([this, shadow] {
        append(KTRedact::text(QString::fromUtf8(QJsonDocument(shadow).toJson(QJsonDocument::Indented))));
    });
}

void KPMQTTRedirect::append(const QString& text) {
    if (!m_file)
        return;
    const QString when =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
    // The last two values go in together, so a "%1" inside the message text is left as it is.
    const QByteArray entry =
        QStringLiteral("第%1条消息 时间 = %2 \n%3\n").arg(m_count.load()).arg(when, text).toUtf8();
    // 1,048,000 bytes plus an entry of 600 passes 1,048,576 and moves the file aside. An entry
    // larger than the limit still goes whole into an empty file.
    if (m_file->size() > 0 && m_file->size() + entry.size() > MaxBytes) {
        m_file->close();
        // QFile::rename does not overwrite, so the older file must go first.
        QFile::remove(m_fileName + QStringLiteral(".1"));
        QFile::rename(m_fileName, m_fileName + QStringLiteral(".1"));
        if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            m_file.reset();
            return;
        }
        KTPaths::makePrivate(*m_file);
    }
    m_file->seek(m_file->size());
    m_file->write(entry);
    m_file->flush();
    ++m_count;
}

void KPMQTTRedirect::closeFile() {
    // The exchange lets only the first call queue the close, behind the appends already waiting.
    if (m_closed.exchange(true))
        return;
    m_queue->async([this] {
        if (m_file)
            m_file->close();
        m_file.reset();
    });
}

void KPMQTTRedirect::flush() {
    m_queue->sync([] {});
}
