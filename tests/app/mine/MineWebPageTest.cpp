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
#include <memory>
#include <optional>

namespace {
// A document page on a local file that holds html, in a window of its own.
struct DocumentPage {
    explicit DocumentPage(const QByteArray& html) {
        QFile file(dir.filePath(QStringLiteral("doc.html")));
        if (file.open(QIODevice::WriteOnly))
            file.write(html);
        file.close();
        page = new KOInfoWebVC;
        page->setUrl(QUrl::fromLocalFile(file.fileName()).toString());
        window = std::make_unique<KTWindow>();
        window->setRootViewController(new KONavigationController(page));
        window->show();
        QApplication::processEvents();
    }
    QTemporaryDir dir;
    std::unique_ptr<KTWindow> window;
    KOInfoWebVC* page = nullptr;
};
} // namespace

TEST(MineWebPage, GivenAddressLoadsAndTakesTheDocumentTitle) {
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    DocumentPage doc("<html><head><title>Korvel terms</title></head><body><p>Terms.</p></body></html>");
    ASSERT_TRUE(doc.page->webView());
    EXPECT_TRUE(doc.page->title().isEmpty());
    EXPECT_TRUE(
        KTTestSupport::waitUntil([&] { return doc.page->title() == QStringLiteral("Korvel terms"); }, 30000));
}

// With a page open the engine holds its profile: the purge clears what the engine itself can
// (cache, cookies, visited links) and never removes storage files under it; what the page stored
// is still there, so the purge says part was left instead of reporting success.
TEST(MineWebPage, PurgeWithAPageOpenClearsThroughTheEngineAndSaysWhatIsLeft) {
    DocumentPage doc("<html><head><title>loading</title></head><body><script>"
                     "localStorage.setItem('kept', 'yes');"
                     "document.title = 'stored ' + localStorage.getItem('kept');"
                     "</script></body></html>");
    ASSERT_TRUE(doc.page->webView());
    ASSERT_TRUE(
        KTTestSupport::waitUntil([&] { return doc.page->title() == QStringLiteral("stored yes"); }, 30000));
    const QString localStorage = KOWebDataStore::storagePath() + QStringLiteral("/Local Storage");
    ASSERT_TRUE(QFileInfo::exists(localStorage));

    std::optional<QStringList> failed;
    KOAppSetupController::purgeCaches([&](const QStringList& left) { failed = left; });
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return failed.has_value(); }, 10000));
    EXPECT_EQ(*failed, QStringList{QStringLiteral("local storage")});
    EXPECT_TRUE(QFileInfo::exists(localStorage));
}
