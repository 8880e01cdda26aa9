#include "KTFileDownload.h"

#include "KTDownloadWriter.h"
#include "KTHttpClient.h"
#include "KTPaths.h"
#include "KTScheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QUuid>
#include <memory>

void KTFileDownload::fetch(const QUrl& url, qint64 timeoutMs, Done done) {
    // Goes with the application object; until then it serves every download.
    static QPointer<KTHttpClient> client;
    if (!client)
        client = KTHttpClient::create(QCoreApplication::instance());
    // Removed whatever becomes of this download.
    auto file = std::make_shared<KTDownloadWriter>();
    KTHttpReply* reply = client->send(KTHttpRequest(url));
    // Timed on the app's clock, counting time without progress: a long download that keeps
    // receiving goes on, one whose host has stopped answering ends as failed.
    auto timeout = std::make_shared<KTTimerHandle>();
    QPointer<KTHttpReply> running(reply);
    const auto arm = [timeout, timeoutMs, running]() {
        timeout->cancel();
        if (timeoutMs > 0)
            *timeout = KTScheduler::shared().after(timeoutMs, [running]() {
                if (running)
                    running->abort();
            });
    };
    arm();
    QObject::connect(reply, &KTHttpReply::readyRead, reply, [reply, file, arm]() {
        arm();
        // On disk as it arrives: a full disk ends the download at once, not at the end.
        file->writeFrom(reply);
    });
    QObject::connect(reply, &KTHttpReply::finished, reply, [reply, file, timeout, done]() {
        timeout->cancel();
        reply->deleteLater();
        // An aborted reply has nothing left to read.
        QString path;
        if (reply->error() == KTHttpReply::ErrorNone && reply->isOpen() && file->writeFrom(reply) &&
            file->close())
            path = file->fileName();
        if (done)
            done(path, reply->httpStatus());
        file->remove();
    });
    // Nowhere to write it: no use fetching it.
    if (!file->isGood())
        reply->abort();
}
