// The document page in a program that starts as the app does, with no shared GL contexts asked
// for before the application object, on the platform and display it is given (MineWebPageTest
// runs it on xcb). Loads the page at the address in its argument and prints what it sees:
//   gl-share-context valid|invalid   once the web view exists
//   title <page title>               once the page has loaded (the document's title)
//   shown                            once the window on screen shows the page's own colour
// and exits 0, or 1 when the page is not on screen within 30 s.
#include "mine/KOInfoWebVC.h"
#include "widgets/KONavigationController.h"

#include <KTFont.h>
#include <KTWindow.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QOpenGLContext>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <cstdio>

namespace {
// The page's background colour (tests/app/mine/MineWebPageTest.cpp writes the page).
constexpr QRgb kPageColour = qRgb(0x1f, 0xa0, 0x5a);

void say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Whether most of the web view's area, as the X server holds the window, is the page's colour.
bool pageOnScreen(KTWindow& window, QWidget* view) {
    const QImage shot = window.screen()->grabWindow(window.winId()).toImage();
    const QRect area(view->mapTo(&window, QPoint()), view->size());
    int matching = 0;
    for (int y = area.top(); y <= area.bottom(); y += 4)
        for (int x = area.left(); x <= area.right(); x += 4)
            matching += shot.valid(x, y) && shot.pixel(x, y) == kPageColour;
    return matching > (area.width() / 4) * (area.height() / 4) / 2;
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    KTFont::useAsApplicationDefault();
    if (argc < 2)
        return 2;
    auto* page = new KOInfoWebVC;
    page->setUrl(QString::fromLocal8Bit(argv[1]));
    KTWindow window;
    window.setRootViewController(new KONavigationController(page));
    window.show();

    KOWebView* view = page->webView();
    if (!view)
        return 3;
    const QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    say(QStringLiteral("gl-share-context %1")
            .arg(shared && shared->isValid() ? QStringLiteral("valid") : QStringLiteral("invalid")));
    bool loaded = false;
    QObject::connect(view, &KOWebView::loadSucceeded, [&] {
        loaded = true;
        say(QStringLiteral("title ") + page->title());
    });
    // Drawing follows loading: the window is looked at until it shows the page.
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (loaded && pageOnScreen(window, view)) {
            say(QStringLiteral("shown"));
            QApplication::exit(0);
        } else if (waited.elapsed() > 30000) {
            QApplication::exit(1);
        }
    });
    poll.start(100);
    return QApplication::exec();
}
