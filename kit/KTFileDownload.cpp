#include "KTFileDownload.h"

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
    KTPaths::makePrivatePath(KTPaths::temporary());
    // Named as the request module names its downloads, and removed whatever becomes of this one.
    const QString name = QStringLiteral("download-%1.tmp").arg(QUuid::createUuid().toString(QUuid::Id128));
    auto file = std::shared_ptr<QFile>(new QFile(QDir(KTPaths::temporary()).filePath(name)), [](QFile* f) {
        f->remove();
        delete f;
    });
    auto written = std::make_shared<bool>(file->open(QIODevice::WriteOnly | QIODevice::NewOnly) &&
                                          KTPaths::makePrivate(*file));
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
    QObject::connect(reply, &KTHttpReply::readyRead, reply, [reply, file, written, arm]() {
        arm();
        // On disk as it arrives: a full disk ends the download at once, not at the end.
        const QByteArray chunk = reply->readAll();
        *written = *written && file->write(chunk) == chunk.size() && file->flush();
        if (!*written)
            reply->abort();
    });
    QObject::connect(reply, &KTHttpReply::finished, reply, [reply, file, written, timeout, done]() {
        timeout->cancel();
        reply->deleteLater();
        // An aborted reply has nothing left to read.
        QString path;
        if (reply->error() == KTHttpReply::ErrorNone && reply->isOpen()) {
            const QByteArray rest = reply->readAll();
            if (*written && file->write(rest) == rest.size() && file->flush())
                path = file->fileName();
        }
        if (done)
            done(path, reply->httpStatus());
        file->remove();
    });
    // Nowhere to write it: no use fetching it.
    if (!*written)
        reply->abort();
}
