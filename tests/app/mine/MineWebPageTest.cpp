// The in-app document page with the real web engine, without its sandbox, on a local page or
// one served on loopback: the title comes from the document once it has loaded, offscreen in
// this process and on the window system (xcb) in a program started as the app starts. Bounded
// waits only.
#include "binding/KODeviceSpecificationsController.h"
#include "mine/KOAppSetupController.h"
#include "mine/KOInfoWebVC.h"
#include "mine/KOWebDataStore.h"
#include "widgets/KOBlankView.h"
#include "widgets/KONavigationController.h"
#include "widgets/KOProgressHUD.h"
#include "widgets/KOView.h"

#include <KTButton.h>
#include <KTNativePane.h>
#include <KTNavigationController.h>
#include <KTWindow.h>
#include <TestKeyboardWalk.h>
#include <TestSupport.h>
#include <TestTips.h>
#include <TestbedCloud.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {
// A document page in a window of its own, on a local file that holds html or on an address.
struct DocumentPage {
    explicit DocumentPage(const QByteArray& html) {
        QFile file(dir.filePath(QStringLiteral("doc.html")));
        if (file.open(QIODevice::WriteOnly))
            file.write(html);
        file.close();
        open(QUrl::fromLocalFile(file.fileName()));
    }
    explicit DocumentPage(const QUrl& url) { open(url); }
    void open(const QUrl& url) {
        page = new KOInfoWebVC;
        page->setUrl(url.toString());
        window = std::make_unique<KTWindow>();
        window->setRootViewController(new KONavigationController(page));
        window->show();
        QApplication::processEvents();
    }
    QTemporaryDir dir;
    std::unique_ptr<KTWindow> window;
    KOInfoWebVC* page = nullptr;
};

// Serves one document for every request over HTTP on loopback: cookies need a real origin, which
// a local file has not.
struct DocumentServer {
    explicit DocumentServer(const QByteArray& html) {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [this, html]() {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                auto request = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, request, html]() {
                    request->append(socket->readAll());
                    if (!request->contains("\r\n\r\n"))
                        return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n"
                                  "Content-Length: " +
                                  QByteArray::number(html.size()) + "\r\n\r\n" + html);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QUrl url(const QString& pathAndQuery) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(pathAndQuery));
    }
    QTcpServer server;
};

// A page that stores a value in its local storage and a cookie when asked to ("?store"), and
// shows in its title what it finds of both.
const QByteArray kStoringDocument =
    "<html><head><title>loading</title></head><body><script>"
    "if (location.search == '?store') {"
    "  localStorage.setItem('kept', 'yes');"
    "  document.cookie = 'kept=yes; max-age=3600; path=/';"
    "}"
    "document.title = 'storage ' + (localStorage.getItem('kept') || 'none') +"
    "  ', cookie ' + (document.cookie.indexOf('kept=yes') >= 0 ? 'yes' : 'none');"
    "</script></body></html>";

// Closes the first connection without an answer, as a server that fails does; serves html on
// every later one.
struct FailingOnceServer {
    explicit FailingOnceServer(const QByteArray& html) {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [this, html]() {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                const bool fail = connections++ == 0;
                auto request = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, request, html, fail]() {
                    request->append(socket->readAll());
                    if (!request->contains("\r\n\r\n"))
                        return;
                    if (!fail)
                        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n"
                                      "Content-Length: " +
                                      QByteArray::number(html.size()) + "\r\n\r\n" + html);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QUrl url(const QString& path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path));
    }
    QTcpServer server;
    int connections = 0;
};

// Runs the cache purge to its end: it left nothing, and the last tip said so.
void expectPurgeClearsEverything() {
    std::optional<QStringList> failed;
    QStringList tipsAtTheEnd;
    KOAppSetupController::purgeCaches([&](const QStringList& left) {
        failed = left;
        tipsAtTheEnd = shownTips();
    });
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return failed.has_value(); }));
    EXPECT_TRUE(failed->isEmpty()) << failed->join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(tipsAtTheEnd.contains(QStringLiteral("清除成功")));
}

} // namespace

TEST(MineWebPage, GivenAddressLoadsAndTakesTheDocumentTitle) {
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    DocumentPage doc("<html><head><title>Korvel terms</title></head><body><p>Terms.</p></body></html>");
    ASSERT_TRUE(doc.page->webView());
    EXPECT_TRUE(doc.page->title().isEmpty());
    EXPECT_TRUE(
        KTTestSupport::waitUntil([&] { return doc.page->title() == QStringLiteral("Korvel terms"); }));
}

// A manual the server fails to send: in its place the page says so in the app's language (not the
// engine's own English error page) and "重试" loads it again.
TEST(MineWebPage, AManualTheServerFailsToSendSaysSoAndLoadsOnRetry) {
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    FailingOnceServer server("<html><head><title>manual</title></head><body><p>Manual.</p></body></html>");
    auto* page = new KODeviceSpecificationsController;
    page->setUrl(server.url(QStringLiteral("/manual.html")).toString());
    KTWindow window;
    window.setRootViewController(new KONavigationController(page));
    window.show();
    QApplication::processEvents();
    ASSERT_TRUE(page->webView()) << "a web engine to load the manual with";
    ASSERT_TRUE(
        KTTestSupport::waitUntil([&] { return page->failureView() && page->failureView()->isVisible(); }));
    EXPECT_FALSE(page->isLoading());
    const QPoint middle(window.width() / 2, window.height() / 2);
    QWidget* under = window.childAt(middle);
    EXPECT_TRUE(under && page->failureView()->isAncestorOf(under))
        << (under ? under->objectName().toStdString() : std::string("nothing"));
    EXPECT_FALSE(page->webView()->isVisible());
    auto* blank = qobject_cast<KOBlankView*>(KOView::viewWithTag(page->failureView(), KOView::kBlankViewTag));
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->titleLabel()->text(), QStringLiteral("说明书加载失败"));
    ASSERT_TRUE(page->retryButton());
    EXPECT_EQ(window.childAt(page->retryButton()->mapTo(&window, page->retryButton()->rect().center())),
              page->retryButton());

    page->retryButton()->click();
    EXPECT_TRUE(page->isLoading());
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return !page->isLoading(); }));
    EXPECT_FALSE(page->failureView()->isVisible());
    EXPECT_TRUE(page->webView()->isVisible());
    under = window.childAt(middle);
    EXPECT_TRUE(under && (under == page->webView() || page->webView()->isAncestorOf(under)));
    EXPECT_EQ(server.connections >= 2, true);
}

// A local page in the app's own view reads no other local file: it tries a fetch, a request and a
// frame on a file beside it, and says in its title what each brought back.
TEST(MineWebPage, ALocalPageReadsNoOtherLocalFile) {
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QTemporaryDir dir;
    QFile other(dir.filePath(QStringLiteral("other.html")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("<html><body>korvel-local-secret</body></html>");
    other.close();
    QFile probe(dir.filePath(QStringLiteral("probe.html")));
    ASSERT_TRUE(probe.open(QIODevice::WriteOnly));
    probe.write(
        "<html><head><title>loading</title></head><body><script>"
        "var found = {};"
        "function report(way, text) {"
        "  found[way] = (text || '').indexOf('korvel-local-secret') >= 0 ? 'read' : 'refused';"
        "  if (found.fetch && found.xhr && found.iframe)"
        "    document.title = 'fetch ' + found.fetch + ', xhr ' + found.xhr + ', iframe ' + found.iframe;"
        "}"
        "fetch('other.html').then(function (r) { return r.text(); })"
        "  .then(function (t) { report('fetch', t); }, function () { report('fetch', ''); });"
        "var xhr = new XMLHttpRequest();"
        "xhr.onload = function () { report('xhr', xhr.responseText); };"
        "xhr.onerror = function () { report('xhr', ''); };"
        "try { xhr.open('GET', 'other.html'); xhr.send(); } catch (e) { report('xhr', ''); }"
        "var frame = document.createElement('iframe');"
        "frame.onload = function () {"
        "  var text = '';"
        "  try { text = frame.contentDocument ? frame.contentDocument.documentElement.outerHTML : ''; }"
        "  catch (e) {}"
        "  report('iframe', text);"
        "};"
        "frame.src = 'other.html';"
        "document.body.appendChild(frame);"
        "</script></body></html>");
    probe.close();

    DocumentPage doc(QUrl::fromLocalFile(probe.fileName()));
    ASSERT_TRUE(doc.page->webView());
    ASSERT_TRUE(KTTestSupport::waitUntil([&] {
        return doc.page->title().startsWith(QStringLiteral("fetch "));
    })) << doc.page->title().toStdString();
    EXPECT_EQ(doc.page->title().toStdString(), "fetch refused, xhr refused, iframe refused");
}

// With pages open the engine holds its profile and the files under it: the purge clears the
// profile's cache and cookies and retires it, so a page opened afterwards reads nothing of what
// was stored (local storage included) and the purge reports success; the retired folders go once
// the last page on them has closed.
TEST(MineWebPage, PurgeWithAPageOpenLeavesNothingForLaterPagesAndRemovesTheOldFolderWhenItsPagesClose) {
    DocumentServer server(kStoringDocument);
    ASSERT_TRUE(server.server.isListening());
    const QString stored = QStringLiteral("storage yes, cookie yes");
    auto storing = std::make_unique<DocumentPage>(server.url(QStringLiteral("/?store")));
    ASSERT_TRUE(storing->page->webView());
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return storing->page->title() == stored; }));
    // Without a purge, another page of the origin reads both.
    auto reading = std::make_unique<DocumentPage>(server.url(QStringLiteral("/")));
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return reading->page->title() == stored; }));
    const QString retired = KOWebDataStore::storagePath();
    ASSERT_TRUE(QFileInfo::exists(retired + QStringLiteral("/Local Storage")));

    ASSERT_NO_FATAL_FAILURE(expectPurgeClearsEverything());
    const QString fresh = KOWebDataStore::storagePath();
    EXPECT_NE(fresh, retired);
    EXPECT_TRUE(QDir(fresh).exists());
    EXPECT_TRUE(QDir(fresh).isEmpty());

    DocumentPage after(server.url(QStringLiteral("/")));
    EXPECT_TRUE(KTTestSupport::waitUntil([&] {
        return after.page->title() == QStringLiteral("storage none, cookie none");
    })) << after.page->title().toStdString();
    // The pages opened before keep their profile and its folder until they close.
    EXPECT_TRUE(QFileInfo::exists(retired));
    storing.reset();
    QApplication::processEvents();
    EXPECT_TRUE(QFileInfo::exists(retired));
    reading.reset();
    EXPECT_TRUE(KTTestSupport::waitUntil([&] { return !QFileInfo::exists(retired); }));
    // The page opened after the purge keeps working on the new folder.
    EXPECT_EQ(KOWebDataStore::storagePath(), fresh);
    EXPECT_TRUE(QFileInfo::exists(fresh));
}

// A second purge before any new page finds no live profile and empties the folders in use, not
// the ones before them: the pages opened afterwards, while the first page is open and after it
// has closed, never get the retired profile or its data back.
TEST(MineWebPage, ASecondPurgeWithThePageStillOpenBringsNothingBack) {
    DocumentServer server(kStoringDocument);
    ASSERT_TRUE(server.server.isListening());
    const QString nothing = QStringLiteral("storage none, cookie none");
    auto storing = std::make_unique<DocumentPage>(server.url(QStringLiteral("/?store")));
    ASSERT_TRUE(storing->page->webView());
    ASSERT_TRUE(KTTestSupport::waitUntil(
        [&] { return storing->page->title() == QStringLiteral("storage yes, cookie yes"); }));
    const QString retired = KOWebDataStore::storagePath();

    for (int purge = 1; purge <= 2; ++purge) {
        SCOPED_TRACE(purge);
        ASSERT_NO_FATAL_FAILURE(expectPurgeClearsEverything());
        EXPECT_NE(KOWebDataStore::storagePath(), retired);
    }

    // Opened beside the page that stored, then after it has closed.
    auto beside = std::make_unique<DocumentPage>(server.url(QStringLiteral("/")));
    EXPECT_TRUE(KTTestSupport::waitUntil([&] { return beside->page->title() == nothing; }))
        << beside->page->title().toStdString();
    beside.reset();
    storing.reset();
    DocumentPage after(server.url(QStringLiteral("/")));
    EXPECT_TRUE(KTTestSupport::waitUntil([&] { return after.page->title() == nothing; }))
        << after.page->title().toStdString();
    EXPECT_TRUE(KTTestSupport::waitUntil([&] { return !QFileInfo::exists(retired); }));
}

namespace {

// The deadline of the web engine's first page on a window system: the engine starts its GPU and
// renderer processes and draws through GL in software, which on a machine busy with other work
// has taken most of a minute. Still a wait that ends as soon as the page is on screen.
constexpr int webEngineOnScreenDeadlineMs = 2 * KTTestSupport::realPartDeadlineMs;

// What MineWebPageOnXcb printed and how it ended.
struct PageProgramRun {
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QStringList out;
    QStringList console;
};

// Writes a page of the colour MineWebPageOnXcb looks for on screen into dir; its address.
QString colouredPage(const QTemporaryDir& dir) {
    QFile file(dir.filePath(QStringLiteral("doc.html")));
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write("<html><head><title>Korvel terms</title></head>"
               "<body style=\"background:#1fa05a\"><p>Terms.</p></body></html>");
    return QUrl::fromLocalFile(file.fileName()).toString();
}

// Runs MineWebPageOnXcb with arguments on xcb, in storage of its own, with the engine's sandbox
// switched off (as the tests run as root) unless told otherwise. The engine's flags are what a
// person's would be besides that.
PageProgramRun runPageProgram(const QStringList& arguments, bool sandboxSwitchedOff = true) {
    PageProgramRun run;
    QTemporaryDir dir;
    const KTTestSupport::XServer server;
    if (server.display.isEmpty())
        return run;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), server.display);
    // The program's storage and runtime folders, fresh and its own.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        env.insert(QString::fromLatin1(name), dir.filePath(QString::fromLatin1(name)));
    if (!QDir(dir.path()).mkdir(QStringLiteral("XDG_RUNTIME_DIR")) ||
        !QFile::setPermissions(dir.filePath(QStringLiteral("XDG_RUNTIME_DIR")),
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return run;
    env.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
    if (sandboxSwitchedOff) {
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--no-sandbox"));
    } else {
        env.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    }

    // Each step of the program waits for the engine's page on screen at most this long; the program
    // as a whole waits for it once and for the window's own answers after it.
    env.insert(QStringLiteral("KORVEL_STEP_DEADLINE_MS"), QString::number(webEngineOnScreenDeadlineMs));

    QProcess program;
    KTTestSupport::endWithTest(program);
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(MINE_WEB_PAGE_ON_XCB), arguments);
    if (!program.waitForFinished(2 * webEngineOnScreenDeadlineMs))
        return run;
    run.status = program.exitStatus();
    run.code = program.exitCode();
    run.out = QString::fromUtf8(program.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    run.console =
        QString::fromUtf8(program.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The engine's answer to QTWEBENGINE_DISABLE_SANDBOX, which only the test sets (as root).
    run.console.removeAll(QStringLiteral("Sandboxing disabled by user."));
    // The engine's file watcher takes an inotify instance of its own; with many test programs
    // running at once as one user the system's limit (128 instances) can run out, which the engine
    // reports and goes on without. That is the machine's limit, not the page's or the program's.
    run.console.removeIf([](const QString& line) {
        return line.contains(QLatin1String("inotify_init() failed: Too many open files"));
    });
    return run;
}

// The program ended well, having printed exactly these lines, and said nothing on the console.
void expectRanQuietly(const PageProgramRun& run, const char* lines) {
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out.join(QLatin1Char('|')).toStdString(), lines);
    EXPECT_EQ(run.console.join(QLatin1Char('\n')).toStdString(), "");
}

} // namespace

// The app asks for no shared GL contexts at its start; the web engine needs one, made when the
// first web page opens. On a window system with GL the page is drawn on screen, and neither the
// engine nor Qt says anything on the console on the way.
TEST(MineWebPage, OnTheWindowSystemAProgramStartedAsTheAppShowsThePageQuietly) {
    QTemporaryDir dir;
    expectRanQuietly(runPageProgram({colouredPage(dir)}), "gl-share-context valid|title Korvel terms|shown");
}

// A web page draws through GL in a native window of its own inside the app's window: the app's
// window keeps its native window (its X id before, during and after the page), is drawn on a raster
// surface throughout, as before any page (composing it through GL costs several times what painting
// the pages does: bench_oven_tab_cpu_web), stays in its place with the keyboard (a key typed after
// the page closed reaches it), the page below does not see itself go and come back, and what the
// screen shows is what the pages paint, changes included.
TEST(MineWebPage, TheWindowKeepsItsNativeWindowPlaceAndKeyboardAcrossAWebPage) {
    QTemporaryDir dir;
    expectRanQuietly(runPageProgram({QStringLiteral("--after"), colouredPage(dir)}),
                     "page shown|page gone|window kept|raster surface|same place|root appeared 1 disappeared "
                     "0|screen matches|repaint shown|key reaches the window");
}

// The first web page pushed in a run gives the window a new native window that Qt draws through
// GL, and on a busy machine its first frame takes seconds to come: from the push until the page is
// on screen, the window never shows dark (the pages below and the page itself are light), at its
// exposures included.
TEST(MineWebPage, TheFirstWebPagePushedNeverTurnsTheWindowDark) {
    QTemporaryDir dir;
    expectRanQuietly(runPageProgram({QStringLiteral("--pushed"), colouredPage(dir)}), "page shown");
}

// A document longer than the page scrolls under a thin indicator darker than the page at its right
// edge, as the app's pages do: no desktop scroll bar's wide track, and no arrow button at its foot.
TEST(MineWebPage, ALongDocumentShowsAThinIndicatorAndNoDesktopScrollBar) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("long.html")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html><head><title>Korvel terms</title></head><body style=\"background:#1fa05a\">");
    for (int line = 1; line <= 200; ++line)
        file.write(QByteArray("<p>Line ") + QByteArray::number(line) + " of the terms.</p>");
    file.write("</body></html>");
    file.close();
    expectRanQuietly(
        runPageProgram({QStringLiteral("--scroll"), QUrl::fromLocalFile(file.fileName()).toString()}),
        "right edge: top 3 px darker, foot 0 px");
}

// The engine will not run as root with its sandbox and would end the program at the first page.
// As root, without the sandbox switched off, the document page and the oven's manual have no web
// view and say they failed to load, as the document page does without an address, and the
// program goes on.
TEST(MineWebPage, AsRootWithTheEnginesSandboxOnThePageSaysItFailedAndTheProgramGoesOn) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "the engine runs its sandbox for a user other than root";
    QTemporaryDir dir;
    const QString address = colouredPage(dir);
    struct Case {
        const char* name;
        QStringList arguments;
    };
    const Case cases[] = {{"document page", {address}},
                          {"manual page", {QStringLiteral("--manual"), address}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PageProgramRun run = runPageProgram(c.arguments, false);
        EXPECT_EQ(run.status, QProcess::NormalExit);
        // MineWebPageOnXcb's answer to a page without a web view.
        EXPECT_EQ(run.code, 3);
        EXPECT_EQ(run.out.join(QLatin1Char('|')).toStdString(), "blank 加载失败");
        EXPECT_TRUE(run.console.join(QLatin1Char('\n'))
                        .contains(QLatin1String("does not run as root with its sandbox")))
            << run.console.join(QLatin1Char('\n')).toStdString();
    }
}

#ifdef TESTBED_CLOUD_BIN
// One of the app's documents from the testbed cloud, whose certificate the app pins and the
// system does not know: the page loads and shows its text, and nothing is said on the console
// (the engine would report the certificate it could not verify before the page takes it).
TEST(MineWebPage, TheServersDocumentShowsItsTextQuietlyUnderThePinnedCertificate) {
    TestbedCloud::Options options;
    options.staticFiles = true;
    ASSERT_TRUE(TestbedCloud::start(QStringLiteral(TESTBED_CLOUD_BIN), options));
    const PageProgramRun run = runPageProgram({QStringLiteral("--document")});
    TestbedCloud::stop();
    expectRanQuietly(run, "title 用户协议|text shown");
}
#endif

// A web page enlarges by keys as by Ctrl+wheel: Ctrl with "+" or "=" enlarges, Ctrl+minus shrinks
// and Ctrl+0 gives the page its own size again, with the focus on the page or on the back arrow.
// The document reports the width it lays out in, which shrinks as the page is enlarged.
TEST(MineWebPage, CtrlPlusMinusAndZeroZoomThePageWithTheFocusOnItOrOnTheBackArrow) {
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("doc.html")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html><head><title>loading</title><script>"
               "function show() { document.title = 'width ' + window.innerWidth; }"
               "addEventListener('resize', show); addEventListener('load', show);"
               "</script></head><body><p>Terms.</p></body></html>");
    file.close();
    // Pushed over another page, as the app opens its documents: with its back arrow.
    auto* page = new KOInfoWebVC;
    page->setUrl(QUrl::fromLocalFile(file.fileName()).toString());
    auto window = std::make_unique<KTWindow>();
    auto* nav = new KONavigationController(new KTViewController);
    window->setRootViewController(nav);
    window->show();
    nav->pushViewController(page, false);
    QApplication::processEvents();
    KOWebView* web = page->webView();
    ASSERT_TRUE(web);
    const auto width = [&] {
        const QString title = web->documentTitle();
        return title.startsWith(QStringLiteral("width ")) ? title.mid(6).toInt() : 0;
    };
    // At its own size the document lays out across the whole view.
    const int own = web->width();
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return width() == own; })) << width() << " px, not " << own;
    QApplication::setActiveWindow(window.get());
    auto* pane = web->findChild<KTNativePane*>();
    ASSERT_TRUE(pane);
    // The back arrow the navigation gave the pushed page.
    QAbstractButton* back = page->backControl();
    ASSERT_TRUE(back && back->isVisible());
    struct Step {
        Qt::Key key;
        const char* text;
        double scale;
    };
    const Step steps[] = {{Qt::Key_Equal, "=", 1.25},
                          {Qt::Key_Minus, "-", 1.0},
                          {Qt::Key_Plus, "+", 1.25},
                          {Qt::Key_Plus, "+", 1.5625},
                          {Qt::Key_0, "0", 1.0}};
    for (QWidget* focus : {static_cast<QWidget*>(back), static_cast<QWidget*>(pane)}) {
        SCOPED_TRACE(KTTestSupport::describe(focus).toStdString());
        focus->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        for (const Step& step : steps) {
            SCOPED_TRACE(step.text);
            KTTestSupport::pressKey(window.get(), step.key, Qt::ControlModifier, false,
                                    QString::fromLatin1(step.text));
            const int expected = int(std::lround(own / step.scale));
            EXPECT_TRUE(KTTestSupport::waitUntil([&] { return std::abs(width() - expected) <= 1; }))
                << "lays out in " << width() << " px, not " << expected;
        }
        EXPECT_EQ(nav->topViewController(), page);
    }
}
