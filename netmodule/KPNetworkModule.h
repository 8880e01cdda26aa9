#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "KPNetworkChainRequest.h"
#include "KPNetworkGroupRequest.h"
#include "KPNetworkRequest.h"
#include "KPNetworkResponse.h"
#include "VNRequestInterceptorProtocol.h"
#include "VNResponseInterceptorProtocol.h"

class KTHttpClient;
class KPNetworkTask;

// The module's one sender. send* returns the request identifier at once (the decimal number
// of the task) and later, unless an interceptor refused the request, delivers exactly one
// KPNetworkResponse on the main thread. Send, cancel and register on the main thread.
class KPNetworkModule : public QObject {
    Q_OBJECT
public:
    using CompletionBlock = std::function<void(const KPNetworkResponse& response)>;
    using ConfigBlock = std::function<void(KPNetworkRequest* request)>;
    // Bytes done and expected (expected -1 while unknown).
    using ProgressBlock = std::function<void(qint64 completed, qint64 total)>;
    // Temporary file of a finished download and the reply's HTTP status; answers the file URL
    // where the file is to stay.
    using DestinationBlock = std::function<QUrl(const QUrl& temporaryLocation, int httpStatus)>;
    using ChainConfigBlock = std::function<void(KPNetworkChainRequest& chain)>;
    using GroupConfigBlock = std::function<void(KPNetworkGroupRequest& group)>;
    using ChainCompleteBlock = KPNetworkChainRequest::CompleteBlock;
    using GroupCompleteBlock = KPNetworkGroupRequest::CompleteBlock;

    // Connections the module keeps open to one host at a time; more requests wait their turn.
    static constexpr int MaximumConnectionsPerHost = 4;

    static KPNetworkModule* shareModule();

    // Plain requests. A null identifier means an interceptor refused the request.
    QString sendRequest(KPNetworkRequest* request, CompletionBlock complete);
    QString sendRequestWithConfigBlock(const ConfigBlock& configBlock, CompletionBlock complete);

    // Downloads to a file.
    QString sendRequest(KPNetworkRequest* request, DestinationBlock destination, ProgressBlock progress,
                        CompletionBlock complete);
    QString sendRequestWithConfigBlock(const ConfigBlock& configBlock, DestinationBlock destination,
                                       ProgressBlock progress, CompletionBlock complete);

    // Uploads of bytes as the request body.
    QString sendRequest(KPNetworkRequest* request, const QByteArray& fromData, ProgressBlock progress,
                        CompletionBlock complete);
    QString sendRequestWithConfigBlock(const ConfigBlock& configBlock, const QByteArray& fromData,
                                       ProgressBlock progress, CompletionBlock complete);

    // A multipart POST of one image to baseURL + requestURL (part "file", labelled with the given
    // file name and type), carrying only the request's own headers. Not subject to the
    // interceptors.
    QString requestMultipartData(KPNetworkRequest* request, const QByteArray& data, ProgressBlock progress,
                                 CompletionBlock complete,
                                 const QString& fileName = QStringLiteral("image.png"),
                                 const QString& mimeType = QStringLiteral("image/png"));

    // The cancelled request still completes, once, as a failure.
    void cancelRequestWithRequestID(const QString& requestID);
    void cancelRequestWithRequestIDList(const QStringList& requestIDList);

    // Chains: the empty text when the configuration set no first request.
    QString sendChainRequest(const ChainConfigBlock& configBlock, ChainCompleteBlock complete);
    void cancelChainRequest(const QString& chainID);
    // Groups: a null text for a group without members.
    QString sendGroupRequest(const GroupConfigBlock& configBlock, GroupCompleteBlock complete);
    void cancelGroupRequest(const QString& groupID);

    // Interceptors are registered by class; the module owns one instance of each. A class that
    // is not an interceptor of that kind is ignored.
    template <class T> static void registerRequestInterceptor() {
        if constexpr (std::is_base_of_v<VNRequestInterceptorProtocol, T>) {
            unregisterRequestInterceptor<T>();
            shareModule()->m_requestInterceptorObjectArray.push_back(std::make_unique<T>());
        }
    }
    template <class T> static void unregisterRequestInterceptor() {
        removeFirst(shareModule()->m_requestInterceptorObjectArray,
                    [](VNRequestInterceptorProtocol* p) { return dynamic_cast<T*>(p) != nullptr; });
    }
    template <class T> static void registerResponseInterceptor() {
        if constexpr (std::is_base_of_v<VNResponseInterceptorProtocol, T>) {
            unregisterResponseInterceptor<T>();
            shareModule()->m_responseInterceptorObjectArray.push_back(std::make_unique<T>());
        }
    }
    template <class T> static void unregisterResponseInterceptor() {
        removeFirst(shareModule()->m_responseInterceptorObjectArray,
                    [](VNResponseInterceptorProtocol* p) { return dynamic_cast<T*>(p) != nullptr; });
    }

    // The interceptor vote: refused only when at least one interceptor answers and all say no.
    bool needRequestInterceptor(KPNetworkRequest* request) const;

    // Identifiers of requests still running (or waiting for a connection).
    QStringList runningRequestIDs() const;
    int requestInterceptorCount() const { return int(m_requestInterceptorObjectArray.size()); }
    int responseInterceptorCount() const { return int(m_responseInterceptorObjectArray.size()); }

    // Where the server certificate named by the shared settings is looked for, in order
    // (default: the embedded ":/certificates" folder, then ":/"). Takes effect at once.
    static void setCertificateSearchPaths(const QStringList& folders);
    static QStringList certificateSearchPaths();
    // Reads the server certificate the shared settings name and makes it the trust of every
    // HTTPS client of the app (KTServerTrust). Runs whenever the certificate's name or the
    // search folders change; call it again after replacing a certificate file.
    static void reloadServerTrust();

    // The finishing step every kind of task shares: builds the record (token, envelope,
    // unified callback, re-login check), hands it to the first response interceptor and then to
    // the completion.
    void requestFinishedWithBlock(const CompletionBlock& complete, quint64 taskIdentifier,
                                  const KPNetworkURLRequest& request, int httpStatus, const QByteArray& data,
                                  const KPNetworkError& error, const QString& token, bool moduleBody = false);

private:
    KPNetworkModule();
    ~KPNetworkModule() override;

    template <class P, class Pred> static void removeFirst(std::vector<std::unique_ptr<P>>& list, Pred pred) {
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (pred(it->get())) {
                list.erase(it);
                return;
            }
        }
    }

    friend class KPNetworkTask;
    // The module's HTTP client, a child of the module (its connections, and the network library,
    // come with the first request).
    KTHttpClient* sessionManager();
    QString startTask(std::shared_ptr<KPNetworkTask> task);
    void launch(const std::shared_ptr<KPNetworkTask>& task);
    void armTimeout(const std::shared_ptr<KPNetworkTask>& task);
    void releaseSlot(const std::shared_ptr<KPNetworkTask>& task);
    void replyFinished(const std::shared_ptr<KPNetworkTask>& task);
    void sendChainStep(const std::shared_ptr<KPNetworkChainRequest>& chain, const QString& uuid);
    // False when an interceptor declined the request (nothing is sent); otherwise fills urlRequest.
    bool prepareSend(KPNetworkRequest* request, KPNetworkURLRequest* urlRequest);

    QHash<QString, std::shared_ptr<KPNetworkTask>> m_reqeustDictionary;
    QPointer<KTHttpClient> m_sessionManager;
    std::vector<std::unique_ptr<VNRequestInterceptorProtocol>> m_requestInterceptorObjectArray;
    std::vector<std::unique_ptr<VNResponseInterceptorProtocol>> m_responseInterceptorObjectArray;
    QHash<QString, QString> m_chainRequestDictionary;
    QHash<QString, QStringList> m_groupRequestDictionary;
    quint64 m_nextTaskIdentifier = 1;
    // Per host: tasks holding a connection, and tasks waiting for one, in order.
    QHash<QString, int> m_activePerHost;
    QHash<QString, QList<std::shared_ptr<KPNetworkTask>>> m_waitingPerHost;
};
