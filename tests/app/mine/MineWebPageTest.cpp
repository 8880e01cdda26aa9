// The in-app document page with the real web engine, offscreen and without its sandbox, on a
// local page: the title comes from the document once it has loaded. Bounded waits only.
#include "mine/KOInfoWebVC.h"
#include "widgets/KONavigationController.h"

#include <KTWindow.h>
#include <TestSupport.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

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
