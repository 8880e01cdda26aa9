#pragma once

#include <KTHttpReply.h>

#include <QPointer>

class QNetworkReply;

// A KTHttpReply on a reply of Qt's network access manager. It owns that reply (deleting it
// deletes the reply) and is a child of the manager, so the manager's end takes both.
class KTQtHttpReply : public KTHttpReply {
    Q_OBJECT
public:
    KTQtHttpReply(QNetworkReply* reply, QObject* manager);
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
    QPointer<QNetworkReply> m_reply;
};
