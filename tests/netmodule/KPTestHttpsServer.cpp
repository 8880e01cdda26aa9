/*
 * Runs an HTTPS server inside the test process and makes the self-signed certificates it presents.
 * start() registers the routes, binds a free port and leaves the listening to a thread of its own,
 * so handlers run on the library's worker threads while the test asks its questions from another.
 * Each route first stores a snapshot of the request, which lastRequest() copies out under m_mutex.
 * Requests to /held wait on one condition variable under m_gateMutex until their gate is opened,
 * the round of gates ends or the server stops. stop() has to wake those waiters before it joins
 * the thread; the destructor calls it too.
 */
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <httplib.h>

#include "KPTestHttpsServer.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <chrono>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

// Makes a fresh P-256 key and a certificate signed with that same key, then writes the certificate
// as PEM and as DER (.cer) and the key as PEM. start() loads the two PEM files.
KPTestCertificate KPTestCertificate::generate(const QString& folder, const QString& baseName,
                                              const QString& subjectAltName) {
    KPTestCertificate result;
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    // The version field counts from zero: 2 stands for X.509 version 3, the one that allows
    // extensions.
    X509_set_version(cert, 2);
    // The mask keeps the clock's low 31 bits, so the serial is never negative and fits a 32-bit
    // long.
    ASN1_INTEGER_set(X509_get_serialNumber(cert),
                     long(std::chrono::steady_clock::now().time_since_epoch().count() & 0x7fffffff));
    // Valid from an hour ago until a day ahead, so it can be used at once even where clocks differ
    // a little.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    const QByteArray cn = ("korvel test " + baseName).toUtf8();
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(cn.constData()), -1, -1, 0);
    // Issuer and subject are the same name, and the extension context below is given cert for
    // both, as a self-signed certificate needs.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    // Has to outlive the loop, which holds just a pointer to these bytes.
    const QByteArray san = subjectAltName.toLatin1();
    for (const auto& [nid, value] : {std::pair<int, const char*>{NID_subject_alt_name, san.constData()},
                                     {NID_basic_constraints, "critical,CA:TRUE"},
                                     {NID_key_usage, "critical,digitalSignature,keyCertSign"}}) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        // Adds a copy at the end of the list, so ext still has to be freed here.
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
    // Signed last, because the signature covers the fields and extensions set above; a change
    // after this would make it invalid.
    X509_sign(cert, key, EVP_sha256());

    QDir().mkpath(folder);
    result.certPemPath = QDir(folder).filePath(baseName + QStringLiteral(".pem"));
    result.keyPemPath = QDir(folder).filePath(baseName + QStringLiteral(".key"));
    result.cerPath = QDir(folder).filePath(baseName + QStringLiteral(".cer"));
    if (FILE* f = fopen(result.certPemPath.toLocal8Bit().constData(), "wb")) {
        PEM_write_X509(f, cert);
        fclose(f);
    }
    if (FILE* f = fopen(result.keyPemPath.toLocal8Bit().constData(), "wb")) {
        // Written without a cipher or passphrase, so that the server can load the key without
        // being asked for one.
        PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
        fclose(f);
    }
    // Given a null pointer, i2d_X509 allocates the buffer itself, hence the OPENSSL_free. If
    // encoding fails, len is not positive and the file is not written.
    unsigned char* der = nullptr;
    const int len = i2d_X509(cert, &der);
    QFile cer(result.cerPath);
    if (len > 0 && cer.open(QIODevice::WriteOnly))
        cer.write(reinterpret_cast<const char*>(der), len);
    OPENSSL_free(der);
    X509_free(cert);
    EVP_PKEY_free(key);
    return result;
}

// Holds the library's server behind a pointer; it is null before start() and again after stop().
struct KPTestHttpsServer::Private {
    std::unique_ptr<httplib::SSLServer> server;
};

KPTestHttpsServer::KPTestHttpsServer() : d(std::make_unique<Private>()) {}

KPTestHttpsServer::~KPTestHttpsServer() {
    stop();
}

QString KPTestHttpsServer::baseUrl() const {
    return QStringLiteral("https://%1:%2").arg(m_host).arg(m_port);
}

KPTestSeenRequest KPTestHttpsServer::lastRequest() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_last;
}

// Resets the count alone; lastRequest() goes on returning the latest request.
void KPTestHttpsServer::resetCounters() {
    m_requestCount = 0;
}

namespace {

// Reads the bytes as UTF-8, which binary content would not survive; record therefore keeps bodies
// and file contents as QByteArray.
QString q(const std::string& s) {
    return QString::fromStdString(s);
}

std::string json(const QJsonObject& obj) {
    return QJsonDocument(obj).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace

// Returns false when the certificate or key cannot be used or no port can be bound. After true the
// server is already accepting connections.
bool KPTestHttpsServer::start(const KPTestCertificate& certificate, const QString& host) {
    m_host = host;
    d->server = std::make_unique<httplib::SSLServer>(certificate.certPemPath.toLocal8Bit().constData(),
                                                     certificate.keyPemPath.toLocal8Bit().constData());
    if (!d->server->is_valid())
        return false;
    // Enough workers that the client's own connection limit is what the tests measure.
    d->server->new_task_queue = [] { return new httplib::ThreadPool(16); };
    httplib::SSLServer& svr = *d->server;
    // Replies go out in more than one write; without this, delayed acknowledgements add 40 ms.
    svr.set_tcp_nodelay(true);
    // Replies stay uncompressed: the library would otherwise spend most of a loopback round trip
    // in its slowest compressor, which is the server's cost, not the client's.
    svr.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
        // This runs before routing, so the header is also missing from what record and /echo
        // report.
        const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
        return httplib::Server::HandlerResponse::Unhandled;
    });

    auto record = [this](const httplib::Request& req) {
        KPTestSeenRequest seen;
        seen.method = q(req.method);
        seen.path = q(req.path);
        // target keeps the query as it was sent: /download?size=200000 gives size=200000, while
        // params below holds the parsed pairs.
        const auto qpos = req.target.find('?');
        if (qpos != std::string::npos)
            seen.query = q(req.target.substr(qpos + 1));
        for (const auto& [k, v] : req.headers)
            seen.headers.insert(q(k).toLower(), q(v));
        seen.body = QByteArray::fromStdString(req.body);
        for (const auto& [k, v] : req.params)
            seen.params.insert(q(k), q(v));
        seen.fileCount = int(req.files.size());
        seen.remotePort = req.remote_port;
        if (req.has_file("file")) {
            const auto file = req.get_file_value("file");
            seen.fileName = q(file.filename);
            seen.fileContentType = q(file.content_type);
            seen.fileContent = QByteArray::fromStdString(file.content);
        }
        // The snapshot is built without the lock, which guards just the assignment. The count
        // rises first, so a reader that sees the new count may for a moment still get the previous
        // request.
        m_requestCount++;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_last = seen;
    };

    // record is captured by value because handlers run after start() has returned and its locals
    // are gone. It carries this, so the object has to outlive the listening thread.
    auto echo = [record](const httplib::Request& req, httplib::Response& res) {
        record(req);
        QJsonObject headers;
        for (const auto& [k, v] : req.headers)
            headers.insert(q(k).toLower(), q(v));
        QJsonObject params;
        for (const auto& [k, v] : req.params)
            params.insert(q(k), q(v));
        QJsonObject data{{QStringLiteral("method"), q(req.method)},
                         {QStringLiteral("path"), q(req.path)},
                         {QStringLiteral("headers"), headers},
                         {QStringLiteral("params"), params},
                         {QStringLiteral("body"), q(req.body)}};
        res.set_content(json({{QStringLiteral("code"), 0},
                              {QStringLiteral("msg"), QStringLiteral("ok")},
                              {QStringLiteral("data"), data}}),
                        "application/json");
    };
    svr.Get("/echo", echo);
    svr.Post("/echo", echo);
    svr.Put("/echo", echo);
    svr.Delete("/echo", echo);
    svr.Patch("/echo", echo);

    // The query decides the answer: /reply?status=503&body=x gives a 503 with the body x, sent as
    // application/json since no type is named.
    auto reply = [record](const httplib::Request& req, httplib::Response& res) {
        record(req);
        res.status = req.has_param("status") ? std::stoi(req.get_param_value("status")) : 200;
        if (req.has_param("token"))
            res.set_header("token", req.get_param_value("token"));
        const std::string type = req.has_param("type") ? req.get_param_value("type") : "application/json";
        res.set_content(req.get_param_value("body"), type.c_str());
    };
    svr.Get("/reply", reply);
    // Sends the client on to ?to=.
    svr.Get("/redirect", [record](const httplib::Request& req, httplib::Response& res) {
        record(req);
        res.set_redirect(req.get_param_value("to"), 302);
    });
    svr.Post("/reply", reply);

    auto slow = [this, record](const httplib::Request& req, httplib::Response& res) {
        record(req);
        const int ms = req.has_param("ms") ? std::stoi(req.get_param_value("ms")) : 200;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // Sleeps in steps of 5 ms, so that stop() does not have to sit out a long delay before the
        // handler ends.
        while (!m_stopping && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        res.set_content(R"({"code":0,"msg":"slow"})", "application/json");
    };
    svr.Get("/slow", slow);
    svr.Post("/slow", slow);

    auto held = [this, record](const httplib::Request& req, httplib::Response& res) {
        record(req);
        const std::string gate = req.get_param_value("gate");
        {
            std::unique_lock<std::mutex> lock(m_gateMutex);
            // Remembered on arrival: when releaseEveryGate() raises the round, those already
            // waiting leave, while a request that comes later waits for the new one.
            const quint64 round = m_gateRound;
            // Counts this request too. Two requests held together and then let go leave m_held at
            // 0 and m_mostHeld at 2.
            const int now = ++m_held[gate];
            m_mostHeld[gate] = std::max(m_mostHeld[gate], now);
            // The lock is given up while waiting, so others can arrive and be counted. If the gate
            // is already open, the request passes straight through.
            m_gateChanged.wait(
                lock, [&] { return m_stopping || m_gateRound != round || m_openGates.count(gate) > 0; });
            --m_held[gate];
        }
        res.set_content(R"({"code":0,"msg":"held"})", "application/json");
    };
    svr.Get("/held", held);
    svr.Post("/held", held);

    svr.Get("/download", [record](const httplib::Request& req, httplib::Response& res) {
        record(req);
        const int size = req.has_param("size") ? std::stoi(req.get_param_value("size")) : 1024;
        std::string body(size_t(size), '\0');
        // Repeats the alphabet: byte 0 is a, byte 25 is z and byte 26 is a again.
        for (int i = 0; i < size; ++i)
            body[size_t(i)] = char('a' + i % 26);
        res.set_header("token", "download-token");
        res.set_content(body, "application/octet-stream");
    });

    // A small picture, for the image cache.
    QByteArray png;
    {
        // Encoded once per start and captured by value. The trust tests check this size and
        // colour, so they have to change together.
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(QColor(0x20, 0x80, 0xE0));
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    svr.Get("/picture", [record, png](const httplib::Request& req, httplib::Response& res) {
        record(req);
        res.set_content(png.toStdString(), "image/png");
    });

    auto upload = [record](const httplib::Request& req, httplib::Response& res) {
        record(req);
        QJsonObject data{{QStringLiteral("size"), int(req.body.size())}};
        res.set_content(json({{QStringLiteral("code"), 0}, {QStringLiteral("data"), data}}),
                        "application/json");
    };
    svr.Post("/upload", upload);
    svr.Put("/upload", upload);
    svr.Post("/multipart", upload);

    // Bound here and not on the thread, so the port is known on return. On failure no thread has
    // been started, and stop() finds none to join.
    m_port = svr.bind_to_any_port(host.toStdString());
    if (m_port <= 0)
        return false;
    m_thread = std::thread([this] { d->server->listen_after_bind(); });
    // Waits for the listening loop because the library's stop() acts on a running server only; a
    // stop() that came too early would leave the join waiting.
    while (!d->server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void KPTestHttpsServer::openGate(const QString& name) {
    {
        std::lock_guard<std::mutex> lock(m_gateMutex);
        m_openGates.insert(name.toStdString());
    }
    // Waiters of different gates share this one condition variable, so they are all woken and each
    // checks its own gate again.
    m_gateChanged.notify_all();
}

int KPTestHttpsServer::heldAt(const QString& name) const {
    std::lock_guard<std::mutex> lock(m_gateMutex);
    const auto it = m_held.find(name.toStdString());
    return it == m_held.end() ? 0 : it->second;
}

int KPTestHttpsServer::mostHeldAt(const QString& name) const {
    std::lock_guard<std::mutex> lock(m_gateMutex);
    const auto it = m_mostHeld.find(name.toStdString());
    return it == m_mostHeld.end() ? 0 : it->second;
}

// Lets go whoever is waiting and starts afresh with closed gates and no peaks. m_held is left
// alone, because each released request still takes itself off; clearing it would bring the counts
// below zero.
void KPTestHttpsServer::releaseEveryGate() {
    {
        std::lock_guard<std::mutex> lock(m_gateMutex);
        ++m_gateRound;
        m_openGates.clear();
        m_mostHeld.clear();
    }
    m_gateChanged.notify_all();
}

void KPTestHttpsServer::stop() {
    {
        // Under the gates' lock, so that a request about to wait at one sees it.
        std::lock_guard<std::mutex> lock(m_gateMutex);
        m_stopping = true;
    }
    m_gateChanged.notify_all();
    // Both this and the join are guarded, so a second call, such as the destructor's after an
    // explicit stop(), does nothing more.
    if (d->server)
        d->server->stop();
    // The thread works on d->server, so it has to end before the server is destroyed.
    if (m_thread.joinable())
        m_thread.join();
    d->server.reset();
}
