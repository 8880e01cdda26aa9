// The camera player on libmpv against the testbed's camera: nginx with the RTMP module relaying
// ffmpeg's test picture on loopback.

#include "PlayerLogCapture.h"
#include "TestCamera.h"
#include "TestSupport.h"

#include "media/KOLiveStreamView.h"
#include "media/KOMpvPlayer.h"
#include "media/KOPlayerTunnel.h"
#include "oven/KOVeskPlayerController.h"
#include "oven/KOVideoView.h"
#include "widgets/KOActivityIndicatorView.h"

#include <KTButton.h>
#include <KTIdleTimer.h>
#include <KTImageView.h>
#include <KTManualScheduler.h>
#include <KTServerTrust.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <pwd.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The test picture's bars, sampled a third of the way down (clear of the counter and the moving
// gradient): x as a share of the picture's width, and the colour there.
struct VeskPlayerTestbedBar {
    double x;
    const char* name;
    bool red, green, blue;
};
const VeskPlayerTestbedBar kVeskPlayerTestbedBars[] = {
    {200.0 / 640, "magenta", true, false, true}, {280.0 / 640, "blue", false, false, true},
    {360.0 / 640, "yellow", true, true, false},  {440.0 / 640, "green", false, true, false},
    {40.0 / 640, "black", false, false, false},
};

bool veskPlayerChannelMatches(int value, bool on) {
    return on ? value > 170 : value < 90;
}

// An environment certificate that is an authority, and server certificates it signed, made for
// one test: with it trusted for the environment's host, a server it vouches for on another host
// would also complete a handshake.
struct VeskPlayerAuthority {
    VeskPlayerAuthority() : key(EVP_EC_gen("P-256")) {
        certificate = makeCertificate("korvel test authority", "critical,CA:TRUE", nullptr, key, nullptr);
    }
    ~VeskPlayerAuthority() {
        X509_free(certificate);
        EVP_PKEY_free(key);
    }
    // A server's certificate for the address, and its key, as Qt takes them; usage, when given, is
    // its extended key usage (e.g. "codeSigning": a certificate of the authority for another use).
    QSslConfiguration serverConfiguration(const char* address, const char* usage = nullptr) const {
        return leafConfiguration(address, usage, this);
    }
    // A server's certificate for the address that signs itself: no authority vouches for it.
    QSslConfiguration selfSignedConfiguration(const char* address) const {
        return leafConfiguration(address, "serverAuth", nullptr);
    }
    QSslConfiguration leafConfiguration(const char* address, const char* usage,
                                        const VeskPlayerAuthority* issuer) const {
        EVP_PKEY* leafKey = EVP_EC_gen("P-256");
        const QByteArray names = QByteArray("IP:") + address;
        X509* leaf = makeCertificate(address, "critical,CA:FALSE", names.constData(), leafKey, issuer, usage);
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate(pem(leaf)));
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PrivateKey(bio, leafKey, nullptr, nullptr, 0, nullptr, nullptr);
        configuration.setPrivateKey(QSslKey(bioBytes(bio), QSsl::Ec));
        BIO_free(bio);
        X509_free(leaf);
        EVP_PKEY_free(leafKey);
        return configuration;
    }
    static QByteArray bioBytes(BIO* bio) {
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        return QByteArray(data, int(size));
    }
    static QByteArray pem(X509* cert) {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(bio, cert);
        const QByteArray bytes = bioBytes(bio);
        BIO_free(bio);
        return bytes;
    }
    X509* makeCertificate(const char* commonName, const char* constraints, const char* names,
                          EVP_PKEY* subjectKey, const VeskPlayerAuthority* issuer,
                          const char* usage = nullptr) const {
        X509* cert = X509_new();
        X509_set_version(cert, 2);
        static long serial = 1;
        ASN1_INTEGER_set(X509_get_serialNumber(cert), ++serial);
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24);
        X509_set_pubkey(cert, subjectKey);
        X509_NAME_add_entry_by_txt(X509_get_subject_name(cert), "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
        X509* issuerCert = issuer ? issuer->certificate : cert;
        X509_set_issuer_name(cert, X509_get_subject_name(issuerCert));
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, issuerCert, cert, nullptr, nullptr, 0);
        auto add = [&](const char* name, const char* value) {
            X509_EXTENSION* ext = X509V3_EXT_conf(nullptr, &ctx, name, value);
            X509_add_ext(cert, ext, -1);
            X509_EXTENSION_free(ext);
        };
        add("basicConstraints", constraints);
        if (names)
            add("subjectAltName", names);
        add("keyUsage", issuer ? "critical,digitalSignature" : "critical,digitalSignature,keyCertSign");
        if (usage)
            add("extendedKeyUsage", usage);
        X509_sign(cert, issuer ? issuer->key : subjectKey, EVP_sha256());
        return cert;
    }
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
};

// A stream server on loopback that answers each request by its path, and counts who reached it:
// TCP connections (plain) or TLS handshakes begun (secure), and whole requests, by path too.
// While it is held, whole requests are counted and wait for their answers until it is released.
class VeskPlayerLoopbackServer : public QObject {
public:
    using Answer = std::function<QByteArray(const QByteArray& path)>;
    // Every request gets the same head and no body.
    VeskPlayerLoopbackServer(const char* address, const QByteArray& head,
                             const std::optional<QSslConfiguration>& tls = std::nullopt)
        : VeskPlayerLoopbackServer(address, Answer([head](const QByteArray&) { return head + "\r\n"; }),
                                   tls) {}
    // answer gives the whole response, head and body; the body's length is added to its head,
    // unless the head says the body is chunked.
    VeskPlayerLoopbackServer(const char* address, Answer answer,
                             const std::optional<QSslConfiguration>& tls = std::nullopt)
        : m_answer(std::move(answer)) {
        if (tls) {
            auto* server = new QSslServer(this);
            server->setSslConfiguration(*tls);
            connect(server, &QSslServer::startedEncryptionHandshake, this, [this] { ++contacts; });
            m_server = server;
        } else {
            m_server = new QTcpServer(this);
            connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] { ++contacts; });
        }
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* socket = m_server->nextPendingConnection()) {
                auto request = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                    request->append(socket->readAll());
                    if (!request->contains("\r\n\r\n"))
                        return;
                    ++requests;
                    const QByteArray path = request->split(' ').value(1);
                    paths << path;
                    heads << request->left(request->indexOf("\r\n\r\n"));
                    request->clear();
                    if (m_holding)
                        m_held.append({socket, path});
                    else
                        respond(socket, path);
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        m_server->listen(QHostAddress(QString::fromLatin1(address)), 0);
    }
    int port() const { return m_server->serverPort(); }
    void hold() { m_holding = true; }
    void release() {
        m_holding = false;
        for (const auto& [socket, path] : std::exchange(m_held, {}))
            if (socket)
                respond(socket, path);
    }
    int contacts = 0;
    int requests = 0;
    QList<QByteArray> paths;
    QList<QByteArray> heads;

private:
    void respond(QTcpSocket* socket, const QByteArray& path) {
        const QByteArray response = m_answer(path);
        const qsizetype headEnd = response.indexOf("\r\n\r\n");
        const QByteArray body = response.mid(headEnd + 4);
        const QByteArray head = response.left(headEnd + 2);
        const QByteArray length = head.toLower().contains("\r\ntransfer-encoding: chunked")
                                      ? QByteArray()
                                      : "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        socket->write(head + length + "Connection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }
    QTcpServer* m_server = nullptr;
    Answer m_answer;
    bool m_holding = false;
    QList<std::pair<QPointer<QTcpSocket>, QByteArray>> m_held;
};

// An RTMP server over TLS on loopback that answers the handshake and counts the handshakes begun
// and the "connect" commands that reached it (it hangs up on each).
class VeskPlayerRtmpServer : public QObject {
public:
    VeskPlayerRtmpServer(const char* address, const QSslConfiguration& tls) {
        m_server.setSslConfiguration(tls);
        connect(&m_server, &QSslServer::startedEncryptionHandshake, this, [this] { ++handshakes; });
        connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                auto state = std::make_shared<std::pair<int, QByteArray>>(0, QByteArray());
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, state] {
                    QByteArray& in = state->second;
                    in += socket->readAll();
                    // C0 and C1 answered with S0, S1 (no digest: version 0) and S2 (C1 again).
                    if (state->first == 0 && in.size() >= 1537) {
                        socket->write(QByteArray(1, '\x03') + QByteArray(1536, '\0') + in.mid(1, 1536));
                        in.remove(0, 1537);
                        state->first = 1;
                    }
                    if (state->first == 1 && in.size() >= 1536) {
                        in.remove(0, 1536);
                        state->first = 2;
                    }
                    // The command's name as AMF0 writes it: a string of 7 bytes.
                    if (state->first == 2 && in.contains(QByteArray("\x02\x00\x07"
                                                                    "connect",
                                                                    10))) {
                        ++connects;
                        state->first = 3;
                        socket->disconnectFromHost();
                    }
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        m_server.listen(QHostAddress(QString::fromLatin1(address)), 0);
    }
    int port() const { return m_server.serverPort(); }
    int handshakes = 0;
    int connects = 0;

private:
    QSslServer m_server;
};

// A TLS server on loopback that completes every handshake with the certificate it is given and
// keeps whatever comes through one: a player that trusts that certificate sends it something (an
// RTMP handshake, an HTTP request, RTSP's OPTIONS, a gopher selector), one that does not sends
// nothing at all.
class VeskPlayerTlsSink : public QObject {
public:
    VeskPlayerTlsSink(const char* address, const QSslConfiguration& tls) {
        m_server.setSslConfiguration(tls);
        connect(&m_server, &QSslServer::startedEncryptionHandshake, this, [this] { ++handshakes; });
        connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket,
                        [this, socket] { received += socket->readAll(); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        m_server.listen(QHostAddress(QString::fromLatin1(address)), 0);
    }
    int port() const { return m_server.serverPort(); }
    int handshakes = 0;
    QByteArray received;

private:
    QSslServer m_server;
};

// A TLS front for the testbed camera: each connection it takes over TLS is piped to the camera's
// plain RTMP port, until dropAll() hangs up on every one (a camera's stream that breaks off).
class VeskPlayerTlsRelay : public QObject {
public:
    VeskPlayerTlsRelay(const QSslConfiguration& tls, int target) {
        m_server.setSslConfiguration(tls);
        connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this, target] {
            while (QTcpSocket* outer = m_server.nextPendingConnection()) {
                auto* inner = new QTcpSocket(outer);
                connect(outer, &QTcpSocket::readyRead, inner,
                        [outer, inner] { inner->write(outer->readAll()); });
                connect(inner, &QTcpSocket::readyRead, outer,
                        [outer, inner] { outer->write(inner->readAll()); });
                connect(inner, &QTcpSocket::disconnected, outer, &QTcpSocket::disconnectFromHost);
                connect(outer, &QTcpSocket::disconnected, outer, &QObject::deleteLater);
                inner->connectToHost(QHostAddress::LocalHost, quint16(target));
                m_open << outer;
                ++connections;
            }
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    int port() const { return m_server.serverPort(); }
    void dropAll() {
        for (const QPointer<QTcpSocket>& socket : std::as_const(m_open))
            if (socket)
                socket->abort();
        m_open.clear();
    }
    int connections = 0;

private:
    QSslServer m_server;
    QList<QPointer<QTcpSocket>> m_open;
};

// Processes of another local account that connect to a port of this machine and close at once, in
// a loop, until the flood goes, and for a number of seconds at most: as long as the test waits on
// the player with the flood on, so that however loaded the machine, the flood lasts until the
// player has done what the test waits for. Only root may take another account: flooding() says
// why not where it cannot. The processes are started without waiting on them, so that the servers
// of the test's own thread answer meanwhile.
class VeskPlayerFlood {
public:
    explicit VeskPlayerFlood(int processes = 4, int seconds = KTTestSupport::realPartDeadlineMs / 1000)
        : m_processes(processes), m_seconds(seconds) {}
    VeskPlayerFlood(const VeskPlayerFlood&) = delete;
    VeskPlayerFlood& operator=(const VeskPlayerFlood&) = delete;
    ~VeskPlayerFlood() {
        stop();
        for (int fd : m_ready)
            ::close(fd);
    }
    // Ends the flood: true when every process was still flooding up to here.
    bool stop() {
        bool flooding = !m_pids.empty();
        for (pid_t pid : m_pids) {
            flooding = flooding && ::waitpid(pid, nullptr, WNOHANG) == 0;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        m_pids.clear();
        return flooding;
    }
    // Starts the processes against the port.
    void start(quint16 port) {
        const passwd* nobody = ::getpwnam("nobody");
        if (::geteuid() != 0 || !nobody || nobody->pw_uid == 0) {
            m_why = QStringLiteral("no other account can be taken: running as uid %1").arg(::geteuid());
            return;
        }
        const uid_t uid = nobody->pw_uid;
        const gid_t gid = nobody->pw_gid;
        const pid_t parent = ::getpid();
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const unsigned seconds = unsigned(m_seconds);
        for (int i = 0; i < m_processes; ++i) {
            int ready[2];
            if (::pipe2(ready, O_CLOEXEC) != 0)
                break;
            const pid_t pid = ::fork();
            if (pid == 0) {
                // Only system calls from here on: the parent's threads are not in this process. Its
                // sockets are not this process's either: held here, they would not close there.
                ::close_range(3, unsigned(ready[1]) - 1, 0);
                ::close_range(unsigned(ready[1]) + 1, ~0u, 0);
                // At the priority another account's programs have, whatever the test runs at: a
                // flood that only takes what the machine has spare floods next to nothing on a
                // busy one, and would let a tunnel through that a real one stops.
                const sched_param normal{};
                if (::sched_setscheduler(0, SCHED_OTHER, &normal) != 0 ||
                    ::setpriority(PRIO_PROCESS, 0, 0) != 0)
                    ::_exit(2);
                if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                    ::_exit(2);
                // Gone with the test, however it ends (the account's change cleared this), and by
                // itself after its seconds.
                if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
                    ::_exit(0);
                ::alarm(seconds);
                const char yes = 1;
                (void)!::write(ready[1], &yes, 1);
                ::close(ready[1]);
                for (;;) {
                    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
                    if (fd >= 0) {
                        (void)::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
                        ::close(fd);
                    }
                }
            }
            ::close(ready[1]);
            if (pid < 0) {
                ::close(ready[0]);
                break;
            }
            ::fcntl(ready[0], F_SETFL, O_NONBLOCK);
            m_ready.push_back(ready[0]);
            m_pids.push_back(pid);
        }
        if (m_pids.size() < size_t(m_processes))
            m_why = QStringLiteral("the flood's processes could not be started");
    }
    // Waits until every process floods as the other account: false, with why, where one could not.
    bool flooding(QString* why) {
        std::vector<bool> answered(m_ready.size(), false);
        bool taken = m_why.isEmpty();
        const bool settled =
            taken && KTTestSupport::waitUntil([&] {
                for (size_t i = 0; i < m_ready.size(); ++i) {
                    char answer = 0;
                    const ssize_t n = answered[i] ? 1 : ::read(m_ready[i], &answer, 1);
                    if (n == 0 || (n < 0 && errno != EAGAIN)) {
                        taken = false; // gone without a word: the account could not be taken
                        return true;
                    }
                    answered[i] = n == 1;
                }
                return std::all_of(answered.begin(), answered.end(), [](bool yes) { return yes; });
            });
        if (taken && !settled)
            m_why = QStringLiteral("the flood's processes did not start");
        else if (!taken && m_why.isEmpty())
            m_why = QStringLiteral("the account nobody could not be taken");
        *why = m_why;
        return m_why.isEmpty();
    }

private:
    int m_processes;
    int m_seconds;
    std::vector<pid_t> m_pids;
    std::vector<int> m_ready;
    QString m_why;
};

// The environment's server for one test: 127.0.0.1, trusted under the authority's certificate.
struct VeskPlayerServerTrust {
    explicit VeskPlayerServerTrust(const VeskPlayerAuthority& authority) {
        KTServerTrust::setServerHost(QStringLiteral("127.0.0.1"));
        KTServerTrust::setServerCertificateFiles(QStringLiteral("oven-test"),
                                                 {VeskPlayerAuthority::pem(authority.certificate)});
    }
    ~VeskPlayerServerTrust() {
        KTServerTrust::setServerHost(QString());
        KTServerTrust::setServerCertificateFiles(QString(), {});
    }
};

// What ffmpeg writes of the testbed camera's picture (640 x 360, 15 frames a second, a key frame
// every second) for the given seconds, by file name: as FLV ("out"), or as HLS (one-second
// segments s0.ts, s1.ts, ..., the playlist index.m3u8 and, encrypted, its key key.bin). Empty
// (with why) when it cannot.
QMap<QString, QByteArray> veskPlayerCameraRecording(const char* format, int seconds, QString* why,
                                                    bool encrypted = false) {
    QTemporaryDir folder;
    const QString program = TestCamera::program(QStringLiteral("ffmpeg"));
    if (program.isEmpty() || !folder.isValid()) {
        *why = QStringLiteral("no ffmpeg");
        return {};
    }
    QStringList arguments =
        QStringLiteral("-nostdin -loglevel error -f lavfi -i testsrc=size=640x360:rate=15 "
                       "-c:v libx264 -preset ultrafast -tune zerolatency -g 15 "
                       "-keyint_min 15 -pix_fmt yuv420p")
            .split(QLatin1Char(' '));
    arguments << QStringLiteral("-t") << QString::number(seconds);
    if (QByteArray(format) == "hls") {
        arguments << QStringLiteral("-f hls -hls_time 1 -hls_list_size 0").split(QLatin1Char(' '));
        if (encrypted)
            arguments << QStringLiteral("-hls_enc 1 -hls_enc_key 0011223344556677 -hls_enc_key_url key.bin")
                             .split(QLatin1Char(' '));
        arguments << QStringLiteral("-hls_segment_filename") << QStringLiteral("s%d.ts")
                  << QStringLiteral("index.m3u8");
    } else {
        arguments << QStringLiteral("-f") << QString::fromLatin1(format) << QStringLiteral("out");
    }
    QProcess ffmpeg;
    ffmpeg.setWorkingDirectory(folder.path());
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(program, arguments);
    if (!ffmpeg.waitForFinished(KTTestSupport::realPartDeadlineMs) || ffmpeg.exitCode() != 0) {
        *why = QStringLiteral("ffmpeg: ") + QString::fromUtf8(ffmpeg.readAll());
        return {};
    }
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder.path()).entryList(QDir::Files)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            files.insert(name, file.readAll());
    }
    return files;
}

// The tunnel's port a player asks, as the player's stream options name it (0: none).
int veskPlayerTunnelPort(const KOMpvPlayer& player) {
    const QRegularExpression proxy(QStringLiteral("http_proxy=http://127\\.0\\.0\\.1:(\\d+)"));
    return proxy.match(player.propertyValue("stream-lavf-o")).captured(1).toInt();
}

// What a server of the camera's recording as HLS (veskPlayerCameraRecording) answers for a path:
// at /live/oven.m3u8 the whole playlist of its first `count` one-second segments, at
// /live/s<n>.ts the segment.
QByteArray veskPlayerRecordedHls(const QMap<QString, QByteArray>& files, int count, const QByteArray& path) {
    if (path == "/live/oven.m3u8") {
        QByteArray text = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:0\n";
        for (int i = 0; i < count; ++i)
            text += "#EXTINF:1.0,\ns" + QByteArray::number(i) + ".ts\n";
        return "HTTP/1.1 200 OK\r\nContent-Type: application/vnd.apple.mpegurl\r\n\r\n" + text +
               "#EXT-X-ENDLIST\n";
    }
    return "HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\n\r\n" +
           files.value(QString::fromLatin1(path.mid(6)));
}

class VeskPlayerTestbedTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = KTManualScheduler::installNew();
        KOVeskPlayerController::setRetryFlag(true);
    }
    void TearDown() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KTScheduler::install(nullptr);
    }
    std::shared_ptr<KTManualScheduler> clock;
};

} // namespace

TEST_F(VeskPlayerTestbedTest, CameraPicturePlaysInTheVideoPageAndStoppingFreesThePlayer) {
    TestCamera camera;
    QString why;
    ASSERT_TRUE(camera.start(QStringLiteral("oven-test"), &why)) << why.toStdString();
    PlayerLogCapture log;

    KOVideoView view;
    view.resize(375, 600);
    view.show();
    QList<bool> reports;
    view.setPlayStatusCallback([&reports](bool playing) { reports << playing; });
    // The address the cloud hands out carries a signature in its query.
    const QString address = camera.url() + QStringLiteral("?sign=testbed-signature-4711&t=99");
    view.setVideoPullUrl(address);
    KOVeskPlayerController* page = view.playerVc();
    ASSERT_NE(page, nullptr);
    auto* player = qobject_cast<KOMpvPlayer*>(page->player());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->kind(), KOLivePlayerKindLive);
    EXPECT_EQ(KOMpvPlayer::liveCoreCount(), 1);
    EXPECT_TRUE(page->loadingView()->isAnimating());
    EXPECT_TRUE(KTIdleTimer::isDisabled());

    // Waiting on nginx, ffmpeg and the decoder: real processes, not the app's clock.
    const bool playing = KTTestSupport::waitUntil(
        [&] { return page->thumbImageView()->isHidden() && reports.contains(true); });
    ASSERT_TRUE(playing) << "status " << int(player->status())
                         << "; publisher: " << camera.publisherLog().toStdString()
                         << "; log: " << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(player->status(), KOLivePlayerStatusPlaying);
    EXPECT_TRUE(view.isPlaying());
    EXPECT_FALSE(page->loadingView()->isAnimating());
    EXPECT_TRUE(page->playButton()->isHidden());
    // A few more frames, so the picture is not the first, half-decoded one: counted as they are
    // shown, since a loaded machine decodes fewer in a given time.
    auto* stream = qobject_cast<KOLiveStreamView*>(player->view());
    ASSERT_TRUE(stream);
    int shown = 0;
    QObject::connect(stream, &KOLiveStreamView::frameShown, &view, [&shown] { ++shown; });
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return shown >= 5; }));

    // The painted picture: the 640 x 360 picture fitted into the 375-point-wide frame.
    const QImage shot = page->view()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), QSize(375, 281) * shot.devicePixelRatio());
    const double dpr = shot.devicePixelRatio();
    const double pictureHeight = 375.0 * 360 / 640;
    const double top = (281 - pictureHeight) / 2;
    for (const VeskPlayerTestbedBar& bar : kVeskPlayerTestbedBars) {
        SCOPED_TRACE(bar.name);
        const QColor c = shot.pixelColor(int(375 * bar.x * dpr), int((top + pictureHeight / 3) * dpr));
        EXPECT_TRUE(veskPlayerChannelMatches(c.red(), bar.red) &&
                    veskPlayerChannelMatches(c.green(), bar.green) &&
                    veskPlayerChannelMatches(c.blue(), bar.blue))
            << c.name().toStdString();
    }

    // Closing stops the player and frees its core (decoder, connection, render thread) at once.
    view.closeVideo();
    EXPECT_EQ(KOMpvPlayer::liveCoreCount(), 0);
    EXPECT_EQ(player->status(), KOLivePlayerStatusStopped);
    EXPECT_FALSE(view.isPlaying());
    EXPECT_FALSE(page->playButton()->isHidden());
    EXPECT_FALSE(KTIdleTimer::isDisabled());
    EXPECT_EQ(reports.last(), false);

    // Played again and then replaced by another address: the replaced page and its player go.
    view.playVideo();
    EXPECT_EQ(KOMpvPlayer::liveCoreCount(), 1);
    QPointer<KOVeskPlayerController> replaced = page;
    QPointer<KOMpvPlayer> replacedPlayer = player;
    view.setVideoPullUrl(QString());
    EXPECT_EQ(KOMpvPlayer::liveCoreCount(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(replaced.isNull());
    EXPECT_TRUE(replacedPlayer.isNull());

    // Hardware decoding was asked for (the camera page does): where the machine cannot do it the
    // player decodes in software without a driver failure on the console.
    for (const QString& line : log.warningsAndErrors()) {
        for (const char* driver : {"AVHWDevice", "libva", "vaapi", "VDPAU", "vdpau", "cuda", "CUDA"})
            EXPECT_FALSE(line.contains(QLatin1String(driver))) << line.toStdString();
    }

    // The signature never reached the console, though the address was logged.
    EXPECT_FALSE(log.containing(QStringLiteral("-->播放地址: ") + camera.url()).isEmpty());
    EXPECT_TRUE(log.containing(QStringLiteral("testbed-signature-4711")).isEmpty())
        << log.containing(QStringLiteral("testbed-signature-4711")).join(QLatin1Char('\n')).toStdString();
}

// A live stream comes at its own pace: whatever the player reads before its first picture is time
// the person waits for it. The camera's stream starts at a key frame whose parameter sets tell the
// decoder all it needs, so the first picture needs no more of the stream than that. A live server
// that has sent only the first second of the camera's picture (one key frame and the frames after
// it) and then nothing more for longer than the test waits: the first picture comes all the same,
// and only from that key frame. The library's default probing reads more than two seconds of this
// stream before it opens a picture, and would wait here until the stream timed out. Then, from the
// testbed's camera, the picture goes on at the live edge.
TEST_F(VeskPlayerTestbedTest, ALiveStreamShowsItsFirstPictureWithoutReadingSecondsOfItFirstAndPlaysOn) {
    QString why;
    const QByteArray flv = veskPlayerCameraRecording("flv", 3, &why).value(QStringLiteral("out"));
    ASSERT_FALSE(flv.isEmpty()) << why.toStdString();
    // The file's header and its tags of the first second (each: 11 bytes of head, with the size at
    // 1 and the time at 4, lowest three bytes first written last; its data; its length again).
    QByteArray firstSecond = flv.left(13);
    int tags = 0;
    for (qsizetype at = 13; at + 11 <= flv.size(); ++tags) {
        const auto byte = [&](qsizetype i) { return quint32(quint8(flv[at + i])); };
        const quint32 size = byte(1) << 16 | byte(2) << 8 | byte(3);
        const quint32 time = byte(7) << 24 | byte(4) << 16 | byte(5) << 8 | byte(6);
        if (time >= 1000)
            break;
        firstSecond += flv.mid(at, 11 + size + 4);
        at += 11 + size + 4;
    }
    ASSERT_GE(tags, 15) << "the first second holds its 15 frames";
    ASSERT_LT(firstSecond.size(), flv.size());

    QTcpServer server;
    qsizetype sent = 0;
    int requests = 0;
    QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &server, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            socket->setParent(&server);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [&, socket] {
                if (!socket->readAll().contains("\r\n\r\n") || socket->property("answered").toBool())
                    return;
                socket->setProperty("answered", true);
                ++requests;
                // No length: a live stream goes on for as long as the connection does.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: video/x-flv\r\n\r\n" + firstSecond);
                sent += firstSecond.size();
            });
        }
    });
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    // The options the camera page plays its live stream with, but for a read that waits longer
    // than the test: the stream's pause must not end the probing.
    KOLiveStreamOptions options = KOLiveStreamOptions::defaultOptions();
    options.setValue(KOLiveStreamOptions::PreferredFormat, QStringLiteral("flv"));
    options.setValue(KOLiveStreamOptions::PacketTimeoutMs, 10 * KTTestSupport::realPartDeadlineMs);
    options.setValue(KOLiveStreamOptions::MaxBufferMs, 2000);
    options.setValue(KOLiveStreamOptions::MaxSecondBufferMs, 1000);
    options.setValue(KOLiveStreamOptions::LogLevel, 3);
    PlayerLogCapture log;
    KOMpvPlayer held(KOLivePlayerKindLive,
                     QUrl(QStringLiteral("http://127.0.0.1:%1/live/oven-probe.flv").arg(server.serverPort())),
                     options);
    held.setAutoReconnect(false);
    bool first = false;
    QObject::connect(
        &held, &KOLiveStreamPlayer::firstFrameRendered, &server,
        [&first](KOLivePlayerFrameKind kind) { first = first || kind == KOLivePlayerFrameVideo; });
    held.play();
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return first || held.status() == KOLivePlayerStatusError; }))
        << "no picture from the stream's first second; status " << int(held.status())
        << "; log: " << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(first) << int(held.status());
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(sent, firstSecond.size());
    held.stop();

    // Played at the live edge, the camera's picture goes on: it does not stop to buffer between
    // frames (a second of them, counted as they are shown).
    TestCamera camera;
    ASSERT_TRUE(camera.start(QStringLiteral("oven-probe"), &why)) << why.toStdString();
    KOVideoView view;
    view.resize(375, 600);
    view.show();
    view.setVideoPullUrl(camera.url());
    KOVeskPlayerController* page = view.playerVc();
    ASSERT_NE(page, nullptr);
    auto* player = qobject_cast<KOMpvPlayer*>(page->player());
    ASSERT_NE(player, nullptr);
    auto* stream = qobject_cast<KOLiveStreamView*>(player->view());
    ASSERT_TRUE(stream);
    QList<KOLivePlayerStatus> statuses;
    int shown = 0;
    QObject::connect(stream, &KOLiveStreamView::frameShown, &view, [&] {
        if (shown++ == 0)
            QObject::connect(player, &KOLiveStreamPlayer::statusChanged, &view,
                             [&](KOLivePlayerStatus status) { statuses << status; });
    });
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return shown >= 16; }))
        << "status " << int(player->status()) << "; publisher: " << camera.publisherLog().toStdString()
        << "; log: " << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(statuses.contains(KOLivePlayerStatusBuffering));
    EXPECT_FALSE(page->loadingView()->isAnimating());
    view.closeVideo();
}

TEST_F(VeskPlayerTestbedTest, AddressesOfOtherSchemesAreNeverOpened) {
    PlayerLogCapture log;
    KOVeskPlayerController page;
    for (const char* address :
         {"file:///etc/hostname?x=.mp4", "file:///tmp/clip.mp4", "ftp://127.0.0.1/clip.mp4",
          "rtsp://127.0.0.1/live.mp4", "udp://127.0.0.1:1234/clip.mp4"}) {
        SCOPED_TRACE(address);
        page.setUrl(QUrl(QString::fromLatin1(address)));
        EXPECT_EQ(page.player(), nullptr);
        EXPECT_EQ(KOMpvPlayer::liveCoreCount(), 0);
    }
    EXPECT_EQ(log.containing(QStringLiteral("no player for address")).size(), 5);
}

TEST_F(VeskPlayerTestbedTest, AStreamThatCannotBeOpenedFailsAfterReconnectingAndIsRetriedOnce) {
    int port = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    PlayerLogCapture log;
    KOVeskPlayerController page;
    int errors = 0;
    page.setPlayErrorCallback([&errors] { ++errors; });
    // The stream is named after the member's number, as some accounts' cameras are.
    page.setUrl(
        QUrl(QStringLiteral("rtmp://127.0.0.1:%1/live/13800138000?sign=unopened-signature").arg(port)));
    auto* player = qobject_cast<KOMpvPlayer*>(page.player());
    ASSERT_NE(player, nullptr);

    // Nobody listens: each attempt fails in libmpv, and the player reconnects on the app's clock.
    int reconnects = 0;
    while (player->status() != KOLivePlayerStatusError && reconnects <= KOMpvPlayer::ReconnectAttempts) {
        ASSERT_TRUE(KTTestSupport::waitUntil([&] {
            return player->status() == KOLivePlayerStatusAutoReconnecting ||
                   player->status() == KOLivePlayerStatusError;
        })) << int(player->status());
        if (player->status() == KOLivePlayerStatusAutoReconnecting) {
            ++reconnects;
            clock->advance(KOMpvPlayer::ReconnectDelayMs);
        }
    }
    EXPECT_EQ(reconnects, KOMpvPlayer::ReconnectAttempts);
    EXPECT_EQ(player->status(), KOLivePlayerStatusError);
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(KOVeskPlayerController::retryFlag());
    EXPECT_EQ(log.containing(QStringLiteral("开始重试")).size(), 1);
    // A real failure stays on the console.
    EXPECT_FALSE(log.warningsAndErrors().filter(QStringLiteral("[player]")).isEmpty())
        << log.lines().join(QLatin1Char('\n')).toStdString();

    // The page's own retry, 3 s later, opens the stream again.
    clock->advance(3000);
    EXPECT_EQ(player->status(), KOLivePlayerStatusPreparing);
    page.stop();
    EXPECT_EQ(KOMpvPlayer::liveCoreCount(), 0);
    EXPECT_TRUE(log.containing(QStringLiteral("unopened-signature")).isEmpty())
        << log.containing(QStringLiteral("unopened-signature")).join(QLatin1Char('\n')).toStdString();
    // Neither the library's lines nor the page's name the number: only its masked form.
    EXPECT_TRUE(log.containing(QStringLiteral("13800138000")).isEmpty())
        << log.containing(QStringLiteral("13800138000")).join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(log.containing(QStringLiteral("live/***(11)")).isEmpty())
        << log.lines().join(QLatin1Char('\n')).toStdString();
}

TEST_F(VeskPlayerTestbedTest, StreamsOverTlsAreVerifiedUnderTheAppsTrustForTheirHost) {
    // The environment's server is 127.0.0.1 and its certificate a DER file; 127.0.0.2 is any
    // other host. Nobody listens on these ports: what counts is what the player told libmpv.
    QByteArray certificate("\x30\x82\x01\x0a", 4);
    for (int i = 0; i < 200; ++i)
        certificate += char(i);
    KTServerTrust::setServerHost(QStringLiteral("127.0.0.1"));
    KTServerTrust::setServerCertificateFiles(QStringLiteral("oven-test"), {certificate});
    struct Reset {
        ~Reset() {
            KTServerTrust::setServerHost(QString());
            KTServerTrust::setServerCertificateFiles(QString(), {});
        }
    } reset;
    const QByteArray serverPem = "-----BEGIN CERTIFICATE-----\n" + certificate.toBase64().left(64) + '\n';

    struct Case {
        const char* address;
        bool serverTrust;
    };
    const Case cases[] = {
        {"https://127.0.0.1:1/live/oven.m3u8", true}, {"https://127.0.0.2:1/live/oven.m3u8", false},
        {"rtmps://127.0.0.1:1/live/oven-test", true}, {"rtmps://127.0.0.2:1/live/oven-test", false},
        {"rtmp://127.0.0.2:1/live/oven-test", false}, {"http://127.0.0.2:1/clip.mp4", false},
    };
    KOVeskPlayerController page;
    QByteArray systemBundle;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        page.setUrl(QUrl(QString::fromLatin1(c.address)));
        auto* player = qobject_cast<KOMpvPlayer*>(page.player());
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->propertyValue("tls-verify"), QStringLiteral("yes"));
        const QString authorities = player->propertyValue("tls-ca-file");
        QFile file(authorities);
        const QByteArray pem = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        EXPECT_EQ(pem.contains(serverPem), c.serverTrust) << authorities.toStdString();
        if (!c.serverTrust) {
            // The system's authorities, as the system keeps them.
            EXPECT_TRUE(authorities.startsWith(QLatin1String("/etc/"))) << authorities.toStdString();
            EXPECT_TRUE(pem.contains("-----BEGIN CERTIFICATE-----"));
            systemBundle = pem;
        } else if (!systemBundle.isEmpty()) {
            // ... and on the server, the system's too.
            EXPECT_TRUE(pem.startsWith(systemBundle));
        }
    }
    // A player given an address on another host takes that host's trust.
    auto* player = qobject_cast<KOMpvPlayer*>(page.player());
    ASSERT_NE(player, nullptr);
    player->playUrl(QUrl(QStringLiteral("https://127.0.0.1:1/clip.mp4")), false);
    QFile file(player->propertyValue("tls-ca-file"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains(serverPem));
    EXPECT_EQ(player->propertyValue("tls-verify"), QStringLiteral("yes"));
    page.stop();
}

// The environment's server (127.0.0.1) trusted under a certificate that is an authority sends the
// player on: to another host whose certificate that authority signed, and to plain http on its
// own host. The player goes to neither: no handshake, no connection, and it says it failed.
TEST_F(VeskPlayerTestbedTest, AStreamIsNotFollowedWhereTheEnvironmentsTrustMustNotGo) {
    const VeskPlayerAuthority authority;
    KTServerTrust::setServerHost(QStringLiteral("127.0.0.1"));
    KTServerTrust::setServerCertificateFiles(QStringLiteral("oven-test"),
                                             {VeskPlayerAuthority::pem(authority.certificate)});
    struct Reset {
        ~Reset() {
            KTServerTrust::setServerHost(QString());
            KTServerTrust::setServerCertificateFiles(QString(), {});
        }
    } reset;
    const QByteArray notFound = "HTTP/1.1 404 Not Found\r\n";
    VeskPlayerLoopbackServer otherHost("127.0.0.2", notFound, authority.serverConfiguration("127.0.0.2"));
    VeskPlayerLoopbackServer plain("127.0.0.1", notFound);
    struct Case {
        const char* what;
        QString location;
        VeskPlayerLoopbackServer* target;
    };
    const Case cases[] = {
        {"another host the authority vouches for",
         QStringLiteral("https://127.0.0.2:%1/clip.mp4").arg(otherHost.port()), &otherHost},
        {"plain http on the same host", QStringLiteral("http://127.0.0.1:%1/clip.mp4").arg(plain.port()),
         &plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VeskPlayerLoopbackServer server("127.0.0.1",
                                        "HTTP/1.1 302 Found\r\nLocation: " + c.location.toLatin1() + "\r\n",
                                        authority.serverConfiguration("127.0.0.1"));
        KOMpvPlayer player(KOLivePlayerKindOnDemand,
                           QUrl(QStringLiteral("https://127.0.0.1:%1/clip.mp4").arg(server.port())),
                           KOLiveStreamOptions::defaultOptions());
        player.play();
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return player.status() == KOLivePlayerStatusError; }))
            << int(player.status());
        // The environment's server was reached under its trust and answered ...
        EXPECT_EQ(server.requests, 1);
        // ... and where it pointed, nobody was.
        EXPECT_EQ(c.target->contacts, 0);
        EXPECT_EQ(c.target->requests, 0);
        player.stop();
    }
    EXPECT_EQ(KOMpvPlayer::liveCoreCount(), 0);
}

// An HLS playlist on the environment's server (127.0.0.1, trusted under a certificate that is an
// authority) names what the player opens next: variant playlists, segments and a decryption key.
// Whatever it names on another host, or over plain http on either host, is never reached; what
// it names over https on its own host is.
TEST_F(VeskPlayerTestbedTest, AnHlsPlaylistTakesThePlayerNowhereTheEnvironmentsTrustMustNotGo) {
    const VeskPlayerAuthority authority;
    KTServerTrust::setServerHost(QStringLiteral("127.0.0.1"));
    KTServerTrust::setServerCertificateFiles(QStringLiteral("oven-test"),
                                             {VeskPlayerAuthority::pem(authority.certificate)});
    struct Reset {
        ~Reset() {
            KTServerTrust::setServerHost(QString());
            KTServerTrust::setServerCertificateFiles(QString(), {});
        }
    } reset;
    // Every playlist and segment elsewhere is one the authority vouches for, or plain.
    const auto media = [](const QByteArray& segment, const QByteArray& key = QByteArray()) {
        QByteArray text = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n";
        if (!key.isEmpty())
            text += "#EXT-X-KEY:METHOD=AES-128,URI=\"" + key + "\",IV=0x00000000000000000000000000000001\n";
        return text + "#EXTINF:2.0,\n" + segment + "\n#EXTINF:2.0,\n" + segment + "?part=2\n#EXT-X-ENDLIST\n";
    };
    const auto master = [](const QByteArray& variant) {
        return "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000,RESOLUTION=640x360\n" + variant + "\n";
    };
    const QByteArray tsHead = "HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\n\r\n";
    const QByteArray playlistHead = "HTTP/1.1 200 OK\r\nContent-Type: application/vnd.apple.mpegurl\r\n\r\n";
    const auto elsewhere = [&](const QByteArray& path) {
        return path.contains(".m3u8") ? playlistHead + media("/seg.ts") : tsHead + QByteArray(188 * 4, '\0');
    };
    VeskPlayerLoopbackServer otherHost("127.0.0.2", elsewhere, authority.serverConfiguration("127.0.0.2"));
    VeskPlayerLoopbackServer plainHere("127.0.0.1", elsewhere);
    VeskPlayerLoopbackServer plainThere("127.0.0.2", elsewhere);
    // Another port of the environment's own host, with a certificate of the authority for it.
    VeskPlayerLoopbackServer otherPort("127.0.0.1", elsewhere, authority.serverConfiguration("127.0.0.1"));
    const QByteArray there = "https://127.0.0.2:" + QByteArray::number(otherHost.port());
    const QByteArray plainOwn = "http://127.0.0.1:" + QByteArray::number(plainHere.port());
    const QByteArray plainOther = "http://127.0.0.2:" + QByteArray::number(plainThere.port());
    const QByteArray ownOtherPort = "https://127.0.0.1:" + QByteArray::number(otherPort.port());
    // The player's proxy protocol named by the playlist itself, with another host as the proxy:
    // it would connect there in plain text and ask it for a tunnel onwards.
    const QByteArray proxiedThere =
        "httpproxy://127.0.0.2:" + QByteArray::number(plainThere.port()) + "/127.0.0.2:9";

    struct Case {
        const char* what;
        // The environment's playlist, given its own address (https://127.0.0.1:port).
        std::function<QByteArray(const QByteArray& own)> playlist;
        VeskPlayerLoopbackServer* target;
    };
    const Case cases[] = {
        {"a variant on another host", [&](const QByteArray&) { return master(there + "/variant.m3u8"); },
         &otherHost},
        {"segments on another host", [&](const QByteArray&) { return media(there + "/seg.ts"); }, &otherHost},
        {"a variant over http on the same host",
         [&](const QByteArray&) { return master(plainOwn + "/variant.m3u8"); }, &plainHere},
        {"segments over http on the same host",
         [&](const QByteArray&) { return media(plainOwn + "/seg.ts"); }, &plainHere},
        {"segments over http on another host",
         [&](const QByteArray&) { return media(plainOther + "/seg.ts"); }, &plainThere},
        {"a key over http on the same host",
         [&](const QByteArray& own) { return media(own + "/seg.ts", plainOwn + "/key.bin"); }, &plainHere},
        {"a key over http on another host",
         [&](const QByteArray& own) { return media(own + "/seg.ts", plainOther + "/key.bin"); }, &plainThere},
        {"a key on another host",
         [&](const QByteArray& own) { return media(own + "/seg.ts", there + "/key.bin"); }, &otherHost},
        {"segments through a proxy on another host",
         [&](const QByteArray&) { return media(proxiedThere + "/s0.ts"); }, &plainThere},
        {"a variant through a proxy on another host",
         [&](const QByteArray&) { return master(proxiedThere + "/variant.m3u8"); }, &plainThere},
        {"a key through a proxy on another host",
         [&](const QByteArray& own) { return media(own + "/seg.ts", proxiedThere + "/key.bin"); },
         &plainThere},
        {"segments on another port of the same host",
         [&](const QByteArray&) { return media(ownOtherPort + "/seg.ts"); }, &otherPort},
        {"a variant on another port of the same host",
         [&](const QByteArray&) { return master(ownOtherPort + "/variant.m3u8"); }, &otherPort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int contactsBefore = c.target->contacts;
        const int requestsBefore = c.target->requests;
        QByteArray own;
        VeskPlayerLoopbackServer server(
            "127.0.0.1",
            [&](const QByteArray& path) {
                if (path == "/live/oven.m3u8")
                    return playlistHead + c.playlist(own);
                // What the playlist names on its own host over https: a segment of nothing.
                return tsHead + QByteArray(188 * 4, '\0');
            },
            authority.serverConfiguration("127.0.0.1"));
        own = "https://127.0.0.1:" + QByteArray::number(server.port());
        KOMpvPlayer player(KOLivePlayerKindOnDemand, QUrl(QString::fromLatin1(own + "/live/oven.m3u8")),
                           KOLiveStreamOptions::defaultOptions());
        player.play();
        // A playlist that leads to nothing playable ends the file: an error, or the end of it.
        ASSERT_TRUE(KTTestSupport::waitUntil([&] {
            return player.status() == KOLivePlayerStatusError ||
                   player.status() == KOLivePlayerStatusCompleted;
        })) << int(player.status());
        // The environment's server was reached under its trust and handed out its playlist ...
        EXPECT_TRUE(server.paths.contains("/live/oven.m3u8")) << server.paths.join(' ').toStdString();
        // ... and what it named where the trust must not go was not reached: no connection, no
        // handshake, no request.
        EXPECT_EQ(c.target->contacts, contactsBefore);
        EXPECT_EQ(c.target->requests, requestsBefore);
        player.stop();
    }

    // What a playlist names on its own server is played, through the tunnel: its variant and
    // segments are asked for, and the tunnel's key goes no further than the tunnel.
    VeskPlayerLoopbackServer server(
        "127.0.0.1",
        [&](const QByteArray& path) {
            if (path == "/live/oven.m3u8")
                return playlistHead + master("variant.m3u8");
            return path.contains(".m3u8") ? playlistHead + media("/live/seg.ts")
                                          : tsHead + QByteArray(188 * 4, '\0');
        },
        authority.serverConfiguration("127.0.0.1"));
    KOMpvPlayer player(KOLivePlayerKindOnDemand,
                       QUrl(QStringLiteral("https://127.0.0.1:%1/live/oven.m3u8").arg(server.port())),
                       KOLiveStreamOptions::defaultOptions());
    player.play();
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return server.paths.contains("/live/seg.ts"); }))
        << int(player.status()) << " " << server.paths.join(' ').toStdString();
    EXPECT_TRUE(server.paths.contains("/live/variant.m3u8"));
    for (const QByteArray& head : server.heads)
        EXPECT_FALSE(head.toLower().contains("tunnel-key")) << head.toStdString();
    player.stop();
    EXPECT_EQ(KOMpvPlayer::liveCoreCount(), 0);
}

// Under the environment's certificate an rtmps address goes the way of every other scheme: its
// server's certificate must be a server's for the host. One of the same authority for signing code
// or for a client, or a server's for another host, meets the player's TLS handshake and no more:
// the RTMP connect command, with the stream's name and signature, never reaches it.
TEST_F(VeskPlayerTestbedTest, AnRtmpsStreamOnTheEnvironmentsHostReachesOnlyAServersCertificate) {
    const VeskPlayerAuthority authority;
    const VeskPlayerServerTrust trust(authority);
    struct Case {
        const char* what;
        const char* names;
        const char* usage;
        bool reached;
    };
    const Case cases[] = {
        {"a server's certificate", "127.0.0.1", "serverAuth", true},
        {"one that names no use", "127.0.0.1", nullptr, true},
        {"one for signing code", "127.0.0.1", "codeSigning", false},
        {"one for a client", "127.0.0.1", "clientAuth", false},
        {"a server's for another host", "127.0.0.2", "serverAuth", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VeskPlayerRtmpServer server("127.0.0.1", authority.serverConfiguration(c.names, c.usage));
        KOMpvPlayer player(
            KOLivePlayerKindLive,
            QUrl(QStringLiteral("rtmps://127.0.0.1:%1/live/oven-test?sign=s").arg(server.port())),
            KOLiveStreamOptions::defaultOptions());
        player.setAutoReconnect(false);
        player.play();
        ASSERT_TRUE(KTTestSupport::waitUntil([&] {
            return server.connects > 0 || player.status() == KOLivePlayerStatusError;
        })) << int(player.status());
        // The server was met over TLS either way ...
        EXPECT_GE(server.handshakes, 1);
        // ... and the player's command reached a server's certificate alone.
        EXPECT_EQ(server.connects, c.reached ? 1 : 0);
        player.stop();
    }
    EXPECT_EQ(KOMpvPlayer::liveCoreCount(), 0);
}

// A standard playlist names its variants and segments by whole addresses of its own server over
// TLS: they play, through the tunnel (which asks the server with the connection closed after one
// answer, where the player's own client would keep it open).
TEST_F(VeskPlayerTestbedTest, APlaylistNamingItsOwnServerOverTlsPlaysThroughTheTunnel) {
    QString why;
    const QMap<QString, QByteArray> plain = veskPlayerCameraRecording("hls", 3, &why);
    ASSERT_TRUE(plain.contains(QStringLiteral("s2.ts"))) << why.toStdString();
    const QMap<QString, QByteArray> encrypted = veskPlayerCameraRecording("hls", 3, &why, true);
    ASSERT_TRUE(encrypted.contains(QStringLiteral("key.bin"))) << why.toStdString();
    const VeskPlayerAuthority authority;
    const VeskPlayerServerTrust trust(authority);
    // The segments by the base of their addresses; encrypted, the key by its whole address too,
    // in the tag ffmpeg wrote.
    const auto media = [&](const QByteArray& base, bool withKey) {
        QByteArray text = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:0\n";
        if (withKey) {
            const QByteArray index = encrypted.value(QStringLiteral("index.m3u8"));
            const qsizetype tag = index.indexOf("#EXT-X-KEY:");
            text += index.mid(tag, index.indexOf('\n', tag) + 1 - tag)
                        .replace("URI=\"key.bin\"", "URI=\"" + base + "/live/key.bin\"");
        }
        for (int i = 0; i < 3; ++i)
            text += "#EXTINF:1.0,\n" + base + "/live/s" + QByteArray::number(i) + ".ts\r\n";
        return text + "#EXT-X-ENDLIST\n";
    };
    struct Case {
        const char* what;
        bool variant; // a master playlist first, naming its variant by its whole address
        bool upperCase;
        bool withKey;
    };
    const Case cases[] = {
        {"segments", false, false, false},
        {"a variant and its segments", true, false, false},
        {"segments with the scheme and host in capitals", false, true, false},
        {"encrypted segments and their key", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray own;
        VeskPlayerLoopbackServer server(
            "127.0.0.1",
            [&](const QByteArray& path) -> QByteArray {
                const QByteArray playlistHead =
                    "HTTP/1.1 200 OK\r\nContent-Type: application/vnd.apple.mpegurl\r\n\r\n";
                if (path == "/live/oven.m3u8" && c.variant)
                    return playlistHead + "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000,RESOLUTION=640x360\n" +
                           own + "/live/variant.m3u8\n";
                if (path.endsWith(".m3u8"))
                    return playlistHead + media(c.upperCase ? own.toUpper() : own, c.withKey);
                const QMap<QString, QByteArray>& files = c.withKey ? encrypted : plain;
                return "HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\n\r\n" +
                       files.value(QString::fromLatin1(path.mid(6)));
            },
            authority.serverConfiguration("127.0.0.1"));
        own = "https://127.0.0.1:" + QByteArray::number(server.port());
        KOMpvPlayer player(KOLivePlayerKindOnDemand, QUrl(QString::fromLatin1(own + "/live/oven.m3u8")),
                           KOLiveStreamOptions::defaultOptions());
        QList<KOLivePlayerStatus> statuses;
        QObject::connect(&player, &KOLiveStreamPlayer::statusChanged, &server,
                         [&](KOLivePlayerStatus status) { statuses << status; });
        player.play();
        const auto fetched = [&] {
            return server.paths.contains("/live/s0.ts") && server.paths.contains("/live/s1.ts") &&
                   server.paths.contains("/live/s2.ts");
        };
        ASSERT_TRUE(KTTestSupport::waitUntil([&] {
            return (fetched() && statuses.contains(KOLivePlayerStatusPlaying)) ||
                   player.status() == KOLivePlayerStatusError;
        })) << int(player.status())
            << " " << server.paths.join(' ').toStdString();
        EXPECT_TRUE(fetched()) << server.paths.join(' ').toStdString();
        EXPECT_TRUE(statuses.contains(KOLivePlayerStatusPlaying));
        EXPECT_FALSE(statuses.contains(KOLivePlayerStatusError));
        EXPECT_EQ(server.paths.contains("/live/variant.m3u8"), c.variant);
        EXPECT_EQ(server.paths.contains("/live/key.bin"), c.withKey);
        for (const QByteArray& head : server.heads) {
            EXPECT_TRUE(head.contains("\r\nConnection: close")) << head.toStdString();
            EXPECT_FALSE(head.toLower().contains("tunnel-key")) << head.toStdString();
        }
        player.stop();
    }
    EXPECT_EQ(KOMpvPlayer::liveCoreCount(), 0);
}

// Connections from this machine that say nothing, hundreds of them, opened while the camera's
// playlist plays through the tunnel: its next segments still come, and it plays to its end.
TEST_F(VeskPlayerTestbedTest, HundredsOfIdleLocalConnectionsDoNotStopTheCamera) {
    QString why;
    const QMap<QString, QByteArray> segments = veskPlayerCameraRecording("hls", 4, &why);
    ASSERT_TRUE(segments.contains(QStringLiteral("s3.ts"))) << why.toStdString();
    const VeskPlayerAuthority authority;
    const VeskPlayerServerTrust trust(authority);
    struct Idle {
        ~Idle() {
            for (int fd : fds)
                ::close(fd);
        }
        std::vector<int> fds;
    } idle;
    KOMpvPlayer* playing = nullptr;
    int tunnelPort = 0;
    VeskPlayerLoopbackServer server(
        "127.0.0.1",
        [&](const QByteArray& path) -> QByteArray {
            // As the first segment is asked for, 300 connections to the tunnel that send nothing:
            // each is in the tunnel's queue before the player asks for the next one.
            if (path == "/live/s0.ts" && idle.fds.empty() && playing) {
                tunnelPort = veskPlayerTunnelPort(*playing);
                for (int i = 0; tunnelPort > 0 && i < 300; ++i) {
                    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                    sockaddr_in address{};
                    address.sin_family = AF_INET;
                    address.sin_port = htons(quint16(tunnelPort));
                    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
                        idle.fds.push_back(fd);
                    else if (fd >= 0)
                        ::close(fd);
                }
            }
            return veskPlayerRecordedHls(segments, 4, path);
        },
        authority.serverConfiguration("127.0.0.1"));
    KOMpvPlayer player(KOLivePlayerKindOnDemand,
                       QUrl(QStringLiteral("https://127.0.0.1:%1/live/oven.m3u8").arg(server.port())),
                       KOLiveStreamOptions::defaultOptions());
    playing = &player;
    QList<KOLivePlayerStatus> statuses;
    QObject::connect(&player, &KOLiveStreamPlayer::statusChanged, &server,
                     [&](KOLivePlayerStatus status) { statuses << status; });
    // Played once, to its end.
    player.setLoopPlayback(false);
    player.play();
    ASSERT_TRUE(KTTestSupport::waitUntil([&] {
        return player.status() == KOLivePlayerStatusError || player.status() == KOLivePlayerStatusCompleted;
    })) << int(player.status())
        << " " << server.paths.join(' ').toStdString();
    EXPECT_GT(tunnelPort, 0);
    EXPECT_EQ(idle.fds.size(), 300u);
    for (const char* segment : {"/live/s1.ts", "/live/s2.ts", "/live/s3.ts"})
        EXPECT_TRUE(server.paths.contains(segment))
            << segment << ": " << server.paths.join(' ').toStdString();
    EXPECT_EQ(player.status(), KOLivePlayerStatusCompleted);
    EXPECT_FALSE(statuses.contains(KOLivePlayerStatusError));
    player.stop();
}

// A no_proxy setting would send the player's HTTP client past the tunnel, straight to the hosts
// it names, in plain text: under the environment's certificate the stream stops instead, and
// nothing is asked of its server.
TEST_F(VeskPlayerTestbedTest, ANoProxySettingStopsTheEnvironmentsStreamBeforeAnyConnection) {
    const VeskPlayerAuthority authority;
    KTServerTrust::setServerHost(QStringLiteral("127.0.0.1"));
    KTServerTrust::setServerCertificateFiles(QStringLiteral("oven-test"),
                                             {VeskPlayerAuthority::pem(authority.certificate)});
    qputenv("no_proxy", "127.0.0.2");
    struct Reset {
        ~Reset() {
            qunsetenv("no_proxy");
            KTServerTrust::setServerHost(QString());
            KTServerTrust::setServerCertificateFiles(QString(), {});
        }
    } reset;
    VeskPlayerLoopbackServer server(
        "127.0.0.1",
        [](const QByteArray&) {
            return QByteArray(
                "HTTP/1.1 200 OK\r\nContent-Type: application/vnd.apple.mpegurl\r\n\r\n#EXTM3U\n");
        },
        authority.serverConfiguration("127.0.0.1"));
    KOMpvPlayer player(KOLivePlayerKindOnDemand,
                       QUrl(QStringLiteral("https://127.0.0.1:%1/live/oven.m3u8").arg(server.port())),
                       KOLiveStreamOptions::defaultOptions());
    player.play();
    EXPECT_EQ(player.status(), KOLivePlayerStatusError);
    EXPECT_FALSE(KTTestSupport::waitUntil([&] { return server.contacts > 0; }, 300));
    player.stop();
}

// What the tunnel answers one request on a connection of its own, once it has closed it.
QByteArray askPlayerTunnel(const KOPlayerTunnel& tunnel, const QByteArray& request) {
    QTcpSocket socket;
    QByteArray answer;
    bool closed = false;
    QObject::connect(&socket, &QTcpSocket::connected, [&] { socket.write(request); });
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { answer += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, [&] { closed = true; });
    socket.connectToHost(QHostAddress::LocalHost, QUrl(tunnel.proxyUrl()).port());
    EXPECT_TRUE(KTTestSupport::waitUntil([&] { return closed; })) << request.toStdString();
    return answer + socket.readAll();
}

int threadsOfThisProcess() {
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// The tunnel opens only what the player asks for with the tunnel's key, in one plain GET of an
// address on the environment's host and the stream's port, and only to a server whose
// certificate is a server's for that host; anything else is refused before the server is reached.
TEST_F(VeskPlayerTestbedTest, ThePlayersTunnelOpensTheStreamsPortForThePlayerAloneWithAServersCertificate) {
    const VeskPlayerAuthority authority;
    QTemporaryDir folder;
    const QString authorities = folder.filePath(QStringLiteral("authorities.pem"));
    {
        QFile file(authorities);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(VeskPlayerAuthority::pem(authority.certificate));
    }
    const auto answer = [](const QByteArray&) {
        return QByteArray(
            "HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\nConnection: keep-alive\r\n\r\nsegment");
    };
    VeskPlayerLoopbackServer stream("127.0.0.1", answer, authority.serverConfiguration("127.0.0.1"));
    VeskPlayerLoopbackServer otherPort("127.0.0.1", answer, authority.serverConfiguration("127.0.0.1"));
    VeskPlayerLoopbackServer otherHost("127.0.0.2", answer, authority.serverConfiguration("127.0.0.2"));
    VeskPlayerLoopbackServer codeSigning("127.0.0.1", answer,
                                         authority.serverConfiguration("127.0.0.1", "codeSigning"));
    VeskPlayerLoopbackServer clientOnly("127.0.0.1", answer,
                                        authority.serverConfiguration("127.0.0.1", "clientAuth"));
    VeskPlayerLoopbackServer plain("127.0.0.1", answer);
    // The stream's port and the two servers of the other uses are the tunnel's ports: their
    // certificates alone stand in the way.
    const KOPlayerTunnel tunnel(QStringLiteral("127.0.0.1"),
                                {stream.port(), codeSigning.port(), clientOnly.port(), plain.port()},
                                authorities);
    ASSERT_FALSE(tunnel.proxyUrl().isEmpty());
    const QByteArray key = tunnel.keyHeader() + "\r\n";
    const auto get = [](const VeskPlayerLoopbackServer& server, const char* host = "127.0.0.1") {
        return "GET http://" + QByteArray(host) + ":" + QByteArray::number(server.port()) +
               "/live/seg.ts HTTP/1.1\r\n";
    };

    // The player's own request: the segment from the server over TLS, the key kept back.
    const QByteArray served = askPlayerTunnel(tunnel, get(stream) + key + "Range: bytes=0-\r\n\r\n");
    EXPECT_TRUE(served.startsWith("HTTP/1.1 200 OK\r\n")) << served.toStdString();
    EXPECT_TRUE(served.endsWith("\r\n\r\nsegment")) << served.toStdString();
    EXPECT_TRUE(served.contains("Connection: close\r\n"));
    EXPECT_FALSE(served.contains("keep-alive"));
    ASSERT_EQ(stream.heads.size(), 1);
    EXPECT_TRUE(stream.heads[0].startsWith("GET /live/seg.ts HTTP/1.1\r\n")) << stream.heads[0].toStdString();
    EXPECT_TRUE(stream.heads[0].contains("\r\nRange: bytes=0-"));
    EXPECT_FALSE(stream.heads[0].toLower().contains("tunnel-key"));

    struct Case {
        const char* what;
        QByteArray request;
        const char* status;
        VeskPlayerLoopbackServer* server;
    };
    const QByteArray wrongKey = "X-Player-Tunnel-Key: " + QByteArray(64, '0') + "\r\n";
    const Case cases[] = {
        {"without the key", get(stream) + "\r\n", "407", &stream},
        {"with another key", get(stream) + wrongKey + "\r\n", "407", &stream},
        {"a tunnel to the stream's own port",
         "CONNECT 127.0.0.1:" + QByteArray::number(stream.port()) + " HTTP/1.1\r\n" + key + "\r\n", "400",
         &stream},
        {"a tunnel to another host",
         "CONNECT 127.0.0.2:" + QByteArray::number(otherHost.port()) + " HTTP/1.1\r\n" + key + "\r\n", "400",
         &otherHost},
        {"a request with a body",
         "POST http://127.0.0.1:" + QByteArray::number(stream.port()) + "/live HTTP/1.1\r\n" + key +
             "Content-Length: 4\r\n\r\nbody",
         "400", &stream},
        {"another port of the same host", get(otherPort) + key + "\r\n", "403", &otherPort},
        {"another host", get(otherHost, "127.0.0.2") + key + "\r\n", "403", &otherHost},
        {"a field smuggled in with a bare line feed",
         get(stream) + key + "X-A: 1\nGET /other HTTP/1.1\r\n\r\n", "400", &stream},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int contacts = c.server->contacts;
        const QByteArray refused = askPlayerTunnel(tunnel, c.request);
        EXPECT_TRUE(refused.startsWith(QByteArray("HTTP/1.1 ") + c.status)) << refused.toStdString();
        EXPECT_EQ(c.server->contacts, contacts) << "the server was reached";
    }
    // A certificate of the authority for the host, but for signing code or for a client, or a
    // server that speaks no TLS: the request never reaches it.
    for (VeskPlayerLoopbackServer* server : {&codeSigning, &clientOnly, &plain}) {
        const QByteArray refused = askPlayerTunnel(tunnel, get(*server) + key + "\r\n");
        EXPECT_TRUE(refused.startsWith("HTTP/1.1 502")) << refused.toStdString();
        EXPECT_EQ(server->requests, 0) << server->heads.join("|").toStdString();
    }
}

// A playlist passed on through the tunnel names the addresses of the tunnel's host and ports over
// TLS (a line of its own or a tag's URI, in any case) as the tunnel's plain ones, and nothing else
// anew: another port, another host, an address with a user in it stay as they are, for the player
// to refuse. Its length is the new one, however the server framed it; a range of it from its start
// is passed on as the whole playlist, a range of a part of it not at all.
TEST_F(VeskPlayerTestbedTest, ThePlayersTunnelNamesAPlaylistsOwnAddressesAsItsOwn) {
    const VeskPlayerAuthority authority;
    QTemporaryDir folder;
    const QString authorities = folder.filePath(QStringLiteral("authorities.pem"));
    {
        QFile file(authorities);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(VeskPlayerAuthority::pem(authority.certificate));
    }
    QByteArray playlist;
    VeskPlayerLoopbackServer server(
        "127.0.0.1",
        [&](const QByteArray& path) -> QByteArray {
            const QByteArray head = "Content-Type: application/vnd.apple.mpegurl\r\n";
            const QByteArray size = QByteArray::number(playlist.size());
            if (path == "/range.m3u8")
                return "HTTP/1.1 206 Partial Content\r\n" + head + "Content-Range: bytes 0-" +
                       QByteArray::number(playlist.size() - 1) + "/" + size + "\r\n\r\n" + playlist;
            if (path == "/chunked.m3u8") {
                // In three chunks, one with an extension, and a trailer.
                QByteArray chunked;
                for (const QByteArray& piece : {playlist.left(7), playlist.mid(7, 40), playlist.mid(47)})
                    chunked += QByteArray::number(piece.size(), 16) + (piece.size() == 40 ? ";x=1" : "") +
                               "\r\n" + piece + "\r\n";
                return "HTTP/1.1 200 OK\r\n" + head + "Transfer-Encoding: chunked\r\n\r\n" + chunked +
                       "0\r\nX-Trailer: 1\r\n\r\n";
            }
            if (path == "/part.m3u8")
                return "HTTP/1.1 206 Partial Content\r\n" + head + "Content-Range: bytes 0-9/" + size +
                       "\r\n\r\n" + playlist.left(10);
            return "HTTP/1.1 200 OK\r\n" + head + "\r\n" + playlist;
        },
        authority.serverConfiguration("127.0.0.1"));
    const QByteArray port = QByteArray::number(server.port());
    const QByteArray other = QByteArray::number(server.port() == 9 ? 10 : 9);
    playlist = "#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"https://127.0.0.1:" + port +
               "/key.bin\",IV=0x01\n#EXT-X-MAP:URI=\"HTTPS://127.0.0.1:" + port +
               "/init.mp4\"\n#EXTINF:1.0,\nhttps://127.0.0.1:" + port + "/s0.ts?x=1\r\n#EXTINF:1.0,\n" +
               "https://127.0.0.1:" + other + "/s1.ts\n#EXTINF:1.0,\nhttps://127.0.0.2:" + port +
               "/s2.ts\n#EXTINF:1.0,\nhttps://user@127.0.0.1:" + port + "/s3.ts\n#EXTINF:1.0,\ns4.ts\n";
    const QByteArray expected = "#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"http://127.0.0.1:" + port +
                                "/key.bin\",IV=0x01\n#EXT-X-MAP:URI=\"http://127.0.0.1:" + port +
                                "/init.mp4\"\n#EXTINF:1.0,\nhttp://127.0.0.1:" + port + "/s0.ts?x=1\r\n" +
                                playlist.mid(playlist.indexOf("#EXTINF:1.0,\nhttps://127.0.0.1:" + other));
    const KOPlayerTunnel tunnel(QStringLiteral("127.0.0.1"), {server.port()}, authorities);
    const auto get = [&](const char* path) {
        return "GET http://127.0.0.1:" + port + path + " HTTP/1.1\r\n" + tunnel.keyHeader() +
               "\r\nRange: bytes=0-\r\n\r\n";
    };
    for (const char* path : {"/whole.m3u8", "/range.m3u8", "/chunked.m3u8"}) {
        SCOPED_TRACE(path);
        const QByteArray answer = askPlayerTunnel(tunnel, get(path));
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 OK\r\n")) << answer.toStdString();
        EXPECT_TRUE(answer.contains("\r\nContent-Length: " + QByteArray::number(expected.size()) + "\r\n"))
            << answer.toStdString();
        EXPECT_FALSE(answer.contains("Content-Range"));
        EXPECT_EQ(answer.mid(answer.indexOf("\r\n\r\n") + 4), expected);
    }
    const QByteArray part = askPlayerTunnel(tunnel, get("/part.m3u8"));
    EXPECT_TRUE(part.startsWith("HTTP/1.1 502")) << part.toStdString();
    EXPECT_FALSE(part.contains("#EXTM3U"));
}

// A connection holds a thread of the tunnel only once it has sent the player's request: hundreds
// that say nothing cost none and keep nobody waiting, and go once their time is up. Of the
// player's requests a bounded number are served at a time, and the rest refused at once; once
// they are gone it serves again.
TEST_F(VeskPlayerTestbedTest, ThePlayersTunnelGivesSilentConnectionsNoSlotAndServesABoundedNumber) {
    const VeskPlayerAuthority authority;
    QTemporaryDir folder;
    const QString authorities = folder.filePath(QStringLiteral("authorities.pem"));
    {
        QFile file(authorities);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(VeskPlayerAuthority::pem(authority.certificate));
    }
    VeskPlayerLoopbackServer stream(
        "127.0.0.1", [](const QByteArray&) { return QByteArray("HTTP/1.1 200 OK\r\n\r\nsegment"); },
        authority.serverConfiguration("127.0.0.1"));
    // A server that takes each connection and never answers: a request to it keeps its slot.
    QSslServer silent;
    silent.setSslConfiguration(authority.serverConfiguration("127.0.0.1"));
    int silentlyHeld = 0;
    QObject::connect(&silent, &QTcpServer::pendingConnectionAvailable, &silent, [&] {
        while (QTcpSocket* socket = silent.nextPendingConnection()) {
            socket->setParent(&silent);
            ++silentlyHeld;
        }
    });
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    const KOPlayerTunnel tunnel(QStringLiteral("127.0.0.1"), {stream.port(), silent.serverPort()},
                                authorities);
    ASSERT_FALSE(tunnel.proxyUrl().isEmpty());
    const auto get = [&](int port) {
        return "GET http://127.0.0.1:" + QByteArray::number(port) + "/s.ts HTTP/1.1\r\n" +
               tunnel.keyHeader() + "\r\n\r\n";
    };
    const int threadsBefore = threadsOfThisProcess();

    // 250 connections that say nothing, as one on the machine could open.
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    int dropped = 0;
    for (int i = 0; i < 250; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        QObject::connect(socket.get(), &QTcpSocket::disconnected, [&dropped] { ++dropped; });
        socket->connectToHost(QHostAddress::LocalHost, QUrl(tunnel.proxyUrl()).port());
        idle.push_back(std::move(socket));
    }
    // Those beyond the ones that may wait go at once, the oldest first; none took a thread.
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return dropped >= 250 - KOPlayerTunnel::MaxWaiting; }))
        << dropped;
    EXPECT_LE(threadsOfThisProcess() - threadsBefore, 0);
    // The player is served while they are open.
    const QByteArray served = askPlayerTunnel(tunnel, get(stream.port()));
    EXPECT_TRUE(served.startsWith("HTTP/1.1 200")) << served.toStdString();
    // The rest go once their time to send a request is up.
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return dropped == 250; })) << dropped;
    idle.clear();

    // Requests the server keeps waiting: as many as the tunnel serves are held, the rest refused.
    std::vector<std::unique_ptr<QTcpSocket>> asks;
    int busy = 0;
    for (int i = 0; i < KOPlayerTunnel::MaxConnections + 4; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        QTcpSocket* s = socket.get();
        QObject::connect(s, &QTcpSocket::connected, [&, s] { s->write(get(silent.serverPort())); });
        QObject::connect(s, &QTcpSocket::readyRead, [&busy, s] {
            if (s->readAll().startsWith("HTTP/1.1 503"))
                ++busy;
        });
        s->connectToHost(QHostAddress::LocalHost, QUrl(tunnel.proxyUrl()).port());
        asks.push_back(std::move(socket));
    }
    ASSERT_TRUE(KTTestSupport::waitUntil([&] {
        return busy >= 4 && silentlyHeld >= KOPlayerTunnel::MaxConnections;
    })) << busy
        << " refused, " << silentlyHeld << " held";
    EXPECT_EQ(busy, 4);
    EXPECT_EQ(silentlyHeld, KOPlayerTunnel::MaxConnections);
    EXPECT_LE(threadsOfThisProcess() - threadsBefore, KOPlayerTunnel::MaxConnections);
    asks.clear();
    // With the held ones gone, the player is served again.
    QByteArray again;
    ASSERT_TRUE(KTTestSupport::waitUntil([&] {
        again = askPlayerTunnel(tunnel, get(stream.port()));
        return again.startsWith("HTTP/1.1 200");
    })) << again.toStdString();
}

// Under the environment's certificate every scheme the media library would speak TLS over is either
// refused or carried by the player's tunnel, whether the address itself names it or a playlist or a
// redirect it leads to does. A server on the environment's host whose certificate is no server's
// for that host (one for signing code, one that signs itself, one for another host) meets at most
// a handshake: nothing of the stream reaches it (no request with the signature, no OPTIONS, no
// RTMP handshake or connect, no selector).
TEST_F(VeskPlayerTestbedTest, EveryTlsSchemeIsRefusedOrTunnelledAndNothingReachesABadCertificate) {
    const VeskPlayerAuthority authority;
    const VeskPlayerServerTrust trust(authority);
    // In the addresses and answers below, {bad} is the bad server (127.0.0.1:port), {plain} a plain
    // server on another host and {own} the environment's server with its own certificate.
    struct Row {
        const char* what;
        const char* address;
        // Refused by the player at once, before anything is opened; else the tunnel carries it, or
        // what names the bad server is refused on the way.
        bool refused;
    };
    const Row rows[] = {
        {"https, through the tunnel", "https://{bad}/live/oven.m3u8?sign=S", false},
        {"rtmps, through the tunnel's pipe", "rtmps://{bad}/live/oven-test?sign=S", false},
        {"rtmpts", "rtmpts://{bad}/live/oven-test?sign=S", true},
        {"rtsps", "rtsps://{bad}/live/oven-test?sign=S", true},
        {"gophers", "gophers://{bad}/1/oven?sign=S", true},
        {"tls", "tls://{bad}/?sign=S", true},
        {"hls over https", "hls+https://{bad}/live/oven.m3u8?sign=S", true},
        {"crypto over https", "crypto+https://{bad}/live/s0.ts?sign=S", true},
        {"async over https", "async:https://{bad}/live/oven.mp4?sign=S", true},
        {"cache over https", "cache:https://{bad}/live/oven.mp4?sign=S", true},
        {"concat of https", "concat:https://{bad}/s0.ts?sign=S|https://{bad}/s1.ts", true},
        {"subfile of https", "subfile,,0,1000,:https://{bad}/live/s0.ts?sign=S", true},
        {"lavf prefix", "lavf://rtmpts://{bad}/live/oven-test?sign=S", true},
        {"ffmpeg prefix", "ffmpeg://rtsps://{bad}/live/oven-test?sign=S", true},
        {"davs", "davs://{bad}/live/oven.mp4?sign=S", true},
        {"an HLS playlist on another host naming them", "http://{plain}/live/hls.m3u8", false},
        {"a plain playlist on another host naming them", "http://{plain}/live/list.m3u", false},
        {"a redirect on another host to rtsps", "http://{plain}/live/redirect.mp4", false},
        {"a redirect on another host to https", "http://{plain}/live/redirect-https.mp4", false},
        {"an HLS playlist of the environment naming them", "https://{own}/live/hls.m3u8", false},
        {"a plain playlist of the environment naming them", "https://{own}/live/list.m3u", false},
    };
    // What the playlists name: the bad server over each TLS scheme the library knows.
    const QByteArray named[] = {
        "https://{bad}/live/s0.ts?sign=S", "rtmpts://{bad}/live/s1.ts?sign=S",
        "rtsps://{bad}/live/s2?sign=S",    "gophers://{bad}/1/s3?sign=S",
        "tls://{bad}/s4?sign=S",           "hls+https://{bad}/live/s5.m3u8",
        "crypto+https://{bad}/live/s6.ts", "rtmps://{bad}/live/s7?sign=S",
    };
    QByteArray bad, plainHost, own;
    const auto filled = [&](QByteArray text) {
        return text.replace("{bad}", bad).replace("{plain}", plainHost).replace("{own}", own);
    };
    const auto answer = [&](const QByteArray& path) -> QByteArray {
        QByteArray body;
        if (path.endsWith("hls.m3u8")) {
            body = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:0\n";
            for (const QByteArray& address : named)
                body += "#EXTINF:1.0,\n" + filled(address) + "\n";
            return "HTTP/1.1 200 OK\r\nContent-Type: application/vnd.apple.mpegurl\r\n\r\n" + body +
                   "#EXT-X-ENDLIST\n";
        }
        if (path.endsWith("list.m3u")) {
            body = "#EXTM3U\n";
            for (const QByteArray& address : named)
                body += filled(address) + "\n";
            return "HTTP/1.1 200 OK\r\nContent-Type: audio/x-mpegurl\r\n\r\n" + body;
        }
        const QByteArray to = path.contains("redirect-https") ? "https://{bad}/live/oven.mp4?sign=S"
                                                              : "rtsps://{bad}/live/oven-test?sign=S";
        return "HTTP/1.1 302 Found\r\nLocation: " + filled(to) + "\r\n\r\n";
    };
    VeskPlayerLoopbackServer plain("127.0.0.2", answer);
    VeskPlayerLoopbackServer environment("127.0.0.1", answer, authority.serverConfiguration("127.0.0.1"));
    plainHost = "127.0.0.2:" + QByteArray::number(plain.port());
    own = "127.0.0.1:" + QByteArray::number(environment.port());

    struct Leaf {
        const char* what;
        QSslConfiguration tls;
    };
    const Leaf leaves[] = {
        {"a certificate for signing code", authority.serverConfiguration("127.0.0.1", "codeSigning")},
        {"a certificate that signs itself", authority.selfSignedConfiguration("127.0.0.1")},
        {"a server's certificate for another host", authority.serverConfiguration("127.0.0.2", "serverAuth")},
    };
    for (const Leaf& leaf : leaves) {
        SCOPED_TRACE(leaf.what);
        VeskPlayerTlsSink sink("127.0.0.1", leaf.tls);
        bad = "127.0.0.1:" + QByteArray::number(sink.port());
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            const QUrl address(QString::fromLatin1(filled(row.address)));
            const int plainRequests = plain.requests;
            const int ownRequests = environment.requests;
            const int handshakes = sink.handshakes;
            KOMpvPlayer player(KOLivePlayerKindOnDemand, address, KOLiveStreamOptions::defaultOptions());
            player.setLoopPlayback(false);
            player.setAutoReconnect(false);
            player.play();
            if (row.refused) {
                EXPECT_EQ(player.status(), KOLivePlayerStatusError);
                EXPECT_EQ(KOMpvPlayer::liveCoreCount(), 0);
            }
            ASSERT_TRUE(KTTestSupport::waitUntil([&] {
                return player.status() == KOLivePlayerStatusError ||
                       player.status() == KOLivePlayerStatusCompleted || !sink.received.isEmpty();
            })) << int(player.status());
            EXPECT_EQ(sink.received, QByteArray()) << address.toString().toStdString();
            // What carried the row was met: the bad server by the tunnel, or the server that names it.
            const QByteArray through(row.address);
            if (through.contains("{bad}") && !row.refused) {
                EXPECT_GT(sink.handshakes, handshakes);
            }
            if (through.contains("{plain}")) {
                EXPECT_GT(plain.requests, plainRequests);
            }
            if (through.contains("{own}")) {
                EXPECT_GT(environment.requests, ownRequests);
            }
            player.stop();
            sink.received.clear();
        }
    }
    EXPECT_EQ(KOMpvPlayer::liveCoreCount(), 0);
}

// Another local account's processes connect to the tunnel's port and close at once, in a loop, all
// the while the camera's playlist plays through the tunnel: every segment is still served, and the
// stream plays to its end, which is reported only once it has come. The server holds the playlist
// until the flood is on, so that every segment is asked for in the middle of it.
TEST_F(VeskPlayerTestbedTest, ConnectAndCloseLoopsFromAnotherAccountDoNotStopTheCamera) {
    constexpr int segmentCount = 12;
    QString why;
    const QMap<QString, QByteArray> segments = veskPlayerCameraRecording("hls", segmentCount, &why);
    ASSERT_TRUE(segments.contains(QStringLiteral("s%1.ts").arg(segmentCount - 1))) << why.toStdString();
    const VeskPlayerAuthority authority;
    const VeskPlayerServerTrust trust(authority);
    VeskPlayerLoopbackServer server(
        "127.0.0.1",
        [&](const QByteArray& path) { return veskPlayerRecordedHls(segments, segmentCount, path); },
        authority.serverConfiguration("127.0.0.1"));
    // The whole stream is read ahead, so that every segment is asked for at once, in the middle of
    // the flood, however slowly a loaded machine plays it afterwards.
    KOLiveStreamOptions options = KOLiveStreamOptions::defaultOptions();
    options.setValue(KOLiveStreamOptions::MaxBufferMs, (segmentCount + 4) * 1000);
    KOMpvPlayer player(KOLivePlayerKindOnDemand,
                       QUrl(QStringLiteral("https://127.0.0.1:%1/live/oven.m3u8").arg(server.port())),
                       options);
    player.setLoopPlayback(false);
    const auto served = [&] {
        int count = 0;
        for (int i = 0; i < segmentCount; ++i)
            count += server.paths.contains("/live/s" + QByteArray::number(i) + ".ts") ? 1 : 0;
        return count;
    };
    QList<KOLivePlayerStatus> statuses;
    int servedAtTheEnd = -1;
    QObject::connect(&player, &KOLiveStreamPlayer::statusChanged, &server, [&](KOLivePlayerStatus status) {
        statuses << status;
        if (status == KOLivePlayerStatusCompleted || status == KOLivePlayerStatusError)
            servedAtTheEnd = served();
    });
    server.hold();
    player.play();
    const int tunnelPort = veskPlayerTunnelPort(player);
    ASSERT_GT(tunnelPort, 0);
    // Two processes: one alone already kept every request out of the old tunnel, while four, next
    // to seven more copies of this case and as many busy loops, slowed a sound tunnel to a few
    // segments a minute. The thirteen requests still take their turns with the flood's connections
    // for the tunnel's queue, so they are waited for twice the common deadline, and the flood
    // lasts as long.
    constexpr int floodMs = 2 * KTTestSupport::realPartDeadlineMs;
    VeskPlayerFlood flood(2, floodMs / 1000);
    flood.start(quint16(tunnelPort));
    if (!flood.flooding(&why))
        GTEST_SKIP() << why.toStdString();
    EXPECT_EQ(served(), 0);
    server.release();
    // The flood lasts until the tunnel has done its part; the rest of the stream plays at the pace
    // the machine allows.
    ASSERT_TRUE(KTTestSupport::waitUntil(
        [&] {
            return served() == segmentCount || player.status() == KOLivePlayerStatusError ||
                   player.status() == KOLivePlayerStatusCompleted;
        },
        floodMs))
        << int(player.status()) << " " << server.paths.join(' ').toStdString();
    EXPECT_TRUE(flood.stop()) << "the flood ended before the last segment was served";
    ASSERT_TRUE(KTTestSupport::waitUntil([&] {
        return player.status() == KOLivePlayerStatusError || player.status() == KOLivePlayerStatusCompleted;
    })) << int(player.status())
        << " " << server.paths.join(' ').toStdString();
    EXPECT_EQ(served(), segmentCount) << server.paths.join(' ').toStdString();
    EXPECT_EQ(player.status(), KOLivePlayerStatusCompleted);
    EXPECT_EQ(servedAtTheEnd, segmentCount);
    EXPECT_FALSE(statuses.contains(KOLivePlayerStatusError));
    player.stop();
}

// A stream that ends short of its length (its last segments could not be fetched) has failed:
// the camera page hears an error and tries once more, where a whole stream goes round again.
TEST_F(VeskPlayerTestbedTest, AStreamThatEndsShortOfItsLengthIsAnErrorThePageRetries) {
    QString why;
    const QMap<QString, QByteArray> segments = veskPlayerCameraRecording("hls", 4, &why);
    ASSERT_TRUE(segments.contains(QStringLiteral("s3.ts"))) << why.toStdString();
    bool truncated = false;
    VeskPlayerLoopbackServer server("127.0.0.2", [&](const QByteArray& path) -> QByteArray {
        if (truncated && (path == "/live/s2.ts" || path == "/live/s3.ts"))
            return "HTTP/1.1 404 Not Found\r\n\r\n";
        return veskPlayerRecordedHls(segments, 4, path);
    });
    const QUrl address(QStringLiteral("http://127.0.0.2:%1/live/oven.m3u8").arg(server.port()));
    KOVeskPlayerController page;
    int errors = 0;
    int stops = 0;
    page.setPlayErrorCallback([&errors] { ++errors; });
    page.setPlayStopCallback([&stops] { ++stops; });
    const auto requests = [&](const QByteArray& path) { return int(server.paths.count(path)); };

    // Whole, it goes round: played past three of its four seconds, it starts again, and nothing fails.
    page.setUrl(address);
    auto* player = qobject_cast<KOMpvPlayer*>(page.player());
    ASSERT_NE(player, nullptr);
    double furthest = 0;
    ASSERT_TRUE(KTTestSupport::waitUntil([&] {
        const double at = player->propertyValue("time-pos").toDouble();
        furthest = std::max(furthest, at);
        return (furthest > 3 && at < 1) || player->status() == KOLivePlayerStatusError;
    })) << int(player->status())
        << " at " << furthest << " " << server.paths.join(' ').toStdString();
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(stops, 0);
    EXPECT_TRUE(player->isPlaying()) << int(player->status());
    page.stop();

    // Its last two segments gone, it ends two seconds short: an error, never a finished stream.
    truncated = true;
    stops = 0;
    QList<KOLivePlayerStatus> statuses;
    page.play();
    QObject::connect(player, &KOLiveStreamPlayer::statusChanged, &server,
                     [&](KOLivePlayerStatus status) { statuses << status; });
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return errors > 0; }))
        << int(player->status()) << " " << server.paths.join(' ').toStdString();
    EXPECT_EQ(player->status(), KOLivePlayerStatusError);
    EXPECT_FALSE(statuses.contains(KOLivePlayerStatusCompleted));
    EXPECT_EQ(stops, 0);
    // The page tries once more, 3 s later: the stream is asked for again.
    const int playlists = requests("/live/oven.m3u8");
    clock->advance(3000);
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return requests("/live/oven.m3u8") > playlists; }))
        << server.paths.join(' ').toStdString();
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return errors == 2; })) << errors;
    EXPECT_FALSE(statuses.contains(KOLivePlayerStatusCompleted));
    page.stop();

    // Played once through, with no page around it, the same end is an error too.
    KOMpvPlayer once(KOLivePlayerKindOnDemand, address, KOLiveStreamOptions::defaultOptions());
    once.setLoopPlayback(false);
    once.play();
    ASSERT_TRUE(KTTestSupport::waitUntil([&] {
        return once.status() == KOLivePlayerStatusError || once.status() == KOLivePlayerStatusCompleted;
    })) << int(once.status());
    EXPECT_EQ(once.status(), KOLivePlayerStatusError);
    once.stop();
    EXPECT_EQ(KOMpvPlayer::liveCoreCount(), 0);
}

// The camera over rtmps on the environment's host comes through the tunnel's pipe, which takes
// only this process's connections. While another account's processes connect to it and close at
// once, in a loop, the player's own connection is still taken: the stream breaks off and the
// player opens it again through the pipe, and the picture goes on.
TEST_F(VeskPlayerTestbedTest, TheTunnelsPipeTakesThePlayerThroughConnectAndCloseLoopsFromAnotherAccount) {
    TestCamera camera;
    QString why;
    ASSERT_TRUE(camera.start(QStringLiteral("oven-pipe"), &why)) << why.toStdString();
    const VeskPlayerAuthority authority;
    const VeskPlayerServerTrust trust(authority);
    VeskPlayerTlsRelay relay(authority.serverConfiguration("127.0.0.1"), camera.port());
    QUrl address(camera.url());
    address.setScheme(QStringLiteral("rtmps"));
    address.setPort(relay.port());
    KOLiveStreamOptions options = KOLiveStreamOptions::defaultOptions();
    options.setValue(KOLiveStreamOptions::PreferredFormat, QStringLiteral("flv"));
    KOMpvPlayer player(KOLivePlayerKindLive, address, options);
    auto* stream = qobject_cast<KOLiveStreamView*>(player.view());
    ASSERT_TRUE(stream);
    int shown = 0;
    QObject::connect(stream, &KOLiveStreamView::frameShown, stream, [&shown] { ++shown; });
    player.play();
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return shown >= 3; }))
        << int(player.status()) << "; publisher: " << camera.publisherLog().toStdString();
    // The pipe's port, as the player is playing through it.
    const QRegularExpression pipe(QStringLiteral("^rtmp://127\\.0\\.0\\.1:(\\d+)/"));
    const int pipePort = pipe.match(player.propertyValue("path")).captured(1).toInt();
    ASSERT_GT(pipePort, 0) << player.propertyValue("path").toStdString();
    ASSERT_EQ(relay.connections, 1);
    VeskPlayerFlood flood;
    flood.start(quint16(pipePort));
    if (!flood.flooding(&why))
        GTEST_SKIP() << why.toStdString();

    // The stream breaks off; the player opens it again through the pipe, and its picture comes.
    int reopenedAt = -1;
    QObject::connect(&player, &KOLiveStreamPlayer::statusChanged, stream, [&](KOLivePlayerStatus status) {
        if (status == KOLivePlayerStatusAutoReconnecting)
            reopenedAt = shown;
    });
    PlayerLogCapture log;
    relay.dropAll();
    // The flood lasts until the pipe has taken the player's connection again; the picture then
    // comes at the pace the machine allows.
    ASSERT_TRUE(KTTestSupport::waitUntil([&] {
        if (player.status() == KOLivePlayerStatusAutoReconnecting)
            clock->advance(KOMpvPlayer::ReconnectDelayMs);
        return relay.connections == 2 || player.status() == KOLivePlayerStatusError;
    })) << int(player.status())
        << " log: " << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(flood.stop()) << "the flood ended before the pipe took the player again";
    ASSERT_TRUE(KTTestSupport::waitUntil([&] {
        if (player.status() == KOLivePlayerStatusAutoReconnecting)
            clock->advance(KOMpvPlayer::ReconnectDelayMs);
        return (reopenedAt >= 0 && shown >= reopenedAt + 5) || player.status() == KOLivePlayerStatusError;
    })) << int(player.status())
        << " reopened at " << reopenedAt << " shown " << shown
        << " log: " << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(relay.connections, 2);
    EXPECT_EQ(player.status(), KOLivePlayerStatusPlaying);
    player.stop();
}
