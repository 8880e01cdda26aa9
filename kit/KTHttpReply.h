#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

// The answer to one KTHttpClient::send: signals while it runs, then finished exactly once (also
// when aborted: then as ErrorCancelled). Delete it with deleteLater() once finished; the client
// keeps it until then. This base class is the reply of a request that could not be sent at all
// (no HTTP backend): it finishes on the next turn of the event loop with ErrorOther.
class KTHttpReply : public QObject {
    Q_OBJECT
public:
    // How a transfer failed, whatever the network library calls it.
    enum Error : int {
        ErrorNone = 0,
        ErrorCancelled,
        ErrorTimedOut,
        ErrorHostNotFound,
        ErrorConnectionRefused,
        ErrorConnectionClosed,
        ErrorTlsHandshakeFailed,
        ErrorNotConnected,
        ErrorUnsupportedProtocol,
        // A redirect the request's policy does not follow; redirectTarget() says where to.
        ErrorRedirectRefused,
        ErrorOther
    };

    explicit KTHttpReply(const QUrl& url, QObject* parent = nullptr);

    virtual void abort();
    // What has arrived and not been read yet.
    virtual QByteArray readAll();
    // False once aborted: nothing is left to read.
    virtual bool isOpen() const;
    // The HTTP status; 0 when no HTTP answer came.
    virtual int httpStatus() const;
    virtual Error error() const;
    virtual QString errorString() const;
    virtual bool hasRawHeader(const QByteArray& name) const;
    virtual QByteArray rawHeader(const QByteArray& name) const;
    // The Content-Type header's value; empty when there is none.
    virtual QString contentType() const;
    // The address answered from, after redirects.
    virtual QUrl url() const;
    // Where a redirect that was not followed pointed (ErrorRedirectRefused); empty otherwise.
    QUrl redirectTarget() const;

signals:
    void readyRead();
    void downloadProgress(qint64 received, qint64 total);
    void uploadProgress(qint64 sent, qint64 total);
    void finished();

private:
    friend class KTHttpClient;
    void finishUnsent();

    QUrl m_url;
    bool m_finished = false;
    bool m_aborted = false;
};
