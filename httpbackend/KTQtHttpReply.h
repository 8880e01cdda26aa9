#pragma once

#include <KTHttpReply.h>

#include <QPointer>

class QNetworkAccessManager;
class QNetworkReply;

// A KTHttpReply on a reply of Qt's network access manager. It owns that reply (deleting it
// deletes the reply) and is a child of the manager, so the manager's end takes both.
class KTQtHttpReply : public KTHttpReply {
    Q_OBJECT
public:
    // plainGet: a GET without a body, which may be sent again to where a redirect points.
    KTQtHttpReply(QNetworkReply* reply, QNetworkAccessManager* manager, bool plainGet);
    ~KTQtHttpReply() override;

    void abort() override;
    QByteArray readAll() override;
    bool isOpen() const override;
    int httpStatus() const override;
    Error error() const override;
    QString errorString() const override;
    bool hasRawHeader(const QByteArray& name) const override;
    QByteArray rawHeader(const QByteArray& name) const override;
    QString contentType() const override;
    QUrl url() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attach(QNetworkReply* reply);
    void redirected(const QUrl& target);
    void dropReply();

    QPointer<QNetworkReply> m_reply;
    QPointer<QNetworkAccessManager> m_manager;
    bool m_plainGet = false;
    bool m_redirectRefused = false;
    int m_redirects = 0;
};
