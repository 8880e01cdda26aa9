/*
 * Sends HTTP requests and hands each outcome to the caller's completion block. The single-request
 * functions fill a KPNetworkTask and pass it to startTask, which launches it, or queues it while
 * its host is at the connection limit. Finished, timed-out and cancelled tasks all end in
 * replyFinished, which works out the error, frees the host's slot, builds the result by task kind
 * and calls requestFinishedWithBlock. Chains and groups are built on the plain sendRequest. The
 * task table, waiting queues and per-host counts are shared by these steps without a lock, so
 * calls must stay on one thread.
 */
#include "KPNetworkModule.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include "KPNetworkLogger.h"
#include "KPNetworkTask.h"
#include "KTHttpClient.h"
#include "KTLog.h"
#include "KTPaths.h"
#include "KTScheduler.h"
#include "KTServerTrust.h"

namespace {

const QString kCategory = QStringLiteral("KPNetwork");

QString connectionFailedText() {
    return QStringLiteral("网络连接失败");
}

// Returned by reference so that setCertificateSearchPaths can replace the list in place. Being a
// local static, it is built on first use and doesn't depend on the start-up order of other
// globals.
QStringList& searchPaths() {
    static QStringList paths = {QStringLiteral(":/certificates"), QStringLiteral(":")};
    return paths;
}

// The server certificate is the app's trust anchor for its own server, on top of the system's
// authorities (KTServerTrust holds the trust every HTTPS client of the app uses): the contents of
// every file of that name in the search folders, in order; the first that holds a certificate is
// the one trusted. Only read here: the HTTP backend parses it when it next sends, so choosing an
// environment at start loads no network library.
QList<QByteArray> readServerCertificateFiles(const QString& name) {
    QList<QByteArray> files;
    // An empty name means no certificate is asked for, so it passes without the warning below.
    if (name.isEmpty())
        return files;
    for (const QString& folder : searchPaths()) {
        // For the name "server" the first default folder gives ":/certificates/server.cer". A
        // folder without a readable file is skipped, and the warning comes only when none of them
        // had one.
        QFile file(QDir(folder).filePath(name + QStringLiteral(".cer")));
        if (file.open(QIODevice::ReadOnly))
            files.append(file.readAll());
    }
    if (files.isEmpty())
        KTLog::warning(kCategory, QStringLiteral("server certificate %1.cer not found").arg(name));
    return files;
}

// Meant for replies that did fail: ErrorNone would also land in the default case, so clientError
// tests for it before calling.
qint64 urlErrorCode(KTHttpReply::Error error) {
    switch (error) {
    case KTHttpReply::ErrorCancelled:
        return KPNetworkError::URLErrorCancelled;
    case KTHttpReply::ErrorTimedOut:
        return KPNetworkError::URLErrorTimedOut;
    case KTHttpReply::ErrorHostNotFound:
        return -1003;
    case KTHttpReply::ErrorConnectionRefused:
        return KPNetworkError::URLErrorCannotConnectToHost;
    case KTHttpReply::ErrorConnectionClosed:
        return -1005;
    case KTHttpReply::ErrorTlsHandshakeFailed:
        return KPNetworkError::URLErrorServerCertificateUntrusted;
    case KTHttpReply::ErrorNotConnected:
        return KPNetworkError::URLErrorNotConnectedToInternet;
    case KTHttpReply::ErrorUnsupportedProtocol:
        return KPNetworkError::URLErrorBadURL;
    default:
        return KPNetworkError::URLErrorBadServerResponse;
    }
}

KPNetworkError urlError(qint64 code, const QString& description) {
    return KPNetworkError(QString::fromLatin1(KPNetworkError::URLErrorDomain), code,
                          {{QString::fromLatin1(KPNetworkError::DescriptionKey), description}});
}

// Parameters and letter case don't count: "Application/JSON; charset=utf-8" is compared as
// "application/json". A missing header gives an empty type, which isn't in the list.
bool acceptableContentType(const QString& header) {
    const QString mime = header.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    static const QStringList accepted = {QStringLiteral("application/json"), QStringLiteral("text/json"),
                                         QStringLiteral("text/javascript"), QStringLiteral("text/html"),
                                         QStringLiteral("text/plain")};
    return accepted.contains(mime);
}

// The error of a finished reply as the HTTP client reports it, before the module rewrites it.
KPNetworkError clientError(const KPNetworkTask& task, KTHttpReply* reply, int httpStatus,
                           const QByteArray& body) {
    // The module's own flags come before the reply's error. A time-out ends the reply with
    // abort(), just as a cancel does, so without this order it would be reported as whatever an
    // aborted reply says.
    if (task.timedOut)
        return urlError(KPNetworkError::URLErrorTimedOut, QStringLiteral("The request timed out."));
    if (task.cancelled)
        return urlError(KPNetworkError::URLErrorCancelled, QStringLiteral("cancelled"));
    // A task cancelled while waiting for a connection has no reply; everything below may rely on
    // one.
    if (!reply)
        return urlError(KPNetworkError::URLErrorCancelled, QStringLiteral("cancelled"));
    // Tested before the status, because a refused redirect would otherwise be reported as a plain
    // failed status and lose its target address.
    if (reply->error() == KTHttpReply::ErrorRedirectRefused) {
        return KPNetworkError(QString::fromLatin1(KPNetworkError::URLErrorDomain),
                              KPNetworkError::URLErrorRedirectRefused,
                              {{QString::fromLatin1(KPNetworkError::DescriptionKey), reply->errorString()},
                               {QString::fromLatin1(KPNetworkError::FailingURLKey),
                                reply->redirectTarget().toString(QUrl::FullyEncoded)}});
    }
    // Status 0 means no HTTP answer arrived, so only the transport error can tell what happened.
    if (httpStatus == 0) {
        if (reply->error() != KTHttpReply::ErrorNone)
            return urlError(urlErrorCode(reply->error()), reply->errorString());
        return KPNetworkError();
    }
    const QString domain = QStringLiteral("com.korvel.network.response");
    if (httpStatus < 200 || httpStatus > 299) {
        const QString text = QStringLiteral("Request failed: %1 (%2)")
                                 .arg(KPNetworkLogger::reasonPhrase(httpStatus))
                                 .arg(httpStatus);
        return KPNetworkError(domain, httpStatus,
                              {{QString::fromLatin1(KPNetworkError::DescriptionKey), text}});
    }
    // An empty body needs no content type, and a download may be of any type.
    if (task.kind != KPNetworkTask::KindDownload && !body.isEmpty()) {
        const QString type = reply->contentType();
        if (!acceptableContentType(type)) {
            const QString text = QStringLiteral("Request failed: unacceptable content-type: %1").arg(type);
            return KPNetworkError(domain, -1016,
                                  {{QString::fromLatin1(KPNetworkError::DescriptionKey), text}});
        }
    }
    // A good status doesn't prove a complete transfer: a 200 whose connection closes halfway still
    // ends here as an error.
    if (reply->error() != KTHttpReply::ErrorNone)
        return urlError(urlErrorCode(reply->error()), reply->errorString());
    return KPNetworkError();
}

// Plain requests and downloads: a URL-loading failure reads "网络连接失败"; another failure
// that came with an HTTP reply carries its description; the code is the HTTP status.
KPNetworkError rewriteError(const KPNetworkError& error, int httpStatus) {
    // The readable text goes into the error's domain, not only its description; failureBody later
    // takes its message from there. A time-out without a reply becomes "网络连接失败" with code 0, and a
    // 404 becomes "Request failed: not found (404)" with code 404. The userInfo is carried over,
    // so the first description stays available.
    if (!error.isValid())
        return error;
    const bool urlDomain = error.domain() == QLatin1String(KPNetworkError::URLErrorDomain);
    const bool offline = error.code() == KPNetworkError::URLErrorNotConnectedToInternet;
    // With no status, and neither offline nor a URL-loading error, there is nothing better to say,
    // so the error passes unchanged.
    if (!(httpStatus != 0 || offline || urlDomain))
        return error;
    if (offline || urlDomain)
        return KPNetworkError(connectionFailedText(), httpStatus, error.userInfo());
    return KPNetworkError(error.localizedDescription(), httpStatus, error.userInfo());
}

// Uploads: only an HTTP reply or a missing connection rewrite the error.
KPNetworkError rewriteUploadError(const KPNetworkError& error, int httpStatus) {
    // Unlike rewriteError, a URL-loading failure without a status keeps its own domain and code
    // here: an upload that times out before an answer still carries URLErrorTimedOut, not 0.
    if (!error.isValid())
        return error;
    const bool offline = error.code() == KPNetworkError::URLErrorNotConnectedToInternet;
    if (!(httpStatus != 0 || offline))
        return error;
    return KPNetworkError(offline ? connectionFailedText() : error.localizedDescription(), httpStatus,
                          error.userInfo());
}

// The words of the module's success messages are joined by a no-break space.
QString transferMessage(const char* first, const char* second) {
    return QString::fromLatin1(first) + QChar(0x00A0) + QString::fromLatin1(second);
}

// Takes the message from the domain because the rewrite functions put the readable text there: a
// 404 gives code 404 and message "Request failed: not found (404)".
QByteArray failureBody(const KPNetworkError& error) {
    QJsonObject body{{QStringLiteral("code"), double(error.code())},
                     {QStringLiteral("message"), error.domain()}};
    return QJsonDocument(body).toJson(QJsonDocument::Indented);
}

// A header of nothing but blanks counts as no token and gives null. The value itself is returned
// untrimmed.
QString tokenOf(KTHttpReply* reply) {
    if (!reply || !reply->hasRawHeader("token") || reply->rawHeader("token").trimmed().isEmpty())
        return QString();
    return QString::fromUtf8(reply->rawHeader("token"));
}

} // namespace

QString KPNetworkTask::hostKeyFor(const QUrl& url) {
    return url.scheme().toLower() + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':') +
           QString::number(url.port(url.scheme() == QLatin1String("http") ? 80 : 443));
}

// Created on first use and not deleted here, so it isn't torn down among the program's static
// objects at exit.
KPNetworkModule* KPNetworkModule::shareModule() {
    static KPNetworkModule* instance = new KPNetworkModule();
    return instance;
}

KPNetworkModule::KPNetworkModule() {
    m_requestInterceptorObjectArray.reserve(3);
    m_responseInterceptorObjectArray.reserve(3);
}

KPNetworkModule::~KPNetworkModule() = default;

// Replaces the whole list, defaults included, and reads the certificate again at once so that the
// trust matches the new folders.
void KPNetworkModule::setCertificateSearchPaths(const QStringList& folders) {
    searchPaths() = folders;
    reloadServerTrust();
}

// Takes the certificate name as configured at this moment; call it again after the name has
// changed. The name is read once and used for both arguments, so label and contents belong
// together.
void KPNetworkModule::reloadServerTrust() {
    const QString name = KPNetworkConfigure::shareInstance()->securityCerName();
    KTServerTrust::setServerCertificateFiles(name, readServerCertificateFiles(name));
}
QStringList KPNetworkModule::certificateSearchPaths() {
    return searchPaths();
}

KTHttpClient* KPNetworkModule::sessionManager() {
    // Ended with the program (KTHttpClient): requests still running then finish as cancelled.
    if (!m_sessionManager)
        m_sessionManager = KTHttpClient::create(this);
    return m_sessionManager;
}

QStringList KPNetworkModule::runningRequestIDs() const {
    return m_reqeustDictionary.keys();
}

// An interceptor may answer yes, no or nothing. The first yes wins and the rest aren't asked; a no
// counts only if no later interceptor says yes. The answers nothing, no, yes let the request go;
// nothing, no stop it; with no interceptors it goes.
bool KPNetworkModule::needRequestInterceptor(KPNetworkRequest* request) const {
    bool send = true;
    for (const auto& interceptor : m_requestInterceptorObjectArray) {
        const std::optional<bool> answer = interceptor->needRequestWithRequest(request);
        if (!answer)
            continue;
        if (*answer)
            return true;
        send = false;
    }
    return send;
}

// The gate shared by the data, download and upload sends. On false urlRequest is untouched, no
// task exists and the caller returns a null id, so the completion block won't run.
bool KPNetworkModule::prepareSend(KPNetworkRequest* request, KPNetworkURLRequest* urlRequest) {
    KPNetworkConfigure* config = KPNetworkConfigure::shareInstance();
    // The null test has to come first, since the interceptors are handed the pointer.
    if (!request || !needRequestInterceptor(request)) {
        if (config->enableDebug())
            KTLog::info(kCategory, QStringLiteral("该请求已经取消"));
        return false;
    }
    // The full dumps hold addresses, headers and parameters: only with the switch on, redacted.
    if (config->enableDebug())
        KPNetworkLogger::logDebugInfoWithRequest(request);
    *urlRequest = request->generateRequest();
    return true;
}

QString KPNetworkModule::sendRequest(KPNetworkRequest* request, CompletionBlock complete) {
    KPNetworkURLRequest urlRequest;
    if (!prepareSend(request, &urlRequest))
        return QString();
    auto task = std::make_shared<KPNetworkTask>();
    task->kind = KPNetworkTask::KindData;
    task->request = urlRequest;
    task->complete = std::move(complete);
    return startTask(task);
}

// The request may live on the stack: the task keeps the generated KPNetworkURLRequest, not this
// object, so it can go once sendRequest returns.
QString KPNetworkModule::sendRequestWithConfigBlock(const ConfigBlock& configBlock,
                                                    CompletionBlock complete) {
    KPNetworkRequest request;
    if (configBlock)
        configBlock(&request);
    return sendRequest(&request, std::move(complete));
}

QString KPNetworkModule::sendRequest(KPNetworkRequest* request, DestinationBlock destination,
                                     ProgressBlock progress, CompletionBlock complete) {
    KPNetworkURLRequest urlRequest;
    if (!prepareSend(request, &urlRequest))
        return QString();
    auto task = std::make_shared<KPNetworkTask>();
    task->kind = KPNetworkTask::KindDownload;
    task->request = urlRequest;
    task->destination = std::move(destination);
    task->progress = std::move(progress);
    task->complete = std::move(complete);
    return startTask(task);
}

QString KPNetworkModule::sendRequestWithConfigBlock(const ConfigBlock& configBlock,
                                                    DestinationBlock destination, ProgressBlock progress,
                                                    CompletionBlock complete) {
    KPNetworkRequest request;
    if (configBlock)
        configBlock(&request);
    return sendRequest(&request, std::move(destination), std::move(progress), std::move(complete));
}

QString KPNetworkModule::sendRequest(KPNetworkRequest* request, const QByteArray& fromData,
                                     ProgressBlock progress, CompletionBlock complete) {
    KPNetworkURLRequest urlRequest;
    if (!prepareSend(request, &urlRequest))
        return QString();
    // fromData takes the place of the body generateRequest made, so a Content-Length set for that
    // body would no longer fit and is dropped.
    urlRequest.setHttpBody(fromData);
    urlRequest.removeHeader(QStringLiteral("Content-Length"));
    auto task = std::make_shared<KPNetworkTask>();
    task->kind = KPNetworkTask::KindUpload;
    task->request = urlRequest;
    task->payload = fromData;
    task->progress = std::move(progress);
    task->complete = std::move(complete);
    return startTask(task);
}

QString KPNetworkModule::sendRequestWithConfigBlock(const ConfigBlock& configBlock,
                                                    const QByteArray& fromData, ProgressBlock progress,
                                                    CompletionBlock complete) {
    KPNetworkRequest request;
    if (configBlock)
        configBlock(&request);
    return sendRequest(&request, fromData, std::move(progress), std::move(complete));
}

// Doesn't go through prepareSend: the interceptors aren't asked, the request dump isn't written
// and generateRequest isn't called. Only the two URL parts and the headers are taken from the
// request, and the method is POST whatever the request says.
QString KPNetworkModule::requestMultipartData(KPNetworkRequest* request, const QByteArray& data,
                                              ProgressBlock progress, CompletionBlock complete,
                                              const QString& fileName, const QString& mimeType) {
    if (!request)
        return QString();
    KPNetworkURLRequest urlRequest;
    urlRequest.setHttpMethod(QStringLiteral("POST"));
    // Joined as they stand, with no slash added, so the two parts must fit together.
    urlRequest.setUrlText(request->baseURL() + request->requestURL());
    const KPHeaderDictionary headers = request->requestHeader();
    for (auto it = headers.begin(); it != headers.end(); ++it)
        urlRequest.setValue(it.key(), it.value());
    auto task = std::make_shared<KPNetworkTask>();
    task->kind = KPNetworkTask::KindMultipart;
    task->request = urlRequest;
    task->payload = data;
    task->partFileName = fileName;
    task->partContentType = mimeType;
    task->progress = std::move(progress);
    task->complete = std::move(complete);
    return startTask(task);
}

// The returned id is valid for cancelling whether the task went out or is waiting, because both
// kinds are in the table. Completions are delivered through the event loop, so the caller has the
// id before its block runs.
QString KPNetworkModule::startTask(std::shared_ptr<KPNetworkTask> task) {
    sessionManager();
    task->identifier = m_nextTaskIdentifier++;
    task->hostKey = KPNetworkTask::hostKeyFor(task->request.url());
    const QString id = task->requestId();
    m_reqeustDictionary.insert(id, task);
    // value() gives 0 for a host not in the table. Waiting tasks are appended and releaseSlot
    // takes from the front, so they go out in order of arrival.
    if (m_activePerHost.value(task->hostKey) < MaximumConnectionsPerHost)
        launch(task);
    else
        m_waitingPerHost[task->hostKey].append(task);
    return id;
}

// Takes a slot of the host; started records this, so that releaseSlot gives back exactly one. Call
// it only when the host is below its limit, as startTask and releaseSlot check.
void KPNetworkModule::launch(const std::shared_ptr<KPNetworkTask>& task) {
    task->started = true;
    m_activePerHost[task->hostKey] += 1;
    KTHttpRequest request = task->request.toHttpRequest();
    switch (task->kind) {
    case KPNetworkTask::KindMultipart:
        request.setFilePart(task->partFileName, task->partContentType, task->payload);
        break;
    case KPNetworkTask::KindDownload:
        task->downloadFile = std::make_unique<KTDownloadWriter>();
        // Without a usable file the writer is dropped and the transfer runs on; replyFinished sees
        // the null pointer and reports that the file couldn't be created.
        if (!task->downloadFile->isGood())
            task->downloadFile.reset();
        break;
    default:
        break;
    }
    KTHttpReply* reply = sessionManager()->send(request);
    task->reply = reply;
    // The progress and data handlers hold the task weakly, so they don't prolong its life; the
    // finished connection below is the one that does.
    std::weak_ptr<KPNetworkTask> weak = task;
    if (task->kind == KPNetworkTask::KindDownload) {
        // The body goes to the file as it arrives, so a large download isn't collected in memory.
        // replyFinished writes whatever is left at the end.
        connect(reply, &KTHttpReply::readyRead, this, [weak, reply] {
            if (auto t = weak.lock(); t && t->downloadFile)
                t->downloadFile->writeFrom(reply);
        });
        connect(reply, &KTHttpReply::downloadProgress, this, [weak](qint64 done, qint64 total) {
            if (auto t = weak.lock(); t && t->progress)
                t->progress(done, total);
        });
    } else if (task->kind == KPNetworkTask::KindUpload || task->kind == KPNetworkTask::KindMultipart) {
        // The ended test keeps late progress from reaching the caller once its completion is under
        // way.
        connect(reply, &KTHttpReply::uploadProgress, this, [weak](qint64 done, qint64 total) {
            if (auto t = weak.lock(); t && t->progress && !t->ended)
                t->progress(done, total);
        });
    }
    // Queued, so that a completion never runs inside the caller's cancel. The connection keeps
    // the task alive until its end has been delivered, even when the table has let go of it.
    connect(
        reply, &KTHttpReply::finished, this, [this, task] { replyFinished(task); }, Qt::QueuedConnection);
    // The time-out counts time without progress, as on the phone: a long download that keeps
    // receiving is not cut off, a stalled one is. Multipart uploads too, with the default time-out
    // (their request's own setting is not used), so a stalled picture upload ends as a failure.
    armTimeout(task);
    connect(reply, &KTHttpReply::downloadProgress, this, [this, weak] {
        if (auto t = weak.lock())
            armTimeout(t);
    });
    connect(reply, &KTHttpReply::uploadProgress, this, [this, weak] {
        if (auto t = weak.lock())
            armTimeout(t);
    });
}

// Restarts the countdown: launch calls it once, then every progress signal does. The old timer
// must be cancelled first, or it would fire in the middle of a transfer that is still moving.
void KPNetworkModule::armTimeout(const std::shared_ptr<KPNetworkTask>& task) {
    task->timeout.cancel();
    // Seconds to milliseconds, cut to a whole number: 1.5 gives 1500. Zero or less sets no
    // time-out, and an ended task gets no new timer.
    const qint64 timeoutMs = qint64(task->request.timeoutInterval() * 1000.0);
    if (timeoutMs <= 0 || task->ended)
        return;
    std::weak_ptr<KPNetworkTask> weak = task;
    task->timeout = KTScheduler::shared().after(
        timeoutMs,
        [weak] {
            // The timer may outlive the task or fire after its end, so all of this is checked
            // again when it runs.
            auto t = weak.lock();
            if (!t || t->ended || !t->reply)
                return;
            // Set before the abort because clientError tells a time-out from other ends by this
            // flag alone. The abort leads to replyFinished through the reply's finished signal.
            t->timedOut = true;
            t->reply->abort();
        },
        this);
}

// Gives the host's slot back and starts waiting tasks. A task cancelled in the queue never held a
// slot and returns at once; lowering the count for it would let too many connections through.
void KPNetworkModule::releaseSlot(const std::shared_ptr<KPNetworkTask>& task) {
    if (!task->started)
        return;
    task->started = false;
    const int active = m_activePerHost.value(task->hostKey) - 1;
    // Hosts with nothing running are removed, so the table doesn't grow with every host ever used.
    if (active <= 0)
        m_activePerHost.remove(task->hostKey);
    else
        m_activePerHost[task->hostKey] = active;
    auto waiting = m_waitingPerHost.find(task->hostKey);
    // With the limit full and two tasks waiting, one end lowers the count by one, launch raises it
    // again and the loop stops with one still waiting.
    while (waiting != m_waitingPerHost.end() && !waiting->isEmpty() &&
           m_activePerHost.value(task->hostKey) < MaximumConnectionsPerHost) {
        const std::shared_ptr<KPNetworkTask> next = waiting->takeFirst();
        launch(next);
        // Looked up again because an iterator kept across launch would dangle if the queues
        // changed meanwhile.
        waiting = m_waitingPerHost.find(task->hostKey);
    }
    if (waiting != m_waitingPerHost.end() && waiting->isEmpty())
        m_waitingPerHost.erase(waiting);
}

// Every task ends here once, through the reply's finished signal or, if it was cancelled while
// waiting, through the queued call in cancelRequestWithRequestID. The order matters: read the
// reply, let go of it, clean the tables, then call the caller.
void KPNetworkModule::replyFinished(const std::shared_ptr<KPNetworkTask>& task) {
    if (task->ended)
        return;
    // Set first, so that a second delivery returns above and armTimeout starts no further timer.
    task->ended = true;
    task->timeout.cancel();
    KTHttpReply* reply = task->reply;
    const int httpStatus = reply ? reply->httpStatus() : 0;
    // An aborted reply (cancelled or timed out) is closed: it has nothing left to read, and
    // reading it only makes Qt complain.
    const bool readable = reply && !task->cancelled && !task->timedOut && reply->isOpen();
    QByteArray body;
    // A download has its rest written to the file and leaves body empty; the other kinds read
    // everything at once.
    if (readable && task->kind != KPNetworkTask::KindDownload)
        body = reply->readAll();
    else if (readable && task->downloadFile)
        task->downloadFile->writeFrom(reply);
    const KPNetworkError reported = clientError(*task, reply, httpStatus, body);
    // A redirect that was not followed is no answer to the request: nothing of it reaches the
    // session.
    const QString token =
        reply && reply->error() == KTHttpReply::ErrorRedirectRefused ? QString() : tokenOf(reply);
    // Read before the reply is given up. After a followed redirect it can differ from the address
    // asked for, and it is the one named in the transfer results.
    const QUrl replyUrl = reply ? reply->url() : task->request.url();
    if (reply)
        reply->deleteLater();
    task->reply = nullptr;

    // Finds nothing for a cancelled task, which left the table when it was cancelled. This and
    // releaseSlot come before the completion, so a block that sends again or asks for
    // runningRequestIDs no longer meets this task.
    m_reqeustDictionary.remove(task->requestId());
    releaseSlot(task);

    switch (task->kind) {
    case KPNetworkTask::KindData: {
        if (!body.isEmpty() && KPNetworkConfigure::shareInstance()->enableDebug()) {
            const QJsonDocument doc = QJsonDocument::fromJson(body);
            const QString parsed = doc.isNull() ? QStringLiteral("(null)")
                                                : QString::fromUtf8(doc.toJson(QJsonDocument::Compact));
            KTLog::debug(kCategory, QStringLiteral("@=======%1=====").arg(parsed));
        }
        // The body is passed on even with an error, so the caller can still read what a server
        // sent along with a 404.
        const KPNetworkError error = rewriteError(reported, httpStatus);
        requestFinishedWithBlock(task->complete, task->identifier, task->request, httpStatus, body, error,
                                 token);
        break;
    }
    case KPNetworkTask::KindDownload: {
        KPNetworkError error = rewriteError(reported, httpStatus);
        // A file that could not take the body (its write failed, and the transfer was cut off
        // there) is a failure of its own, whatever became of the transfer.
        const bool created = task->downloadFile != nullptr;
        // The file is closed on every path, before it is removed or renamed below. close() also
        // tells whether the whole body was stored.
        const bool written = created && task->downloadFile->close();
        // A write failure replaces the transfer's error, but not a cancel or time-out, where the
        // file is incomplete by nature. A file that couldn't be created counts only if the
        // transfer itself went well, so a 404 stays a 404.
        if ((created && !written && !task->cancelled && !task->timedOut) || (!created && !error.isValid())) {
            error = KPNetworkError(connectionFailedText(), httpStatus,
                                   {{QString::fromLatin1(KPNetworkError::DescriptionKey),
                                     task->downloadFile ? QStringLiteral("The file could not be written.")
                                                        : QStringLiteral("The file could not be created.")}});
        }
        QByteArray result;
        // A partial file is removed, and the caller gets a small JSON body made by failureBody in
        // place of a location.
        if (error.isValid()) {
            if (task->downloadFile)
                task->downloadFile->remove();
            result = failureBody(error);
        } else {
            // downloadFile can't be null here: a missing file without another error was made an
            // error above.
            task->downloadFile->keep();
            QUrl location = QUrl::fromLocalFile(task->downloadFile->fileName());
            if (task->destination) {
                // The destination block sees the present location and may answer with another. If
                // the answer isn't a local file, is the same place or the rename fails, the file
                // stays where it is and filePath names that place.
                const QUrl target = task->destination(location, httpStatus);
                if (target.isLocalFile() && target != location &&
                    task->downloadFile->rename(target.toLocalFile()))
                    location = target;
            }
            QJsonObject data{{QStringLiteral("downloadURL"), replyUrl.toString()},
                             {QStringLiteral("filePath"), location.toString()}};
            // The code is a fixed 200, also when the server answered 206; the real status travels
            // separately in httpStatus. Anyone comparing the message must allow for its no-break
            // space.
            QJsonObject obj{{QStringLiteral("code"), 200},
                            {QStringLiteral("data"), data},
                            {QStringLiteral("message"), transferMessage("Download", "Success")}};
            result = QJsonDocument(obj).toJson(QJsonDocument::Indented);
        }
        requestFinishedWithBlock(task->complete, task->identifier, task->request, httpStatus, result, error,
                                 token, !error.isValid());
        break;
    }
    case KPNetworkTask::KindUpload: {
        const KPNetworkError error = rewriteUploadError(reported, httpStatus);
        QByteArray result;
        if (error.isValid()) {
            result = failureBody(error);
        } else {
            // The server's own answer isn't passed on: a successful upload reports this JSON, with
            // the final address as uploadURL.
            QJsonObject obj{
                {QStringLiteral("code"), 200},
                {QStringLiteral("data"), QJsonObject{{QStringLiteral("uploadURL"), replyUrl.toString()}}},
                {QStringLiteral("message"), transferMessage("Upload", "Success")}};
            result = QJsonDocument(obj).toJson(QJsonDocument::Indented);
        }
        requestFinishedWithBlock(task->complete, task->identifier, task->request, httpStatus, result, error,
                                 token, !error.isValid());
        break;
    }
    case KPNetworkTask::KindMultipart: {
        // Errors go out as clientError made them, without the rewriting of the other kinds, and
        // neither body nor token goes with them. On success the server's body is passed on
        // unchanged.
        if (reported.isValid())
            requestFinishedWithBlock(task->complete, task->identifier, task->request, httpStatus,
                                     QByteArray(), reported, QString());
        else
            requestFinishedWithBlock(task->complete, task->identifier, task->request, httpStatus, body,
                                     reported, token);
        break;
    }
    }
    // The finished connection holds the task until the reply is really deleted. Clearing the
    // blocks now releases what they captured, such as a chain or group, without waiting for that.
    task->complete = nullptr;
    task->progress = nullptr;
    task->destination = nullptr;
}

// The last step for every task kind: dump, interceptor, then the caller's block. moduleBody is
// true when data is JSON written by this module, not the server's answer; only the success form of
// the response takes it.
void KPNetworkModule::requestFinishedWithBlock(const CompletionBlock& complete, quint64 taskIdentifier,
                                               const KPNetworkURLRequest& request, int httpStatus,
                                               const QByteArray& data, const KPNetworkError& error,
                                               const QString& token, bool moduleBody) {
    if (KPNetworkConfigure::shareInstance()->enableDebug())
        KPNetworkLogger::logDebugInfoWithTask(request, httpStatus, &data, error.isValid() ? &error : nullptr);
    const KPNetworkResponse response =
        error.isValid() ? KPNetworkResponse(taskIdentifier, request, data, error, token)
                        : KPNetworkResponse(taskIdentifier, request, data, 0, token, moduleBody);
    // Only the first registered interceptor sees the response, and it does so before the caller.
    if (!m_responseInterceptorObjectArray.empty())
        m_responseInterceptorObjectArray.front()->validatorResponse(response);
    if (complete)
        complete(response);
}

// The completion block still runs, later, with a cancellation error. An unknown or already
// finished id is ignored.
void KPNetworkModule::cancelRequestWithRequestID(const QString& requestID) {
    const auto it = m_reqeustDictionary.find(requestID);
    if (requestID.isEmpty() || it == m_reqeustDictionary.end())
        return;
    // A copy, not a reference: erasing the entry below could otherwise destroy the task.
    const std::shared_ptr<KPNetworkTask> task = it.value();
    m_reqeustDictionary.erase(it);
    // Set before the abort. It also decides the case where the reply has finished but its queued
    // replyFinished hasn't run yet: the outcome is then a cancellation, and the body isn't read.
    task->cancelled = true;
    if (task->reply) {
        task->reply->abort();
        return;
    }
    // Still waiting for a connection: it never went out, but its caller hears of it all the same.
    if (auto waiting = m_waitingPerHost.find(task->hostKey); waiting != m_waitingPerHost.end())
        waiting->removeAll(task);
    QMetaObject::invokeMethod(
        this, [this, task] { replyFinished(task); }, Qt::QueuedConnection);
}

void KPNetworkModule::cancelRequestWithRequestIDList(const QStringList& requestIDList) {
    for (const QString& id : requestIDList)
        cancelRequestWithRequestID(id);
}

// Sends the chain's requests one after another and returns an id for the whole chain. If the
// config block adds no request, nothing is sent and the complete block isn't called.
QString KPNetworkModule::sendChainRequest(const ChainConfigBlock& configBlock, ChainCompleteBlock complete) {
    auto chain = std::make_shared<KPNetworkChainRequest>();
    if (configBlock)
        configBlock(*chain);
    if (!chain->runningRequest())
        return QStringLiteral("");
    if (complete)
        chain->setCompleteBlock(std::move(complete));
    // Id128 is the form without braces and hyphens: 32 hexadecimal digits, here in capitals.
    const QString uuid = QUuid::createUuid().toString(QUuid::Id128).toUpper();
    sendChainStep(chain, uuid);
    return uuid;
}

void KPNetworkModule::sendChainStep(const std::shared_ptr<KPNetworkChainRequest>& chain,
                                    const QString& uuid) {
    // Held by a shared pointer that the completion captures too, so the request lives until
    // onFinishedOneRequest has been given its address.
    const std::shared_ptr<KPNetworkRequest> request = chain->runningRequestHandle();
    if (!request)
        return;
    const QString id =
        sendRequest(request.get(), [this, chain, uuid, request](const KPNetworkResponse& response) {
            // onFinishedOneRequest must come first: it tells whether the chain has ended, and the
            // next step is whatever runningRequest gives afterwards.
            const bool ended = chain->onFinishedOneRequest(request.get(), response);
            if (!ended && chain->runningRequest())
                sendChainStep(chain, uuid);
        });
    // The chain's id points to the step now in flight, and each step overwrites the one before.
    // Completions are queued, so this step's can't have run before its id is stored here. A step
    // refused by the interceptors has no id, and the entry goes.
    if (id.isNull())
        m_chainRequestDictionary.remove(uuid);
    else
        m_chainRequestDictionary.insert(uuid, id);
}

// Cancels the step in flight; its completion then reports the cancellation to the chain like any
// other result.
void KPNetworkModule::cancelChainRequest(const QString& chainID) {
    const auto it = m_chainRequestDictionary.constFind(chainID);
    if (it != m_chainRequestDictionary.constEnd())
        cancelRequestWithRequestID(it.value());
}

// Sends all members at once, each with its own completion into the same group. The completions
// share ownership of the group, so it lives until the last of them is gone.
QString KPNetworkModule::sendGroupRequest(const GroupConfigBlock& configBlock, GroupCompleteBlock complete) {
    auto group = std::make_shared<KPNetworkGroupRequest>();
    if (configBlock)
        configBlock(*group);
    const auto members = group->requestArray();
    if (members.isEmpty())
        return QString();
    if (complete)
        group->setCompleteBlock(std::move(complete));
    // Cleared before the first send, so that results from an earlier use don't count towards this
    // one.
    group->resetResponses();
    QStringList ids;
    QList<std::shared_ptr<KPNetworkRequest>> refused;
    for (const auto& member : members) {
        const QString id = sendRequest(member.get(), [group, member](const KPNetworkResponse& response) {
            if (group->onFinishedOneRequest(member.get(), &response))
                KTLog::debug(kCategory, QStringLiteral("finish"));
        });
        if (id.isNull())
            refused.append(member);
        else
            ids.append(id);
    }
    // A member the interceptors refused will never finish: it counts as a failed one, so the
    // group still ends (later, like every completion).
    if (!refused.isEmpty()) {
        // Queued so that the group can't end before its id has been returned, even when every
        // member was refused. The null response marks a member that was never sent.
        QMetaObject::invokeMethod(
            this,
            [group, refused] {
                for (const auto& member : refused) {
                    if (group->onFinishedOneRequest(member.get(), nullptr))
                        KTLog::debug(kCategory, QStringLiteral("finish"));
                }
            },
            Qt::QueuedConnection);
    }
    const QString uuid = QUuid::createUuid().toString(QUuid::Id128).toUpper();
    // Holds only the members that went out; refused ones have no id to cancel.
    m_groupRequestDictionary.insert(uuid, ids);
    return uuid;
}

void KPNetworkModule::cancelGroupRequest(const QString& groupID) {
    const auto it = m_groupRequestDictionary.constFind(groupID);
    if (it == m_groupRequestDictionary.constEnd())
        return;
    // The list is copied, so the loop doesn't depend on the table staying unchanged. Members that
    // have already finished are no longer known and are passed over.
    const QStringList ids = it.value();
    for (const QString& id : ids)
        cancelRequestWithRequestID(id);
}
