// Push set-up, the alias per member and environment, showing notifications in front, and the
// notification service's payload handling with a real local HTTP server for the image.
#include "ShellUiFixture.h"

#include "session/KOServerEnvironment.h"
#include "session/KOServiceKeys.h"
#include "shell/NotificationService.h"

#include <KTPaths.h>
#include <TestSupport.h>

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// Answers every GET with one fixed picture (404 for paths under /missing, a text that is no
// picture for paths under /text, and what serve() was given for paths under /served/NAME).
class ImageServer : public QTcpServer {
public:
    ImageServer() {
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(QColor(0xFF, 0x7A, 0x2F));
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        connect(this, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket]() {
                    const QByteArray request = socket->readAll();
                    const bool missing = request.contains("GET /missing");
                    const bool text = request.contains("GET /text");
                    QByteArray body = missing ? QByteArray("no") : text ? QByteArray("no picture here") : png;
                    for (auto it = served.constBegin(); it != served.constEnd(); ++it)
                        if (request.contains("GET /served/" + it.key() + " "))
                            body = it.value();
                    socket->write(
                        (missing ? "HTTP/1.1 404 Not Found\r\n" : "HTTP/1.1 200 OK\r\n") +
                        QByteArray("Content-Type: image/png\r\nConnection: close\r\nContent-Length: ") +
                        QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost, 0);
    }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }
    // The address under which body is answered.
    QString serve(const QByteArray& name, const QByteArray& body) {
        served.insert(name, body);
        return url(QStringLiteral("/served/") + QString::fromLatin1(name));
    }
    QByteArray png;
    QMap<QByteArray, QByteArray> served;
};

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A whole GIF of one pixel, written out by hand (Qt writes none).
const QByteArray kOnePixelGif =
    QByteArray::fromHex("47494638396101000100800000ffffff00000021f90401000000002c00000000"
                        "010001000002024401003b");

// A GIF written out by a plain encoder: each frame's codes as they come, a clear code before the
// code table would need a wider code. Frames of w x h on a palette of 2^paletteBits colours.
QByteArray encodedGif(int w, int h, int frames, int paletteBits) {
    QByteArray out("GIF89a");
    auto le16 = [&out](int v) {
        out += char(v & 0xFF);
        out += char((v >> 8) & 0xFF);
    };
    le16(w);
    le16(h);
    out += char(0x80 | ((paletteBits - 1) << 4) | (paletteBits - 1));
    out += '\0';
    out += '\0';
    const int colours = 1 << paletteBits;
    for (int i = 0; i < colours; ++i) {
        out += char(i * 37);
        out += char(i * 91);
        out += char(i * 53);
    }
    const int minimumCodeSize = qMax(2, paletteBits);
    const int clear = 1 << minimumCodeSize;
    const int codeSize = minimumCodeSize + 1;
    const int literalsPerRun = clear - 2;
    for (int f = 0; f < frames; ++f) {
        out += QByteArray::fromHex("21f904000a0000"
                                   "00"); // next frame after 0.1 s
        out += char(0x2C);
        le16(0);
        le16(0);
        le16(w);
        le16(h);
        out += '\0';
        out += char(minimumCodeSize);
        QByteArray codes;
        quint32 bits = 0;
        int bitCount = 0;
        auto put = [&](int code) {
            bits |= quint32(code) << bitCount;
            bitCount += codeSize;
            while (bitCount >= 8) {
                codes += char(bits & 0xFF);
                bits >>= 8;
                bitCount -= 8;
            }
        };
        int run = literalsPerRun;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (run == literalsPerRun) {
                    put(clear);
                    run = 0;
                }
                put((x * 7 + y * 3 + f) % colours);
                ++run;
            }
        put(clear + 1);
        if (bitCount > 0)
            codes += char(bits & 0xFF);
        for (qsizetype at = 0; at < codes.size(); at += 255) {
            const QByteArray block = codes.mid(at, 255);
            out += char(block.size());
            out += block;
        }
        out += '\0';
    }
    out += ';';
    return out;
}

// A picture full of detail, so that most of a JPEG of it is the compressed scan.
QImage detailedImage(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    quint32 state = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            state = state * 1664525U + 1013904223U;
            image.setPixel(x, y, state >> 8);
        }
    return image;
}

QByteArray progressiveJpeg(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setProgressiveScanWrite(true);
    writer.write(image);
    return bytes;
}

std::optional<KONotificationContent> prepare(const QVariantMap& userInfo) {
    NotificationService service;
    std::optional<KONotificationContent> delivered;
    int deliveries = 0;
    service.didReceiveNotificationRequest({QStringLiteral("t"), QStringLiteral("b"), {}, userInfo, {}},
                                          [&](const KONotificationContent& c) {
                                              delivered = c;
                                              ++deliveries;
                                          });
    KTTestSupport::waitUntil([&] { return delivered.has_value(); });
    service.serviceExtensionTimeWillExpire(); // never a second delivery
    EXPECT_EQ(deliveries, 1);
    return delivered;
}

} // namespace

using ShellPush = ShellUiTest;

TEST_F(ShellPush, AliasIsTheMemberAndTheTypeOfTheEnvironmentInUse) {
    const QVariantList list = KOServerEnvironment::environments();
    ASSERT_GE(list.size(), 3);
    struct Case {
        QString server;
        QString type;
    };
    const Case cases[] = {
        {QString(), list.last().toMap().value("type").toString()}, // nothing stored: the deployment's
        {list[2].toMap().value("value").toString(), list[2].toMap().value("type").toString()},
        {QStringLiteral("https://nowhere.example/app"), list[1].toMap().value("type").toString()},
    };
    for (const Case& c : cases) {
        if (c.server.isNull())
            KTUserDefaults::standard().removeObject(KOServerEnvironment::CurrentEnvKey);
        else
            KTUserDefaults::standard().setObject(KOServerEnvironment::CurrentEnvKey, c.server);
        EXPECT_EQ(PushLaunch::pushAlias(QStringLiteral("42")), QStringLiteral("42_") + c.type)
            << c.server.toStdString();
    }
}

TEST_F(ShellPush, StoredSessionIsBoundOnceTwoSecondsAfterLaunch) {
    signIn();
    launch({{"remote", true}});
    KOPushClient& client = KOPushClient::shared();
    clock->advance(1999);
    EXPECT_FALSE(client.isSetUp());
    EXPECT_TRUE(client.aliasCalls().isEmpty());
    clock->advance(1);
    clock->advance(0);
    EXPECT_TRUE(client.isSetUp());
    EXPECT_EQ(client.registeredTypes(), 39);
    EXPECT_EQ(client.delegate(), PushLaunch::shareLaunch());
    EXPECT_EQ(client.appKey(), QStringLiteral("5e8a0c3f71b9246d0a8e3c71"));
    EXPECT_EQ(client.channel(), QStringLiteral("App Store"));
    EXPECT_FALSE(client.isProduction());
    EXPECT_FALSE(client.isLogOn());
    EXPECT_EQ(client.launchOptions().value("remote"), QVariant(true));
    EXPECT_FALSE(PushLaunch::shareLaunch()->registrationID().isEmpty());
    using Call = QPair<int, QString>;
    EXPECT_EQ(client.aliasCalls(), QList<Call>({{100, PushLaunch::pushAlias("42")}}));

    // Logout deletes the alias; the next login binds it again.
    KOUserInfo::userInfo()->clearInfoCompletion();
    EXPECT_EQ(client.aliasCalls().last(), Call(101, QString()));
    KOUserInfo::userInfo()->setMember_id(QStringLiteral("77"));
    EXPECT_EQ(client.aliasCalls().last(), Call(100, PushLaunch::pushAlias("77")));
    EXPECT_EQ(client.aliasCalls().size(), 3);
}

TEST_F(ShellPush, LoginBeforeTheRegistrationIdWaitsForIt) {
    launch();
    KOUserInfo::userInfo()->setToken(QStringLiteral("t"));
    KOUserInfo::userInfo()->setMember_id(QStringLiteral("5"));
    EXPECT_TRUE(KOPushClient::shared().aliasCalls().isEmpty());
    clock->advance(2000);
    clock->advance(0);
    // The set-up binds the signed-in user, and the registration id completes the pair once more.
    ASSERT_FALSE(KOPushClient::shared().aliasCalls().isEmpty());
    EXPECT_EQ(KOPushClient::shared().aliasCalls().last(), qMakePair(100, PushLaunch::pushAlias("5")));
}

TEST_F(ShellPush, PushAppKeyIsASetting) {
    KTUserDefaults::standard().setObject(KOServiceKeys::PushAppKeyKey,
                                         QStringLiteral("0123456789abcdef01234567"));
    launch();
    clock->advance(2000);
    EXPECT_EQ(KOPushClient::shared().appKey(), QStringLiteral("0123456789abcdef01234567"));
}

TEST_F(ShellPush, NotificationsInFrontAreShownOnlyToASignedInUserAndTheBadgeIsCleared) {
    PushLaunch* push = PushLaunch::shareLaunch();
    struct Case {
        bool signedIn;
        bool remote;
        int options;
    };
    const Case cases[] = {{false, true, 0}, {true, true, 7}, {true, false, 0}};
    for (const Case& c : cases) {
        KOUserInfo::userInfo()->setToken(c.signedIn ? QStringLiteral("t") : QString());
        KOApplication::sharedApplication().setApplicationIconBadgeNumber(3);
        KOPushClient::shared().setBadge(3);
        int options = -1;
        push->willPresentNotification({QString(), QString(), {}, c.remote}, [&](int o) { options = o; });
        EXPECT_EQ(options, c.options);
        EXPECT_EQ(KOApplication::sharedApplication().applicationIconBadgeNumber(), 0);
        EXPECT_EQ(KOPushClient::shared().badge(), 0);
    }
    // A tap hands the payload to the client only for a signed-in user.
    KOUserInfo::userInfo()->setToken(QString());
    bool done = false;
    push->didReceiveNotificationResponse({QString(), QString(), {{"k", 1}}, true}, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_TRUE(KOPushClient::shared().handledPayloads().isEmpty());
    KOUserInfo::userInfo()->setToken(QStringLiteral("t"));
    push->didReceiveNotificationResponse({QString(), QString(), {{"k", 1}}, true}, {});
    EXPECT_EQ(KOPushClient::shared().handledPayloads().size(), 1);
}

TEST_F(ShellPush, RemoteNotificationCallbackCompletesWithNewData) {
    int result = -1;
    AppDelegate::shared()->didReceiveRemoteNotification({{"a", 1}}, [&](int r) { result = r; });
    EXPECT_EQ(result, AppDelegate::BackgroundFetchResultNewData);
    EXPECT_EQ(KOPushClient::shared().handledPayloads().size(), 1);
}

TEST(ShellNotificationService, ValueLookupSearchesNestedDictionaries) {
    const QVariantMap nested{
        {"a", QVariantMap{{"x", 1}}}, {"b", QVariantMap{{"imagePath", "deep"}}}, {"c", QVariantMap{}}};
    const QVariantMap top{{"imagePath", "top"}, {"z", QVariantMap{{"imagePath", "nested"}}}};
    EXPECT_EQ(NotificationService::getValueForKey("imagePath", nested).toString(), QStringLiteral("deep"));
    EXPECT_EQ(NotificationService::getValueForKey("imagePath", top).toString(), QStringLiteral("top"));
    EXPECT_FALSE(NotificationService::getValueForKey("imagePath", {{"a", 1}}).isValid());
}

TEST(ShellNotificationService, SavedFileNamesNeverLeaveTheTemporaryFolder) {
    EXPECT_EQ(NotificationService::safeFileName(QUrl("https://x.example/img/a.png")),
              QStringLiteral("a.png"));
    EXPECT_EQ(NotificationService::safeFileName(QUrl("https://x.example/img/..%2F..%2Fevil")),
              QStringLiteral("evil"));
    EXPECT_EQ(NotificationService::safeFileName(QUrl("https://x.example/")), QStringLiteral("attachment"));
    EXPECT_EQ(NotificationService::safeFileName(QUrl("https://x.example/..")), QStringLiteral("attachment"));
}

TEST(ShellNotificationService, PayloadWithoutImageIsDeliveredAtOnceWithSoundAndMark) {
    const auto content = prepare({{"msg", "hello"}});
    ASSERT_TRUE(content);
    EXPECT_EQ(content->sound, KONotificationContent::DefaultSound);
    EXPECT_EQ(content->userInfo.value("hasHandled"), QVariant(true));
    EXPECT_EQ(content->userInfo.value("msg"), QVariant("hello"));
    EXPECT_TRUE(content->attachments.isEmpty());
}

TEST(ShellNotificationService, NestedImageAddressBecomesTheOneAttachment) {
    ImageServer server;
    ASSERT_TRUE(server.isListening());
    const auto content = prepare({{"aps", QVariantMap{{"alert", "x"}}},
                                  {"data", QVariantMap{{"imagePath", server.url("/pics/roast.png")}}}});
    ASSERT_TRUE(content);
    ASSERT_EQ(content->attachments.size(), 1);
    EXPECT_EQ(content->attachments[0].identifier, QStringLiteral("attachment"));
    const QString path = content->attachments[0].fileURL.toLocalFile();
    EXPECT_EQ(path, KTPaths::temporary() + QStringLiteral("/roast.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), server.png);
}

TEST(ShellNotificationService, UnreachableOrRefusedImagesStillDeliverWithoutAttachment) {
    ImageServer server;
    const QString refused = QStringLiteral("http://127.0.0.1:1/x.png");
    for (const QString& address :
         {refused, server.url("/missing/x.png"), QStringLiteral("file:///etc/hostname")}) {
        const auto content = prepare({{"imagePath", address}});
        ASSERT_TRUE(content) << address.toStdString();
        EXPECT_TRUE(content->attachments.isEmpty()) << address.toStdString();
        EXPECT_EQ(content->userInfo.value("hasHandled"), QVariant(true));
    }
}

// What the address gave that is no picture is not shown, and does not stay in the temporary
// folder either.
TEST(ShellNotificationService, ADownloadThatIsNoPictureLeavesNothingBehind) {
    ImageServer server;
    ASSERT_TRUE(server.isListening());
    const QString saved = KTPaths::temporary() + QStringLiteral("/notes.png");
    QFile::remove(saved);
    const auto content = prepare({{"imagePath", server.url("/text/notes.png")}});
    ASSERT_TRUE(content);
    EXPECT_TRUE(content->attachments.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(saved));
}

// Only a whole PNG, JPEG or GIF becomes the attachment. A download that merely starts like a
// picture, a picture with something after it, or a picture of another kind is not shown and does
// not stay in the temporary folder, whatever its name says.
TEST(ShellNotificationService, OnlyAWholePngJpegOrGifIsAttached) {
    ImageServer server;
    ASSERT_TRUE(server.isListening());
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(QColor(0x20, 0x80, 0xC0));
    const QByteArray png = encoded(image, "PNG");
    const QByteArray jpeg = encoded(image, "JPEG");
    const QByteArray bmp = encoded(image, "BMP");
    ASSERT_FALSE(png.isEmpty());
    ASSERT_FALSE(jpeg.isEmpty());
    ASSERT_FALSE(bmp.isEmpty());
    const QByteArray text = "<html><body><script>fetch('/steal')</script></body></html>\n";
    // A targa's header: no colour map, true colour, 16 x 12 at 24 bits.
    const QByteArray tgaHeader = QByteArray::fromHex("000002"
                                                     "0000000000"
                                                     "00000000"
                                                     "1000"
                                                     "0c00"
                                                     "1800");
    struct Case {
        const char* name;
        QByteArray body;
        bool attached;
    };
    // Files put together the way an upload check is fooled: a picture, something else, and the
    // format's own end marker at the end; a picture cut short and given one.
    const QByteArray pngEnd = png.right(12); // the IEND chunk
    const QByteArray zip = QByteArray::fromHex("504b0304140000000000") + QByteArray(20, '\0') + "shell.php" +
                           "<?php system($_GET['c']); ?>" + QByteArray::fromHex("504b0506") +
                           QByteArray(18, '\0');
    const QByteArray php = "<?php system($_GET['c']); ?>";
    const QByteArray bigJpeg = encoded(detailedImage(160, 120), "JPEG");
    const QByteArray progressive = progressiveJpeg(detailedImage(64, 48));
    const QByteArray gif = encodedGif(32, 24, 3, 2);
    const QByteArray wideGif = encodedGif(300, 2, 1, 1)
                                   .replace(6, 4,
                                            QByteArray::fromHex("8813"
                                                                "8813"));
    ASSERT_GT(bigJpeg.size(), 10000);
    ASSERT_NE(progressive.size(), 0);
    const Case cases[] = {
        {"whole.png", png, true},
        {"whole-animation.gif", gif, true},
        {"progressive.jpg", progressive, true},
        {"png-zip-iend.png", png + zip + pngEnd, false},
        {"png-php-iend.png", png + php + pngEnd, false},
        {"jpeg-zip-ffd9.jpg", jpeg + zip + "\xff\xd9", false},
        {"jpeg-html-ffd9.jpg", jpeg + text + "\xff\xd9", false},
        {"gif-junk.gif", gif + "JUNK;", false},
        {"gif-script.gif", gif + "\nfetch('/steal?c=' + document.cookie);", false},
        {"half-a-jpeg-ffd9.jpg", bigJpeg.left(bigJpeg.size() / 2) + "\xff\xd9", false},
        {"two-thirds-of-a-gif.gif", gif.left(gif.size() * 2 / 3) + ";", false},
        // Too big to be worth decoding: a screen of 5000 x 5000 (announced by a file of a few
        // hundred bytes), too many frames, too many bytes.
        {"five-thousand-wide.gif", wideGif, false},
        {"many-frames.gif", encodedGif(2, 2, 201, 1), false},
        {"27-megabytes.gif", encodedGif(775, 775, 40, 8), false},
        {"whole.jpg", jpeg, true},
        {"whole.gif", kOnePixelGif, true},
        {"named-as-a-gif.png", kOnePixelGif, true},
        {"png-head.png", png.left(33) + text, false},
        {"gif-head.gif", kOnePixelGif.left(13) + text, false},
        {"bmp-head.bmp", bmp.left(54) + text, false},
        {"jpeg-head.jpg", jpeg.left(20) + text, false},
        {"tga-head.tga", tgaHeader + text, false},
        {"whole.bmp", bmp, false},
        {"png-and-more.png", png + text, false},
        {"cut-short.png", png.left(png.size() - 20) + png.right(12), false},
        {"text.xbm", "#define i_width 8\n#define i_height 2\nstatic char i_bits[] = {\n0x00, 0xff };\n",
         false},
        {"text.pbm", "P1\n4 2\n0 1 0 1\n1 0 1 0\n", false},
        {"script.svg",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"><script>alert(1)</script>"
         "<rect width=\"8\" height=\"8\"/></svg>",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString saved = KTPaths::temporary() + QStringLiteral("/") + QString::fromLatin1(c.name);
        QFile::remove(saved);
        const auto content = prepare({{"imagePath", server.serve(c.name, c.body)}});
        ASSERT_TRUE(content);
        EXPECT_EQ(content->userInfo.value("hasHandled"), QVariant(true));
        if (c.attached) {
            ASSERT_EQ(content->attachments.size(), 1);
            EXPECT_EQ(content->attachments[0].fileURL.toLocalFile(), saved);
            QFile file(saved);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), c.body);
            file.close();
            QFile::remove(saved);
        } else {
            EXPECT_TRUE(content->attachments.isEmpty());
            EXPECT_FALSE(QFileInfo::exists(saved));
        }
    }
}

TEST_F(ShellPush, DeliveredNotificationsAreShownInFrontOnlyForASignedInUser) {
    launch();
    clock->advance(2000);
    KOPushClient& client = KOPushClient::shared();
    const KOPushNotification note{QStringLiteral("烤好了"), QStringLiteral("x"), {{"msg", 1}}, true};
    client.deliverRemoteNotification(note, true);
    EXPECT_EQ(client.desktopNotificationsShown(), 0);
    KOUserInfo::userInfo()->setToken(QStringLiteral("t"));
    client.deliverRemoteNotification(note, true);
    EXPECT_EQ(client.desktopNotificationsShown(), 1);
    KOUserInfo::userInfo()->setToken(QString());
    client.deliverRemoteNotification(note, false);
    EXPECT_EQ(client.desktopNotificationsShown(), 2);
}
