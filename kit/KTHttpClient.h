#pragma once

#include <QObject>

#include "KTHttpReply.h"
#include "KTHttpRequest.h"

// The app's HTTP(S) client. Every client sends under the app's one TLS trust (KTServerTrust),
// follows only redirects that are no less safe, and ends with the program: at KTAppExit::run()
// its running replies finish as cancelled and its connections go (a later send starts afresh).
// Made by create(), which loads the HTTP backend the first time: the network library stays out
// of a process until it first does HTTP. Main thread only.
class KTHttpClient : public QObject {
    Q_OBJECT
public:
    // Never null: without a backend the client's replies fail (ErrorOther) on the next turn.
    static KTHttpClient* create(QObject* parent = nullptr);

    // Starts the request at once. The reply belongs to the client (it goes with the client) until
    // the caller deletes it.
    virtual KTHttpReply* send(const KTHttpRequest& request);

protected:
    explicit KTHttpClient(QObject* parent = nullptr) : QObject(parent) {}
};
