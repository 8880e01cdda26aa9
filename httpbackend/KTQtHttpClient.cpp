#include "KTQtHttpClient.h"

#include "KTQtHttpReply.h"
#include "KTQtServerTrust.h"

#include <KTAppExit.h>

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>

KTQtHttpClient::KTQtHttpClient(QObject* parent) : KTHttpClient(parent) {}

QNetworkAccessManager* KTQtHttpClient::manager() {
    if (m_manager)
        return m_manager;
    auto* manager = new QNetworkAccessManager(this);
    // Qt's default, stated so that it stays: never from HTTPS to HTTP.
    manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    m_manager = manager;
    // Ended with the program: its replies are aborted (each finishes as cancelled, so whoever
    // waits on one hears of its end) and it is deleted, which joins its HTTP thread.
    KTAppExit::add(manager, [manager] {
        QList<QPointer<QNetworkReply>> replies;
        for (QNetworkReply* reply : manager->findChildren<QNetworkReply*>())
            replies.append(reply);
        QPointer<QNetworkAccessManager> alive(manager);
        for (const QPointer<QNetworkReply>& reply : replies)
            if (reply)
                reply->abort();
        delete alive.data();
    });
    return manager;
}

KTHttpReply* KTQtHttpClient::send(const KTHttpRequest& request) {
    QNetworkRequest out(request.url());
    for (const auto& [name, value] : request.headers())
        out.setRawHeader(name, value);
    if (!request.isHttp2Allowed())
        out.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    if (request.isSameOriginRedirectsOnly())
        out.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    else if (KTQtServerTrust::isExtended(out.url()))
        // Qt would carry the environment's trust along a redirect to another host: each redirect
        // is looked at first (KTQtHttpReply).
        out.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    if (request.transferTimeout() > 0)
        out.setTransferTimeout(request.transferTimeout());
    QNetworkAccessManager* network = manager();
    KTQtServerTrust::prepare(network, out);
    QNetworkReply* reply = nullptr;
    if (request.hasFilePart()) {
        auto* multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart part;
        part.setHeader(
            QNetworkRequest::ContentDispositionHeader,
            QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(request.filePartName()));
        part.setHeader(QNetworkRequest::ContentTypeHeader, request.filePartType());
        part.setBody(request.filePartData());
        multiPart->append(part);
        reply = network->post(out, multiPart);
        multiPart->setParent(reply);
    } else if (!request.hasMethod()) {
        reply = network->get(out);
    } else if (request.hasBody()) {
        reply = network->sendCustomRequest(out, request.method(), request.body());
    } else {
        reply = network->sendCustomRequest(out, request.method());
    }
    return new KTQtHttpReply(reply, network, !request.hasMethod() && !request.hasFilePart());
}
