#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

// A throwaway certificate and key made for one test run (PEM, plus the DER ".cer" form the app
// bundles), valid for the given IP address or host name.
struct KPTestCertificate {
    QString certPemPath;
    QString keyPemPath;
    QString cerPath; // DER

    static KPTestCertificate generate(const QString& folder, const QString& baseName,
                                      const QString& subjectAltName);
};

// What the server saw of the last request.
struct KPTestSeenRequest {
    QString method;
    QString path;
    QString query;                  // raw target after "?"
    QMap<QString, QString> headers; // names lower-cased
    QByteArray body;
    QMap<QString, QString> params; // query and form fields as the server decoded them
    QString fileName;
    QString fileContentType;
    QByteArray fileContent;
    int fileCount = 0;
    int remotePort = 0; // the client's end of the connection: the same on a kept-alive one
};

// A real HTTPS server on loopback (cpp-httplib over OpenSSL) running on its own thread.
// Routes:
//   /echo                 {"code":0,"msg":"ok","data":{...what arrived...}}
//   /reply?status=&type=&token=&body=   answers exactly that
//   /slow?ms=             waits, then answers {"code":0}
//   /held?gate=           waits until the test opens the gate, then answers {"code":0,"msg":"held"}
//   /download?size=       that many bytes of application/octet-stream
//   /upload, /multipart   {"code":0,"data":{...}} describing what arrived
//   /picture              a 4 x 3 PNG
class KPTestHttpsServer {
public:
    KPTestHttpsServer();
    ~KPTestHttpsServer();

    bool start(const KPTestCertificate& certificate, const QString& host = QStringLiteral("127.0.0.1"));
    void stop();

    int port() const { return m_port; }
    // "https://host:port"
    QString baseUrl() const;

    KPTestSeenRequest lastRequest() const;
    int requestCount() const { return m_requestCount.load(); }
    void resetCounters();

    // A request at /held?gate=<name> is answered only once the test opens that gate (or the server
    // stops), so that what a test asserts comes in the order it makes, not in one the clock makes.
    void openGate(const QString& name);
    // Requests waiting at the gate now, and the most that ever waited there at once.
    int heldAt(const QString& name) const;
    int mostHeldAt(const QString& name) const;
    // Lets every waiting request go and closes every gate again: the next test meets none open,
    // and no worker stays held past the test that held it.
    void releaseEveryGate();

private:
    struct Private;
    std::unique_ptr<Private> d;
    QString m_host;
    int m_port = 0;
    std::atomic<int> m_requestCount{0};
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;
    KPTestSeenRequest m_last;
    mutable std::mutex m_gateMutex;
    std::condition_variable m_gateChanged;
    std::set<std::string> m_openGates;
    std::map<std::string, int> m_held;
    std::map<std::string, int> m_mostHeld;
    quint64 m_gateRound = 0; // moves on with every releaseEveryGate()
    std::thread m_thread;
};
