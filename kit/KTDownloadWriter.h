#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

class KTHttpReply;

// The file a download goes into as it arrives. Every write is checked and flushed, so a disk
// that fills up (or any other failure to write) is known at the chunk it hit, and the download
// ends there as failed instead of leaving a short file that passes for the whole one; after the
// first failure nothing more is written. The file is the user's alone, and goes with the writer
// unless it was renamed away.
class KTDownloadWriter {
public:
    // Without a path: a new file "download-<unique>.tmp" in the temporary folder.
    explicit KTDownloadWriter(const QString& path = QString());
    ~KTDownloadWriter();
    KTDownloadWriter(const KTDownloadWriter&) = delete;
    KTDownloadWriter& operator=(const KTDownloadWriter&) = delete;

    QString fileName() const { return m_file.fileName(); }
    // False once the file could not be made or a write failed.
    bool isGood() const { return m_good; }

    bool write(const QByteArray& bytes);
    // Writes what has arrived on reply; at a failure the reply is aborted (it finishes as
    // cancelled), so nothing more is fetched for a file that cannot take it.
    bool writeFrom(KTHttpReply* reply);
    // Closes the file; false when anything of it failed.
    bool close();
    // Moves the closed file to path (replacing what is there); the writer no longer removes it.
    bool rename(const QString& path);
    // Leaves the file where it is when the writer goes.
    void keep() { m_kept = true; }
    void remove();

private:
    QFile m_file;
    bool m_good = false;
    bool m_kept = false;
};
