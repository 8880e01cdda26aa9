#pragma once

#include <KTHttpClient.h>

#include <QPointer>

class QNetworkAccessManager;

// A KTHttpClient on Qt's network access manager, made when the client first sends and again
// after the program's end took it.
class KTQtHttpClient : public KTHttpClient {
    Q_OBJECT
public:
    explicit KTQtHttpClient(QObject* parent = nullptr);

    KTHttpReply* send(const KTHttpRequest& request) override;

private:
    QNetworkAccessManager* manager();

    QPointer<QNetworkAccessManager> m_manager;
};
