/*
 * Streams a download to disk under one flag, m_good, which opening sets and each later step can
 * only turn false. Data comes in through write() or writeFrom(), and close() adds the errors that
 * show up last. A second flag, m_kept, decides whether the destructor deletes the file.
 */
#include "KTDownloadWriter.h"

#include "KTHttpReply.h"
#include "KTPaths.h"

#include <QDir>
#include <QUuid>

namespace {

QString newTemporaryName() {
    KTPaths::makePrivatePath(KTPaths::temporary());
    return QDir(KTPaths::temporary())
        .filePath(QStringLiteral("download-%1.tmp").arg(QUuid::createUuid().toString(QUuid::Id128)));
}

} // namespace

KTDownloadWriter::KTDownloadWriter(const QString& path) : m_file(path.isEmpty() ? newTemporaryName() : path) {
    m_good = m_file.open(QIODevice::WriteOnly | QIODevice::Truncate) && KTPaths::makePrivate(m_file);
}

KTDownloadWriter::~KTDownloadWriter() {
    if (!m_kept)
        remove();
}

bool KTDownloadWriter::write(const QByteArray& bytes) {
    m_good = m_good && m_file.write(bytes) == bytes.size() && m_file.flush();
    return m_good;
}

bool KTDownloadWriter::writeFrom(KTHttpReply* reply) {
    // With no open reply there is nothing to add, so the state so far is the answer.
    if (!reply || !reply->isOpen())
        return m_good;
    if (!write(reply->readAll()))
        reply->abort();
    return m_good;
}

bool KTDownloadWriter::close() {
    if (m_file.isOpen()) {
        m_good = m_good && m_file.flush();
        m_file.close();
        // QFile::close() returns nothing; a failure in it shows only in error().
        m_good = m_good && m_file.error() == QFileDevice::NoError;
    }
    return m_good;
}

bool KTDownloadWriter::rename(const QString& path) {
    close();
    // QFile::rename() refuses to replace an existing file, so the target has to go first.
    QFile::remove(path);
    if (!m_file.rename(path))
        return false;
    m_kept = true;
    return true;
}

void KTDownloadWriter::remove() {
    m_file.close();
    m_file.remove();
}
