// One trust for every HTTPS client of the app: requests and pictures follow the server
// certificate the settings name, and a change of certificate (an environment switch) takes
// effect at once, without a restart.
#include "KPNetworkTestSupport.h"

#include "KTFileDownload.h"
#include "KTImageCache.h"
#include "KTQtServerTrust.h"
#include "KTServerTrust.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// A second server with a certificate of its own, as another environment would have.
struct KPTrustOtherServer {
    QTemporaryDir folder;
    KPTestCertificate certificate;
    KPTestHttpsServer server;
    KPTrustOtherServer() {
        certificate = KPTestCertificate::generate(folder.path(), QStringLiteral("korvel-other-server"),
                                                  QStringLiteral("IP:127.0.0.1"));
        EXPECT_TRUE(server.start(certificate));
    }
    ~KPTrustOtherServer() {
        for (auto* manager : KPNetworkModule::shareModule()->findChildren<QNetworkAccessManager*>())
            manager->clearConnectionCache();
        server.stop();
    }
};

class KPNetworkTrustTest : public KPNetworkTest {
protected:
    // True when a plain request to base got the server's answer.
    static bool reaches(const QString& base) {
        KPNetworkRequest r;
        r.setBaseURL(base);
        r.setRequestURL(QStringLiteral("/echo"));
        const auto response = sendAndWait(&r);
        return response && response->isSuccess();
    }
    // The picture the image cache brings from url; null when it could not.
    static QImage picture(KTImageCache& cache, const QString& url) {
        bool done = false;
        QImage image;
        cache.load(QUrl(url), nullptr, [&](const QImage& img) {
            image = img;
            done = true;
        });
        EXPECT_TRUE(KTTestSupport::waitUntil([&] { return done; }));
        return image;
    }
};

} // namespace

TEST_F(KPNetworkTrustTest, SwitchingTheCertificateTakesEffectForRequestsAndPictures) {
    KPTrustOtherServer other;
    QTemporaryDir cacheFolder;
    KTImageCache cache(cacheFolder.path());
    KPNetworkConfigure* config = KPNetworkConfigure::shareInstance();

    // The first environment: its server is trusted, the other one is not, for both clients.
    ASSERT_TRUE(reaches(server()));
    EXPECT_FALSE(reaches(other.server.baseUrl()));
    EXPECT_FALSE(picture(cache, server() + "/picture").isNull());
    EXPECT_TRUE(picture(cache, other.server.baseUrl() + "/picture?a").isNull());

    // Another environment with its own certificate, in another folder: no restart.
    const quint64 before = KTServerTrust::generation();
    KPNetworkModule::setCertificateSearchPaths(
        {other.folder.path(), KPNetworkTestSupport::certificateFolder()});
    config->setSecurityCerName(QStringLiteral("korvel-other-server"));
    EXPECT_GT(KTServerTrust::generation(), before);
    EXPECT_TRUE(reaches(other.server.baseUrl()));
    EXPECT_FALSE(reaches(server())) << "the old server's certificate is no longer trusted";
    const QImage image = picture(cache, other.server.baseUrl() + "/picture?b");
    EXPECT_EQ(image.size(), QSize(4, 3));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0x20, 0x80, 0xE0));

    // And back.
    config->setSecurityCerName(QStringLiteral("korvel-test-server"));
    EXPECT_TRUE(reaches(server()));
    EXPECT_FALSE(reaches(other.server.baseUrl()));
}

TEST_F(KPNetworkTrustTest, NamingTheSameCertificateAgainKeepsTheTrustAndItsConnections) {
    ASSERT_TRUE(reaches(server()));
    const quint64 before = KTServerTrust::generation();
    const auto certificates = KTQtServerTrust::serverCertificates();
    ASSERT_EQ(certificates.size(), 1);
    KPNetworkConfigure::shareInstance()->setSecurityCerName(QStringLiteral("korvel-test-server"));
    EXPECT_EQ(KTServerTrust::generation(), before);
    EXPECT_EQ(KTQtServerTrust::serverCertificates(), certificates);
    EXPECT_TRUE(KTQtServerTrust::configuration().caCertificates().contains(certificates.first()));
    // No certificate named: the system's authorities only, peers still verified.
    KPNetworkConfigure::shareInstance()->setSecurityCerName(QString());
    EXPECT_TRUE(KTQtServerTrust::serverCertificates().isEmpty());
    EXPECT_EQ(KTQtServerTrust::configuration().peerVerifyMode(), QSslSocket::VerifyPeer);
    EXPECT_FALSE(reaches(server()));
}

// The same certificate from another file (another environment's name, PEM where it was DER)
// changes nothing of the trust: the connections verified under it stay in use.
TEST_F(KPNetworkTrustTest, TheSameCertificateFromAnotherFileKeepsTheConnections) {
    ASSERT_TRUE(reaches(server()));
    const int connection = KPNetworkTestSupport::server().lastRequest().remotePort;
    QTemporaryDir folder;
    ASSERT_TRUE(QFile::copy(KPNetworkTestSupport::certificate().certPemPath,
                            folder.filePath(QStringLiteral("korvel-same-server.cer"))));
    KPNetworkModule::setCertificateSearchPaths({folder.path(), KPNetworkTestSupport::certificateFolder()});
    KPNetworkConfigure::shareInstance()->setSecurityCerName(QStringLiteral("korvel-same-server"));
    ASSERT_TRUE(reaches(server()));
    EXPECT_EQ(KPNetworkTestSupport::server().lastRequest().remotePort, connection);
}

// The server certificate vouches for the environment's own server only: presented under another
// host name, the same certificate is verified against the system's authorities alone, for
// requests and pictures alike.
TEST_F(KPNetworkTrustTest, TheServerCertificateIsTrustedForTheServersHostOnly) {
    QTemporaryDir folder;
    const KPTestCertificate certificate = KPTestCertificate::generate(
        folder.path(), QStringLiteral("korvel-two-names"), QStringLiteral("IP:127.0.0.1,DNS:localhost"));
    KPTestHttpsServer twoNames;
    ASSERT_TRUE(twoNames.start(certificate));
    KPNetworkModule::setCertificateSearchPaths({folder.path(), KPNetworkTestSupport::certificateFolder()});
    KPNetworkConfigure* config = KPNetworkConfigure::shareInstance();
    config->setSecurityCerName(QStringLiteral("korvel-two-names"));
    QTemporaryDir cacheFolder;
    KTImageCache cache(cacheFolder.path());
    const QString byAddress = QStringLiteral("https://127.0.0.1:%1").arg(twoNames.port());
    const QString byName = QStringLiteral("https://localhost:%1").arg(twoNames.port());
    struct Row {
        QString environment;
        QString asked;
        bool trusted;
    } rows[] = {
        {byAddress, byAddress, true},
        {byAddress, byName, false},
        {byName, byName, true},
        {byName, byAddress, false},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE((row.environment + QStringLiteral(" asked ") + row.asked).toStdString());
        config->setGeneralServer(row.environment);
        EXPECT_EQ(reaches(row.asked), row.trusted);
        EXPECT_EQ(!picture(cache, row.asked + QStringLiteral("/picture?%1").arg(++n)).isNull(), row.trusted);
    }
    for (auto* manager : KPNetworkModule::shareModule()->findChildren<QNetworkAccessManager*>())
        manager->clearConnectionCache();
}

// Followed to another host, a redirect leaves the server's trust behind: a picture or a file the
// server sends on elsewhere is fetched there under the system's authorities alone, while one it
// keeps on its own host (any port) still arrives.
TEST_F(KPNetworkTrustTest, ARedirectToAnotherHostLeavesTheServersTrustBehind) {
    QTemporaryDir folder;
    const KPTestCertificate certificate = KPTestCertificate::generate(
        folder.path(), QStringLiteral("korvel-two-names"), QStringLiteral("IP:127.0.0.1,DNS:localhost"));
    // Both present the environment's certificate, which names either host: only the trust the
    // request goes out under tells them apart.
    KPTestHttpsServer own;
    KPTestHttpsServer elsewhere;
    ASSERT_TRUE(own.start(certificate));
    ASSERT_TRUE(elsewhere.start(certificate));
    KPNetworkModule::setCertificateSearchPaths({folder.path(), KPNetworkTestSupport::certificateFolder()});
    KPNetworkConfigure* config = KPNetworkConfigure::shareInstance();
    config->setSecurityCerName(QStringLiteral("korvel-two-names"));
    config->setGeneralServer(own.baseUrl());
    QTemporaryDir cacheFolder;
    KTImageCache cache(cacheFolder.path());
    struct Row {
        QString target;
        bool arrives;
    } rows[] = {
        {own.baseUrl(), true},
        {QStringLiteral("https://127.0.0.1:%1").arg(elsewhere.port()), true},
        {QStringLiteral("https://localhost:%1").arg(elsewhere.port()), false},
        {QStringLiteral("https://localhost:%1").arg(own.port()), false},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.target.toStdString());
        const QString target = row.target + QStringLiteral("/picture?%1").arg(++n);
        const QString address = own.baseUrl() + QStringLiteral("/redirect?to=") +
                                QString::fromLatin1(QUrl::toPercentEncoding(target));
        const QImage image = picture(cache, address);
        EXPECT_EQ(!image.isNull(), row.arrives);
        if (!image.isNull()) {
            EXPECT_EQ(image.pixelColor(0, 0), QColor(0x20, 0x80, 0xE0));
        }

        bool done = false;
        QByteArray downloaded;
        KTFileDownload::fetch(QUrl(address + QStringLiteral("&file")), 10000, [&](const QString& file, int) {
            QFile f(file);
            if (!file.isEmpty() && f.open(QIODevice::ReadOnly))
                downloaded = f.readAll();
            done = true;
        });
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return done; }));
        EXPECT_EQ(downloaded.startsWith("\x89PNG"), row.arrives);
    }
    for (auto* manager : KPNetworkModule::shareModule()->findChildren<QNetworkAccessManager*>())
        manager->clearConnectionCache();
}

// A certificate file may hold more than the server's own certificate (the authority that signs
// it), and other blocks besides (a key left in it): the requests and the camera player trust the
// same certificates of it, all of them and nothing else, and only for the environment's host.
TEST_F(KPNetworkTrustTest, EveryClientTrustsTheSameCertificatesOfTheFileForTheServersHostOnly) {
    QTemporaryDir folder;
    const KPTestCertificate first = KPTestCertificate::generate(folder.path(), QStringLiteral("korvel-first"),
                                                                QStringLiteral("IP:127.0.0.1"));
    const KPTestCertificate second = KPTestCertificate::generate(
        folder.path(), QStringLiteral("korvel-second"), QStringLiteral("IP:127.0.0.1"));
    const auto bytes = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QFile bundleFile(folder.filePath(QStringLiteral("korvel-bundle.cer")));
    ASSERT_TRUE(bundleFile.open(QIODevice::WriteOnly));
    bundleFile.write(bytes(first.certPemPath) + bytes(first.keyPemPath) + bytes(second.certPemPath));
    bundleFile.close();
    KPNetworkModule::setCertificateSearchPaths({folder.path(), KPNetworkTestSupport::certificateFolder()});
    KPNetworkConfigure::shareInstance()->setSecurityCerName(QStringLiteral("korvel-bundle"));

    const QList<QSslCertificate> trusted = KTQtServerTrust::serverCertificates();
    ASSERT_EQ(trusted.size(), 2);
    EXPECT_EQ(trusted.first(), QSslCertificate::fromData(bytes(first.certPemPath)).value(0));
    EXPECT_EQ(trusted.last(), QSslCertificate::fromData(bytes(second.certPemPath)).value(0));

    const QString host = KTServerTrust::serverHost();
    ASSERT_FALSE(host.isEmpty());
    const QByteArray own = bytes(KTServerTrust::certificateAuthorityFileFor(host));
    const QByteArray elsewhere =
        bytes(KTServerTrust::certificateAuthorityFileFor(QStringLiteral("127.0.0.2")));
    const QList<QSslCertificate> ownAuthorities = QSslCertificate::fromData(own);
    const QList<QSslCertificate> otherAuthorities = QSslCertificate::fromData(elsewhere);
    // For the server's host, the system's authorities and the file's two certificates ...
    ASSERT_EQ(ownAuthorities.size(), otherAuthorities.size() + 2);
    EXPECT_EQ(ownAuthorities.mid(otherAuthorities.size()), trusted);
    EXPECT_FALSE(own.contains("PRIVATE KEY"));
    // ... and for any other host, neither of them.
    for (const QSslCertificate& certificate : trusted)
        EXPECT_FALSE(otherAuthorities.contains(certificate));
    EXPECT_FALSE(KTQtServerTrust::isExtended(QUrl(QStringLiteral("https://127.0.0.2/"))));
    EXPECT_EQ(KTQtServerTrust::configurationFor(QUrl(QStringLiteral("https://127.0.0.2/"))).caCertificates(),
              KTQtServerTrust::systemConfiguration().caCertificates());
}
