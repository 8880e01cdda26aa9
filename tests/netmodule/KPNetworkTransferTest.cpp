/*
 * Drives downloads, uploads and multipart posts through the shared network module against a real
 * HTTPS server in the same process. A test starts its transfer, spins waitUntil until the
 * completion lambda has filled a local optional, then compares that response with what the server
 * recorded or what lies on disk. The lambdas capture locals by reference, so a transfer has to be
 * over before the locals it writes to go away. Where timing matters, the request is parked at one
 * of the server's gates, and the test waits for it to be held there before it cancels or moves a
 * manual clock.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "KPNetworkTestSupport.h"
#include "KTFileDownload.h"
#include "KTManualScheduler.h"
#include "KTNotificationCenter.h"
#include "KTPaths.h"
#include "TestSupport.h"

namespace {
// The module's texts have a no-break space between the words, so an expected text typed with an
// ordinary space would not compare equal.
const QString nbsp = QString(QChar(0x00A0));
} // namespace

TEST_F(KPNetworkTest, DownloadWithProgressAndDestination) {
    KPNetworkRequest r;
    r.setRequestURL("/download?size=200000");
    r.setRequestMethod(RequestMethodGet);
    const QString target = QDir(KTPaths::documents()).filePath("oven-manual.bin");
    qint64 lastDone = 0, lastTotal = 0;
    int progressCalls = 0;
    std::optional<KPNetworkResponse> response;
    QStringList tokens;
    // Collects the tokens announced while the download runs. The server's /download route sends
    // the header token: download-token, and the check below expects it exactly once.
    KTObserverToken obs = KTNotificationCenter::defaultCenter().addObserver(
        kUserUpdateTokenNotification, nullptr,
        [&](const KTNotification& n) { tokens << n.userInfo.value(KPNetworkResponseTokenKey).toString(); });
    const QString id = KPNetworkModule::shareModule()->sendRequest(
        &r,
        [&](const QUrl& temporary, int status) {
            // The callback is asked for a destination while the body still lies in the temporary
            // file; the address it returns is where the file has to end up.
            EXPECT_TRUE(QFile::exists(temporary.toLocalFile()));
            EXPECT_EQ(status, 200);
            return QUrl::fromLocalFile(target);
        },
        [&](qint64 done, qint64 total) {
            ++progressCalls;
            lastDone = done;
            lastTotal = total;
        },
        [&](const KPNetworkResponse& resp) { response = resp; });
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return response.has_value(); }));
    // The observer writes to the local list tokens, so it is removed while that list is still
    // alive.
    KTNotificationCenter::defaultCenter().removeObserver(obs);
    // How many reports arrive depends on how the body is split on its way, so just the last one is
    // checked exactly: 200000 of 200000.
    EXPECT_GT(progressCalls, 0);
    EXPECT_EQ(lastDone, 200000);
    EXPECT_EQ(lastTotal, 200000);
    EXPECT_EQ(response->status(), ResponseStatusSuccess);
    EXPECT_EQ(response->statueCode(), 200);
    EXPECT_EQ(response->message(), "Download" + nbsp + "Success");
    // The server sent plain bytes, so this JSON object comes from the module: where the file was
    // put and the full address it came from.
    EXPECT_EQ(response->data().toObject().value("filePath").toString(),
              QUrl::fromLocalFile(target).toString());
    EXPECT_EQ(response->data().toObject().value("downloadURL").toString(),
              server() + "/download?size=200000");
    EXPECT_EQ(QFileInfo(target).size(), 200000);
    EXPECT_TRUE(KTTestSupport::isPrivateToTheUser(target));
    EXPECT_EQ(tokens, QStringList{"download-token"});

    // A missing file is a failure, not a saved error page.
    KPNetworkRequest missing;
    missing.setRequestURL("/no-such-file");
    missing.setRequestMethod(RequestMethodGet);
    // Still holds the first transfer's result; without the reset the next wait would return at
    // once and the checks would read the old response.
    response.reset();
    KPNetworkModule::shareModule()->sendRequest(
        &missing, [&](const QUrl&, int) { return QUrl::fromLocalFile(target + ".2"); }, nullptr,
        [&](const KPNetworkResponse& resp) { response = resp; });
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return response.has_value(); }));
    EXPECT_EQ(response->status(), ResponseStatusFailed);
    EXPECT_EQ(response->error().code(), 404);
    EXPECT_FALSE(QFile::exists(target + ".2"));
    // On failure rawData holds a JSON object that repeats the error: its code, here 404, and its
    // domain as the message.
    const QJsonObject failureBody = QJsonDocument::fromJson(response->rawData()).object();
    EXPECT_EQ(failureBody.value("code").toInt(), 404);
    EXPECT_EQ(failureBody.value("message").toString(), response->error().domain());
}

namespace {

// Files of this process cannot grow past a few kilobytes while it lives: every write beyond
// fails (EFBIG), as a full disk would fail it, without filling one.
struct SmallFileLimit {
    SmallFileLimit() {
        getrlimit(RLIMIT_FSIZE, &saved);
        // A write past the limit raises SIGXFSZ, whose default action ends the process. It is
        // ignored before the limit drops, so that such a write returns an error instead.
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        // Lowers the soft limit alone, to 32768 bytes. The hard limit stays as saved, so the
        // destructor may raise the soft one again without privileges. The limit concerns files,
        // not sockets, so the server in this process can still send its body.
        limit.rlim_cur = 32 * 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~SmallFileLimit() {
        // Undone in reverse order: with the limit lifted first, no write can meet it once the old
        // signal handling is back.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    rlimit saved{};
    void (*previousHandler)(int) = nullptr;
};

} // namespace

// A download whose file cannot take what arrives ends as failed at once, keeps nothing and is
// never handed over as a whole file.
TEST_F(KPNetworkTest, ADownloadThatCannotBeWrittenFails) {
    const QString target = QDir(KTPaths::documents()).filePath("unwritable-download.bin");
    const QString address = server() + "/download?size=400000";
    std::optional<KPNetworkResponse> response;
    bool askedWhere = false;
    bool fetched = false;
    // Starts non-empty, so that the empty path checked at the end can only have come from the
    // callback.
    QString fetchedFile = QStringLiteral("unset");
    {
        // The block keeps the limit in force until both transfers have ended: of 400000 bytes, no
        // more than the first 32768 fit into a file.
        SmallFileLimit limit;
        KPNetworkRequest r;
        r.setRequestURL("/download?size=400000");
        r.setRequestMethod(RequestMethodGet);
        KPNetworkModule::shareModule()->sendRequest(
            &r,
            [&](const QUrl&, int) {
                askedWhere = true;
                return QUrl::fromLocalFile(target);
            },
            nullptr, [&](const KPNetworkResponse& resp) { response = resp; });
        // The same body through the plain downloader, which takes a full address and reports a
        // failure as an empty file path.
        KTFileDownload::fetch(QUrl(address), 0, [&](const QString& file, int) {
            fetched = true;
            fetchedFile = file;
        });
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return response.has_value() && fetched; }));
    }
    EXPECT_EQ(response->status(), ResponseStatusFailed) << "the module";
    EXPECT_FALSE(askedWhere) << "a short file was handed over";
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(response->error().domain(), "网络连接失败");
    EXPECT_TRUE(fetchedFile.isEmpty()) << "the plain download";
    // Waits instead of looking once, which leaves room for partial files that are removed shortly
    // after the completions have run.
    EXPECT_TRUE(KTTestSupport::waitUntil(
        [] { return QDir(KTPaths::temporary()).entryList({"download-*"}, QDir::Files).isEmpty(); }));
}

TEST_F(KPNetworkTest, CancelledDownloadLeavesNoFileBehind) {
    KPNetworkRequest r;
    r.setRequestURL("/held?gate=download");
    r.setRequestMethod(RequestMethodGet);
    const QString target = QDir(KTPaths::documents()).filePath("cancelled-download.bin");
    bool askedWhere = false;
    std::optional<KPNetworkResponse> response;
    const QString id = KPNetworkModule::shareModule()->sendRequest(
        &r,
        [&](const QUrl&, int) {
            askedWhere = true;
            return QUrl::fromLocalFile(target);
        },
        nullptr, [&](const KPNetworkResponse& resp) { response = resp; });
    // Once the server holds the request it has certainly arrived, and as the gate stays closed no
    // answer can overtake the cancel.
    ASSERT_TRUE(
        KTTestSupport::waitUntil([] { return KPNetworkTestSupport::server().heldAt("download") == 1; }));
    KPNetworkModule::shareModule()->cancelRequestWithRequestID(id);
    // A cancelled request still gets its completion, as a failure with the same text as the
    // download that could not be written.
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return response.has_value(); }));
    EXPECT_EQ(response->status(), ResponseStatusFailed);
    EXPECT_EQ(response->error().domain(), "网络连接失败");
    EXPECT_FALSE(askedWhere);
    EXPECT_FALSE(QFile::exists(target));
    // Checked without waiting: the partial file has to be gone by the time the completion has run.
    EXPECT_TRUE(QDir(KTPaths::temporary()).entryList({"download-*"}, QDir::Files).isEmpty());
}

TEST_F(KPNetworkTest, UploadReplacesTheServersBody) {
    // The server answers /upload with code 0, so a module that judged uploads by the code in the
    // body would report a failure here.
    KPNetworkConfigure::shareInstance()->setRespondeSuccessCode("77"); // success whatever the code
    const QByteArray payload(300000, 'z');
    qint64 lastDone = 0;
    std::optional<KPNetworkResponse> response;
    const QString id = KPNetworkModule::shareModule()->sendRequestWithConfigBlock(
        [](KPNetworkRequest* r) {
            r->setRequestURL("/upload");
            r->setRequestContenType(RequestContentTypeMultipart + 7); // no content type of its own
        },
        payload, [&](qint64 done, qint64) { lastDone = std::max(lastDone, done); },
        [&](const KPNetworkResponse& resp) { response = resp; });
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return response.has_value(); }));
    EXPECT_EQ(response->status(), ResponseStatusSuccess);
    EXPECT_EQ(response->statueCode(), 200);
    EXPECT_EQ(response->message(), "Upload" + nbsp + "Success");
    EXPECT_EQ(response->data().toObject().value("uploadURL").toString(), server() + "/upload");
    EXPECT_FALSE(response->data().toObject().contains("size")); // the server's body is dropped
    EXPECT_EQ(lastDone, payload.size());
    EXPECT_EQ(KPNetworkTestSupport::server().lastRequest().body, payload);
}

TEST_F(KPNetworkTest, MultipartCarriesOnlyTheRequestsOwnHeaders) {
    KPNetworkModule::registerRequestInterceptor<RefuseAll>(); // multipart is not subject to them
    // Gives ordinary requests a lang header, so that its absence from the recorded request below
    // proves something.
    KPNetworkConfigure::shareInstance()->setGeneralDynamicHeaders([](const QJsonObject&) {
        return KPHeaderDictionary{{"lang", "en_US"}};
    });
    KPNetworkRequest r;
    // The two parts are joined as plain text with no slash added: "/multi" and "part" reach the
    // server as /multipart.
    r.setBaseURL(server() + "/multi");
    r.setRequestURL("part");
    r.setRequestMethod(RequestMethodGet); // ignored: always POST
    r.setRequestHeader({{"token", "user-token"}});
    // Not a picture that could be decoded: 8 bytes of PNG signature and 5000 of filler, 5008 in
    // all, which have to arrive unchanged.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(5000, '\x01');
    qint64 lastDone = 0;
    std::optional<KPNetworkResponse> response;
    const QString id = KPNetworkModule::shareModule()->requestMultipartData(
        &r, png, [&](qint64 done, qint64) { lastDone = std::max(lastDone, done); },
        [&](const KPNetworkResponse& resp) { response = resp; });
    // Taken out before the first ASSERT, which may leave the test early, because the registration
    // is made through a static call and does not end with this test's locals.
    KPNetworkModule::unregisterRequestInterceptor<RefuseAll>();
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return response.has_value(); }));
    EXPECT_TRUE(response->isSuccess()) << response->error().domain().toStdString();
    EXPECT_EQ(response->data().toObject().value("size").toInt(),
              KPNetworkTestSupport::server().lastRequest().body.size());
    // Progress counts the whole multipart body with its boundaries and part headers, so it ends
    // above the 5008 bytes of the picture.
    EXPECT_GT(lastDone, png.size());
    const KPTestSeenRequest seen = KPNetworkTestSupport::server().lastRequest();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.path, "/multipart");
    EXPECT_EQ(seen.fileCount, 1);
    EXPECT_EQ(seen.fileName, "image.png");
    EXPECT_EQ(seen.fileContentType, "image/png");
    EXPECT_EQ(seen.fileContent, png);
    EXPECT_EQ(seen.headers.value("token"), "user-token");
    EXPECT_TRUE(seen.headers.value("content-type").startsWith("multipart/form-data; boundary="));
    EXPECT_FALSE(seen.headers.contains("platform"));
    EXPECT_FALSE(seen.headers.contains("lang"));
}

TEST_F(KPNetworkTest, UploadTimeOutKeepsItsOwnError) {
    // Installed before the request is sent, so that the request's time-out is scheduled on the
    // clock the test moves by hand.
    auto clock = KTManualScheduler::installNew();
    KPNetworkRequest r;
    // Never answered: the app gives up on it, however slowly a loaded machine runs.
    r.setRequestURL("/held?gate=upload");
    std::optional<KPNetworkResponse> response;
    KPNetworkModule::shareModule()->sendRequest(&r, QByteArray("payload"), nullptr,
                                                [&](const KPNetworkResponse& resp) { response = resp; });
    ASSERT_TRUE(
        KTTestSupport::waitUntil([] { return KPNetworkTestSupport::server().heldAt("upload") == 1; }));
    // The request sets no time-out of its own, and 10000 ms are enough to end this upload; the
    // multipart upload in the next test is given 60000.
    clock->advance(10000);
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return response.has_value(); }));
    KTScheduler::install(nullptr);
    EXPECT_EQ(response->status(), ResponseStatusFailed);
    // A time-out is told apart from a lost connection: it keeps this domain and code, and rawData
    // repeats the pair, where the cancelled download reports the general connection text.
    EXPECT_EQ(response->error().domain(), "NSURLErrorDomain");
    EXPECT_EQ(response->error().code(), -1001);
    const QJsonObject body = QJsonDocument::fromJson(response->rawData()).object();
    EXPECT_EQ(body.value("code").toInt(), -1001);
    EXPECT_EQ(body.value("message").toString(), "NSURLErrorDomain");
}

// A multipart upload whose server stops answering ends as a time-out after the default minute
// without progress, as every other transfer does; before that it is still waiting.
TEST_F(KPNetworkTest, StalledMultipartUploadTimesOut) {
    auto clock = KTManualScheduler::installNew();
    KPNetworkRequest r;
    r.setBaseURL(server());
    // Never answered: the app gives up on it, however slowly a loaded machine runs.
    r.setRequestURL("/held?gate=multipart");
    std::optional<KPNetworkResponse> response;
    // The minute counts from the last progress: the clock moves only once the whole body has gone,
    // however long a loaded machine takes to report it.
    bool sentWhole = false;
    // The test for total > 0 rules out a report of 0 of 0, which would otherwise count as sent
    // whole before a byte had gone.
    KPNetworkModule::shareModule()->requestMultipartData(
        &r, QByteArray("\x89PNG", 4),
        [&](qint64 done, qint64 total) { sentWhole = total > 0 && done == total; },
        [&](const KPNetworkResponse& resp) { response = resp; });
    ASSERT_TRUE(
        KTTestSupport::waitUntil([] { return KPNetworkTestSupport::server().heldAt("multipart") == 1; }));
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return sentWhole; }));
    // Lets progress reports that are still queued run first, since one handled after the clock
    // moved would start the minute again.
    QCoreApplication::processEvents();
    // One second short of the minute. The events are run afterwards, so that a time-out firing too
    // early would show; the next 1000 ms make up the 60000.
    clock->advance(59000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(response.has_value());
    clock->advance(1000);
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return response.has_value(); }));
    KTScheduler::install(nullptr);
    EXPECT_EQ(response->status(), ResponseStatusFailed);
    EXPECT_EQ(response->error().domain(), "NSURLErrorDomain");
    EXPECT_EQ(response->error().code(), -1001);
    // The server never answered, so there was no header a token could have come from.
    EXPECT_TRUE(response->token().isEmpty());
}
