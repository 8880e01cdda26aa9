/*
 * Runs an HTTPS server on a thread of the test process and lets the test script its answers.
 * start() works in a fixed order: certificate files, server, routes, port, then the thread that
 * listens. Requests then arrive on the server's own threads, where each is recorded and passed to
 * the handler. The handler and the recorded calls are shared with the test thread, so one mutex
 * guards both. The destructor stops the server and waits for its thread before that shared state
 * goes away.
 */
#include "ShellScriptedServer.h"

#include "session/KOServerEnvironment.h"

#include <KTPropertyList.h>
#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {

// Returns true only when both PEM files were written: a failed certificate write leaves ok false,
// and the key is then not written either.
bool writeSelfSigned(const QString& certPath, const QString& keyPath) {
    EVP_PKEY* key = EVP_RSA_gen(2048);
    X509* cert = X509_new();
    // The version field counts from zero, so 2 means X.509 v3, the version that allows the
    // extensions added below.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 2);
    // Validity starts a minute in the past, so the certificate already counts as valid at the
    // first handshake, and ends a day from now.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* san =
        X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    X509_add_ext(cert, san, -1);
    X509_EXTENSION_free(san);
    // Marked as a CA so that the certificate can serve as its own trust anchor.
    X509_EXTENSION* basic = X509V3_EXT_conf_nid(nullptr, &ctx, NID_basic_constraints, "critical,CA:TRUE");
    X509_add_ext(cert, basic, -1);
    X509_EXTENSION_free(basic);
    // The signature covers all the fields set above, so signing has to come last.
    X509_sign(cert, key, EVP_sha256());
    bool ok = false;
    if (FILE* f = fopen(certPath.toLocal8Bit().constData(), "wb")) {
        ok = PEM_write_X509(f, cert) == 1;
        fclose(f);
    }
    if (FILE* f = fopen(keyPath.toLocal8Bit().constData(), "wb")) {
        ok = ok && PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
        fclose(f);
    }
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

} // namespace

struct ShellScriptedServer::Private {
    QTemporaryDir folder;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    // Set once listening has returned, so the destructor can tell a thread that has ended from one
    // that has not started listening yet.
    std::atomic<bool> listenEnded{false};
    int port = 0;
    // Guards handler and calls; mutable because the const readers lock it too.
    mutable std::mutex lock;
    Handler handler;
    QList<Call> calls;
};

ShellScriptedServer::ShellScriptedServer() : d(std::make_unique<Private>()) {}

ShellScriptedServer::~ShellScriptedServer() {
    if (d->server) {
        // stop() only reaches a server that is already listening: one asked to stop before its
        // thread got going would listen for ever and the join below would never return. No cap
        // on the wait: a loaded machine may start the thread late, and it either listens or ends.
        while (d->thread.joinable() && !d->server->is_running() && !d->listenEnded)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        d->server->stop();
    }
    // The thread works on d, so it must end before d is destroyed; destroying a joinable
    // std::thread would also terminate the process.
    if (d->thread.joinable())
        d->thread.join();
}

// A server given as sameCertificateAs must have been started already, because its certificate and
// key files are read here.
bool ShellScriptedServer::start(const ShellScriptedServer* sameCertificateAs) {
    const QString cert = sameCertificateAs ? sameCertificateAs->certificatePath() : certificatePath();
    const QString key = sameCertificateAs ? sameCertificateAs->keyPath() : keyPath();
    if (!sameCertificateAs && !writeSelfSigned(cert, key))
        return false;
    d->server =
        std::make_unique<httplib::SSLServer>(cert.toLocal8Bit().constData(), key.toLocal8Bit().constData());
    if (!d->server->is_valid())
        return false;
    // One request per connection: a kept-alive connection would hold the server's stop for its
    // whole idle time-out.
    d->server->set_keep_alive_max_count(1);
    auto serve = [this](const httplib::Request& request, httplib::Response& response) {
        Call call;
        call.method = QString::fromStdString(request.method);
        call.path = QString::fromStdString(request.path);
        // Tests compare paths without the prefix: "/app/user/info" is recorded as "/user/info".
        if (call.path.startsWith(QStringLiteral("/app")))
            call.path = call.path.mid(4);
        for (const auto& [k, v] : request.params)
            call.query.addQueryItem(QString::fromStdString(k), QString::fromStdString(v));
        call.rawBody = QByteArray::fromStdString(request.body);
        // A body that is not a JSON object gives an empty object here; rawBody still holds what
        // was sent.
        call.body = QJsonDocument::fromJson(call.rawBody).object();
        for (const auto& [k, v] : request.headers)
            call.headers.insert(QString::fromStdString(k).toLower(), QString::fromStdString(v));
        Handler handler;
        {
            // The lock covers only the recording and the copy of the handler. The handler runs
            // unlocked, so it may call calls() or setHandler() without a deadlock, and it finds
            // its own call already recorded.
            std::lock_guard<std::mutex> guard(d->lock);
            d->calls.append(call);
            handler = d->handler;
        }
        const Reply reply = handler ? handler(call) : envelope(0, QStringLiteral("ok"));
        response.status = reply.status;
        for (const auto& [name, value] : reply.headers)
            response.set_header(name.toStdString(), value.toStdString());
        response.set_content(reply.body.toStdString(), reply.contentType.toStdString());
    };
    for (const char* method : {"GET", "POST", "PUT", "DELETE"}) {
        const std::string m = method;
        if (m == "GET")
            d->server->Get(".*", serve);
        else if (m == "POST")
            d->server->Post(".*", serve);
        else if (m == "PUT")
            d->server->Put(".*", serve);
        else
            d->server->Delete(".*", serve);
    }
    // Binding happens before the thread starts, so the port is known, and baseUrl() usable, as
    // soon as start() returns true.
    d->port = d->server->bind_to_any_port("127.0.0.1");
    if (d->port <= 0)
        return false;
    d->thread = std::thread([this]() {
        d->server->listen_after_bind();
        d->listenEnded = true;
    });
    return true;
}

QString ShellScriptedServer::baseUrl() const {
    return QStringLiteral("https://127.0.0.1:%1/app").arg(d->port);
}

// Needs a started server, since the entry carries the port. Opening for writing replaces any list
// already in the file.
bool ShellScriptedServer::writeLocalEnvironment() const {
    const QVariantList local{QVariantMap{
        {"name", "Scripted"}, {"value", baseUrl()}, {"type", "local"}, {"certificate", certificatePath()}}};
    QFile file(KOServerEnvironment::localEnvironmentsFile());
    return file.open(QIODevice::WriteOnly) && file.write(KTPropertyList::toXml(local)) > 0;
}

QString ShellScriptedServer::certificatePath() const {
    return d->folder.filePath(QStringLiteral("scripted.cer"));
}

QString ShellScriptedServer::keyPath() const {
    return d->folder.filePath(QStringLiteral("scripted.key"));
}

void ShellScriptedServer::setHandler(Handler handler) {
    std::lock_guard<std::mutex> guard(d->lock);
    d->handler = std::move(handler);
}

// Returns a copy, so the caller can walk the list while further requests come in.
QList<ShellScriptedServer::Call> ShellScriptedServer::calls() const {
    std::lock_guard<std::mutex> guard(d->lock);
    return d->calls;
}

QList<ShellScriptedServer::Call> ShellScriptedServer::callsTo(const QString& path) const {
    QList<Call> result;
    for (const Call& call : calls())
        if (call.path == path)
            result.append(call);
    return result;
}

void ShellScriptedServer::clearCalls() {
    std::lock_guard<std::mutex> guard(d->lock);
    d->calls.clear();
}

// An undefined data leaves the key out, while a JSON null is sent as null: envelope(5, "x") gives
// {"code":5,"msg":"x"}. The HTTP status is 200 whatever the code, so a handler that wants another
// status builds its own Reply.
ShellScriptedServer::Reply ShellScriptedServer::envelope(int code, const QString& msg,
                                                         const QJsonValue& data) {
    QJsonObject object{{"code", code}, {"msg", msg}};
    if (!data.isUndefined())
        object.insert(QStringLiteral("data"), data);
    return Reply{200, QJsonDocument(object).toJson(QJsonDocument::Compact)};
}
