#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// Fetches one file over HTTP(S) into a private temporary file, plainly: nothing of the app's
// own requests goes with it (no headers, no parameters, no session), so it suits files on
// other hosts than the app's server. One shared client serves every download, so a download
// goes on when whoever asked for it has gone; the program's end cancels it.
class KTFileDownload {
public:
    // done runs once on the main thread with the downloaded file, written whole, and the HTTP
    // status it came with; the file is removed once done returns. A transfer that failed, could
    // not be written, was cancelled or went timeoutMs without progress (on the app's clock; 0 or
    // less: no limit) gives an empty path.
    using Done = std::function<void(const QString& file, int httpStatus)>;
    static void fetch(const QUrl& url, qint64 timeoutMs, Done done);
};
