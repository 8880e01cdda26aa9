// The in-app document page with the real web engine, offscreen and without its sandbox, on a
// local page: the title comes from the document once it has loaded. Bounded waits only.
#include "mine/KOAppSetupController.h"
#include "mine/KOInfoWebVC.h"
#include "mine/KOWebDataStore.h"
#include "widgets/KONavigationController.h"

#include <KTWindow.h>
#include <TestSupport.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <optional>

TEST(MineWebPage, GivenAddressLoadsAndTakesTheDocumentTitle) {
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("doc.html")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html><head><title>Korvel terms</title></head><body><p>Terms.</p></body></html>");
    file.close();

    auto* page = new KOInfoWebVC;
    page->setUrl(QUrl::fromLocalFile(file.fileName()).toString());
    auto* window = new KTWindow;
    window->setRootViewController(new KONavigationController(page));
    window->show();
    QApplication::processEvents();
    ASSERT_TRUE(page->webView());
    EXPECT_TRUE(page->title().isEmpty());
    EXPECT_TRUE(
        KTTestSupport::waitUntil([&] { return page->title() == QStringLiteral("Korvel terms"); }, 30000));
    delete window;
}

// With a page open the engine holds its profile: the purge clears what the engine itself can
// (cache, cookies, visited links) and never removes storage files under it; what the page stored
// is still there, so the purge says part was left instead of reporting success.
TEST(MineWebPage, PurgeWithAPageOpenClearsThroughTheEngineAndSaysWhatIsLeft) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("store.html")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html><head><title>loading</title></head><body><script>"
               "localStorage.setItem('kept', 'yes');"
               "document.title = 'stored ' + localStorage.getItem('kept');"
               "</script></body></html>");
    file.close();

    auto* page = new KOInfoWebVC;
    page->setUrl(QUrl::fromLocalFile(file.fileName()).toString());
    auto* window = new KTWindow;
    window->setRootViewController(new KONavigationController(page));
    window->show();
    QApplication::processEvents();
    ASSERT_TRUE(page->webView());
    ASSERT_TRUE(
        KTTestSupport::waitUntil([&] { return page->title() == QStringLiteral("stored yes"); }, 30000));
    const QString localStorage = KOWebDataStore::storagePath() + QStringLiteral("/Local Storage");
    ASSERT_TRUE(QFileInfo::exists(localStorage));

    std::optional<QStringList> failed;
    KOAppSetupController::purgeCaches([&](const QStringList& left) { failed = left; });
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return failed.has_value(); }, 10000));
    EXPECT_EQ(*failed, QStringList{QStringLiteral("local storage")});
    EXPECT_TRUE(QFileInfo::exists(localStorage));
    delete window;
}
