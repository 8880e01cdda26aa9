#pragma once

#include <QByteArray>
#include <QFile>
#include <QPointer>
#include <QString>
#include <memory>

#include "KPNetworkModule.h"
#include "KTDownloadWriter.h"
#include "KTHttpReply.h"
#include "KTScheduler.h"

// One running transfer of the module: what it sends, who hears of its end, and the reply while
// it runs. Internal to the module.
class KPNetworkTask {
public:
    enum Kind : int { KindData = 0, KindDownload = 1, KindUpload = 2, KindMultipart = 3 };

    quint64 identifier = 0;
    Kind kind = KindData;
    KPNetworkURLRequest request;
    // Upload body, or the image of a multipart upload.
    QByteArray payload;
    // How a multipart upload labels its one file part.
    QString partFileName;
    QString partContentType;
    KPNetworkModule::CompletionBlock complete;
    KPNetworkModule::ProgressBlock progress;
    KPNetworkModule::DestinationBlock destination;

    QString hostKey;
    QPointer<KTHttpReply> reply;
    std::unique_ptr<KTDownloadWriter> downloadFile;
    KTTimerHandle timeout;
    bool started = false;
    bool cancelled = false;
    bool timedOut = false;
    bool ended = false;

    QString requestId() const { return QString::number(identifier); }
    // scheme://host:port, the unit of the per-host connection limit.
    static QString hostKeyFor(const QUrl& url);
};
