// The document page in a program that starts as the app does, with no shared GL contexts asked
// for before the application object, on the platform and display it is given (MineWebPageTest
// runs it on xcb). What it does and prints, one line at a time:
//   MineWebPageOnXcb <address>
//     loads the page at the address as the window's first page:
//       gl-share-context valid|invalid   once the web view exists
//       title <page title>               once the page has loaded (the document's title)
//       shown                            once the window on screen shows the page's own colour
//       dark on screen                   before that, when the page's area on screen was near black
//       blank <text>                     instead of all three when the page has no web view and
//                                        shows a blank view with that text (it then exits 3)
//   MineWebPageOnXcb --manual <address>
//     opens the oven's manual page on the address: blank <text> as above when it has no web view
//     (it then exits 3), nothing when it has one
//   MineWebPageOnXcb --document
//     opens the user agreement of the server environment in use (KORVEL_ENV_FILE):
//       title <page title>, then text shown once the page's text is on screen
//   MineWebPageOnXcb --pushed <address>
//     pushes the page at the address over a page of a plain colour:
//       dark on screen                   when the window on screen was near black on the way
//       page shown                       the web page on screen, pushed
//   MineWebPageOnXcb --scroll <address>
//     loads a page longer than the window and looks at its right edge on screen:
//       right edge: top <n> px [darker], foot <n> px
//                                        how many of the edge's last 20 pixels are not the page's
//                                        colour beside the page's start and at the view's foot
//   MineWebPageOnXcb --after <address>
//     pushes the page at the address over a page of a plain colour in the window the app makes
//     key (it takes the keyboard), pops it once it is on screen and its push has ended:
//       dark on screen, page shown       as --pushed
//       page gone                        the page has gone
//       window kept                      the window kept its native window throughout (its X id
//                                        before, during and after the page; "window renewed" when
//                                        it changed)
//       raster surface                   drawn as before the page during and after it (GL surface
//                                        when it was not)
//       same place                       in the place and of the size it had
//       root appeared 1 disappeared 0    what the page below saw from the pop on
//       screen matches                   the screen shows what the window's widgets paint
//       repaint shown                    and a change of the page below reaches the screen
//       key reaches the window           a key typed on the X server's keyboard reaches a widget
//                                        of the window
// and exits 0, or 1 when a step does not come within the deadline the test gives it in
// KORVEL_STEP_DEADLINE_MS (60 s without it).
#include "binding/KODeviceSpecificationsController.h"
#include "mine/KOInfoWebVC.h"
#include "session/KOServerEnvironment.h"
#include "widgets/KOBlankView.h"
#include "widgets/KONavigationController.h"
#include "widgets/KOView.h"

#include <KTButtonStyle.h>
#include <KTFont.h>
#include <KTLabel.h>
#include <KTWindow.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLibrary>
#include <QOpenGLContext>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <cstdio>
#include <functional>
#include <memory>

namespace {
// The page's background colour (tests/app/mine/MineWebPageTest.cpp writes the page).
constexpr QRgb kPageColour = qRgb(0x1f, 0xa0, 0x5a);
// The colours of the page below the web page, before and after it changes.
constexpr QRgb kRootColour = qRgb(0x40, 0x60, 0xc0);
constexpr QRgb kRootColourChanged = qRgb(0xc0, 0x70, 0x30);

void say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// The window as the X server holds it.
QImage onScreen(KTWindow& window) {
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// How many of the points on a 4-pixel grid over the view's area, as on screen, pass.
int pointsOnScreen(KTWindow& window, QWidget* view, const std::function<bool(QRgb)>& pass,
                   int* all = nullptr) {
    const QImage shot = onScreen(window);
    const QRect area(view->mapTo(&window, QPoint()), view->size());
    int matching = 0;
    int looked = 0;
    for (int y = area.top(); y <= area.bottom(); y += 4)
        for (int x = area.left(); x <= area.right(); x += 4) {
            ++looked;
            matching += shot.valid(x, y) && pass(shot.pixel(x, y));
        }
    if (all)
        *all = looked;
    return matching;
}

// Whether most of the view's area on screen is the colour.
bool colourOnScreen(KTWindow& window, QWidget* view, QRgb colour) {
    int all = 0;
    const int matching = pointsOnScreen(
        window, view, [colour](QRgb p) { return qRgb(qRed(p), qGreen(p), qBlue(p)) == colour; }, &all);
    return matching > all / 2;
}

// Whether the screen shows, pixel for pixel, what the window's widgets paint.
bool screenMatchesWidgets(KTWindow& window) {
    const QImage shot = onScreen(window);
    const QImage painted = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    return shot.size() == painted.size() && shot == painted;
}

// Watches the screen over a widget's area from start() until stop(): at every expose of the window
// (before Qt draws into it) and every 10 ms. Says "dark on screen" once, the first time most of
// the area is near black, which no page shown here paints.
class DarkWatch : public QObject {
public:
    DarkWatch(KTWindow& window, std::function<QWidget*()> area) : m_window(window), m_area(std::move(area)) {}
    void start() {
        qApp->installEventFilter(this);
        connect(&m_poll, &QTimer::timeout, this, [this] { look(); });
        m_poll.start(10);
        look();
    }
    void stop() {
        m_poll.stop();
        qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && watched == static_cast<QObject*>(m_window.windowHandle()))
            look();
        return QObject::eventFilter(watched, event);
    }

private:
    void look() {
        QWidget* area = m_area();
        if (m_said || !area || !m_window.windowHandle() || !m_window.windowHandle()->handle() ||
            !m_window.isVisible())
            return;
        int all = 0;
        const int dark = pointsOnScreen(
            m_window, area, [](QRgb p) { return qGray(p) < 48; }, &all);
        if (all > 0 && dark > all / 2) {
            m_said = true;
            say(QStringLiteral("dark on screen"));
        }
    }
    KTWindow& m_window;
    std::function<QWidget*()> m_area;
    QTimer m_poll;
    bool m_said = false;
};

// Runs steps in turn on the event loop: each is looked at every 100 ms until it holds, then its
// line is printed; the program ends 1 when one does not hold within the test's deadline for the
// web engine's page on screen, 0 after the last.
class Steps : public QObject {
public:
    void add(const QString& line, std::function<bool()> holds) {
        m_steps.push_back({[line] { return line; }, std::move(holds)});
    }
    // A step whose line is made once it holds.
    void add(std::function<QString()> line, std::function<bool()> holds) {
        m_steps.push_back({std::move(line), std::move(holds)});
    }
    void start() {
        connect(&m_poll, &QTimer::timeout, this, [this] { look(); });
        m_poll.start(100);
        m_waited.start();
    }

private:
    void look() {
        while (m_next < m_steps.size() && m_steps[m_next].holds()) {
            if (const QString line = m_steps[m_next].line(); !line.isEmpty())
                say(line);
            ++m_next;
            m_waited.restart();
        }
        if (m_next == m_steps.size())
            QApplication::exit(0);
        else if (m_waited.elapsed() > m_deadline)
            QApplication::exit(1);
    }
    struct Step {
        std::function<QString()> line;
        std::function<bool()> holds;
    };
    std::vector<Step> m_steps;
    size_t m_next = 0;
    QTimer m_poll;
    QElapsedTimer m_waited;
    const qint64 m_deadline = qEnvironmentVariableIsSet("KORVEL_STEP_DEADLINE_MS")
                                  ? qEnvironmentVariableIntValue("KORVEL_STEP_DEADLINE_MS")
                                  : 60000;
};

// A page of one colour with a line of text, counting its appearances.
class PlainPage : public KTViewController {
public:
    int appeared = 0;
    int disappeared = 0;
    void setColour(QRgb colour) {
        QPalette p = view()->palette();
        p.setColor(QPalette::Window, QColor(colour));
        view()->setPalette(p);
        view()->update();
    }

protected:
    void viewDidLoad() override {
        view()->setAutoFillBackground(true);
        setColour(kRootColour);
        auto* label = new QLabel(QStringLiteral("烤箱 Korvel"), view());
        label->setGeometry(20, 200, 300, 40);
    }
    void viewDidAppear(bool) override { ++appeared; }
    void viewDidDisappear(bool) override { ++disappeared; }
};

// Says what the blank view a page without a web view shows instead; 3, the program's answer.
int saidBlank(KTViewController* page) {
    if (auto* blank = qobject_cast<KOBlankView*>(KOView::viewWithTag(page->view(), KOView::kBlankViewTag));
        blank && blank->isVisible())
        say(QStringLiteral("blank ") + blank->titleLabel()->text());
    return 3;
}

int showPage(KTWindow& window, const QString& address) {
    auto* page = new KOInfoWebVC;
    page->setUrl(address);
    window.setRootViewController(new KONavigationController(page));
    window.show();

    KOWebView* view = page->webView();
    if (!view)
        return saidBlank(page);
    const QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    say(QStringLiteral("gl-share-context %1")
            .arg(shared && shared->isValid() ? QStringLiteral("valid") : QStringLiteral("invalid")));
    bool loaded = false;
    QObject::connect(view, &KOWebView::loadSucceeded, [&] {
        loaded = true;
        say(QStringLiteral("title ") + page->title());
    });
    DarkWatch dark(window, [view] { return view; });
    dark.start();
    // Drawing follows loading: the window is looked at until it shows the page.
    Steps steps;
    steps.add(QStringLiteral("shown"), [&] {
        if (!loaded || !colourOnScreen(window, view, kPageColour))
            return false;
        dark.stop();
        return true;
    });
    steps.start();
    return QApplication::exec();
}

int showManual(KTWindow& window, const QString& address) {
    auto* page = new KODeviceSpecificationsController;
    page->setUrl(address);
    window.setRootViewController(new KONavigationController(page));
    window.show();
    return page->webView() ? 0 : saidBlank(page);
}

int showDocument(KTWindow& window) {
    KOServerEnvironment::applyToNetworkModule();
    auto* page = new KOInfoWebVC;
    page->setType(InfoWebTypeUserAgreement);
    window.setRootViewController(new KONavigationController(page));
    window.show();
    KOWebView* view = page->webView();
    if (!view)
        return 3;
    bool loaded = false;
    QObject::connect(view, &KOWebView::loadSucceeded, [&] {
        loaded = true;
        say(QStringLiteral("title ") + page->title());
    });
    // Dark points on the page's light background: its text.
    Steps steps;
    steps.add(QStringLiteral("text shown"), [&] {
        return loaded && pointsOnScreen(window, view, [](QRgb p) { return qGray(p) < 100; }) > 50;
    });
    steps.start();
    return QApplication::exec();
}

// Types one key on the X server's keyboard (XTest, as a person's key comes): the server hands it
// to the window that has the keyboard focus. False when the display cannot be reached.
bool typeKeyOnTheServer(unsigned long keysym) {
    struct Display;
    using Open = Display* (*)(const char*);
    using Close = int (*)(Display*);
    using Flush = int (*)(Display*);
    using KeysymToKeycode = unsigned char (*)(Display*, unsigned long);
    using FakeKey = int (*)(Display*, unsigned int, int, unsigned long);
    QLibrary x11(QStringLiteral("X11"), 6);
    QLibrary xtest(QStringLiteral("Xtst"), 6);
    const auto open = reinterpret_cast<Open>(x11.resolve("XOpenDisplay"));
    const auto close = reinterpret_cast<Close>(x11.resolve("XCloseDisplay"));
    const auto flush = reinterpret_cast<Flush>(x11.resolve("XFlush"));
    const auto keycode = reinterpret_cast<KeysymToKeycode>(x11.resolve("XKeysymToKeycode"));
    const auto fake = reinterpret_cast<FakeKey>(xtest.resolve("XTestFakeKeyEvent"));
    if (!open || !close || !flush || !keycode || !fake)
        return false;
    Display* display = open(nullptr);
    if (!display)
        return false;
    const unsigned int code = keycode(display, keysym);
    fake(display, code, 1, 0);
    fake(display, code, 0, 0);
    flush(display);
    close(display);
    return true;
}

// Notes the keys that reach a widget of the window.
class KeyWatch : public QObject {
public:
    explicit KeyWatch(KTWindow& window) : m_window(window) { qApp->installEventFilter(this); }
    ~KeyWatch() override { qApp->removeEventFilter(this); }
    int reached = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_A)
            if (auto* w = static_cast<QWidget*>(QWidget::staticMetaObject.cast(watched));
                w && w->window() == &m_window)
                ++reached;
        return QObject::eventFilter(watched, event);
    }

private:
    KTWindow& m_window;
};

// Pushes the page at address over a page of a plain colour; with close, pops it again once shown.
int showAndClosePage(KTWindow& window, const QString& address, bool close) {
    auto* root = new PlainPage;
    auto* nav = new KONavigationController(root);
    window.setRootViewController(nav);
    // As the app shows its window: it takes the keyboard.
    window.makeKeyAndVisible();

    QPointer<KOInfoWebVC> page;
    QList<WId> ids;
    bool raster = true;
    const auto note = [&] {
        ids.append(window.winId());
        raster = raster && window.windowHandle()->surfaceType() == QSurface::RasterSurface;
    };
    QRect place;
    KeyWatch keys(window);
    // The window until the web page has come: the pages never paint it dark.
    DarkWatch dark(window, [&window] { return &window; });
    Steps steps;
    steps.add(QString(), [&] { return colourOnScreen(window, root->view(), kRootColour); });
    steps.add(QString(), [&] {
        place = window.geometry();
        note();
        page = new KOInfoWebVC;
        page->setUrl(address);
        nav->pushViewController(page, true);
        dark.start();
        return true;
    });
    // Shown and pushed: a page that loads quickly is on screen while it still slides in, and the
    // page below sees itself go only when the slide ends, which is not the pop's to count.
    steps.add(QStringLiteral("page shown"), [&] {
        if (!page || !page->webView() || !colourOnScreen(window, page->webView(), kPageColour) ||
            page->appearanceState() != KTViewController::Appeared)
            return false;
        dark.stop();
        note();
        return true;
    });
    if (!close) {
        steps.start();
        return QApplication::exec();
    }
    steps.add(QString(), [&] {
        root->appeared = root->disappeared = 0;
        nav->popViewController(true);
        return true;
    });
    steps.add(QStringLiteral("page gone"), [&] { return !page; });
    // Whatever the engine leaves to do after its page has gone is given its turns first.
    QElapsedTimer gone;
    steps.add(QString(), [&] {
        if (!gone.isValid())
            gone.start();
        return gone.elapsed() > 500;
    });
    steps.add(
        [&] {
            note();
            return ids.count(ids.first()) == ids.size() ? QStringLiteral("window kept")
                                                        : QStringLiteral("window renewed");
        },
        [] { return true; });
    steps.add([&] { return raster ? QStringLiteral("raster surface") : QStringLiteral("GL surface"); },
              [] { return true; });
    steps.add(QStringLiteral("same place"), [&] { return window.isVisible() && window.geometry() == place; });
    steps.add(
        [&] {
            return QStringLiteral("root appeared %1 disappeared %2")
                .arg(root->appeared)
                .arg(root->disappeared);
        },
        [] { return true; });
    steps.add(QStringLiteral("screen matches"), [&] { return screenMatchesWidgets(window); });
    steps.add(QString(), [&] {
        root->setColour(kRootColourChanged);
        return true;
    });
    steps.add(QStringLiteral("repaint shown"), [&] {
        return colourOnScreen(window, root->view(), kRootColourChanged) && screenMatchesWidgets(window);
    });
    // The key "a", typed once.
    steps.add(QString(), [&] { return typeKeyOnTheServer(0x61); });
    steps.add(QStringLiteral("key reaches the window"), [&] { return keys.reached > 0; });
    steps.start();
    return QApplication::exec();
}
// The right edge of a long page, on screen, at the top (beside the indicator, the page being at its
// start) and at the foot of the view (where a desktop bar has its track and arrow).
int showScrollingPage(KTWindow& window, const QString& address) {
    auto* page = new KOInfoWebVC;
    page->setUrl(address);
    window.setRootViewController(new KONavigationController(page));
    window.show();
    KOWebView* view = page->webView();
    if (!view)
        return saidBlank(page);
    bool loaded = false;
    QObject::connect(view, &KOWebView::loadSucceeded, [&] { loaded = true; });
    // How many of the 20 pixels of a row at the view's right edge are not the page's colour, and
    // whether they are darker than the page (an indicator over it) or not.
    const auto edge = [&](int y) {
        const QImage shot = onScreen(window);
        const QPoint origin = view->mapTo(&window, QPoint());
        int width = 0;
        bool darker = true;
        for (int x = origin.x() + view->width() - 20; x < origin.x() + view->width(); ++x) {
            const QRgb p = shot.pixel(x, origin.y() + y);
            if (qRgb(qRed(p), qGreen(p), qBlue(p)) == kPageColour)
                continue;
            ++width;
            darker = darker && qGray(p) < qGray(kPageColour);
        }
        return QStringLiteral("%1 px%2").arg(width).arg(width == 0 ? QString()
                                                        : darker   ? QStringLiteral(" darker")
                                                                   : QStringLiteral(" not darker"));
    };
    Steps steps;
    steps.add(QString(), [&] { return loaded && colourOnScreen(window, view, kPageColour); });
    // The engine may draw the page's ground a frame or more before its scroll bar or indicator,
    // later still on a loaded machine: the edge is read once something stands there. (Where
    // nothing ever does, the program ends without the line, which the test takes as a failure.)
    steps.add(
        [&] { return QStringLiteral("right edge: top %1, foot %2").arg(edge(40), edge(view->height() - 4)); },
        [&] { return edge(40) != QStringLiteral("0 px"); });
    steps.start();
    return QApplication::exec();
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    KTFont::useAsApplicationDefault();
    KTButtonStyle::install();
    const QStringList arguments = QApplication::arguments().mid(1);
    if (arguments.isEmpty())
        return 2;
    KTWindow window;
    if (arguments.first() == QLatin1String("--document"))
        return showDocument(window);
    if (arguments.first() == QLatin1String("--manual") && arguments.size() > 1)
        return showManual(window, arguments.at(1));
    if (arguments.first() == QLatin1String("--after") && arguments.size() > 1)
        return showAndClosePage(window, arguments.at(1), true);
    if (arguments.first() == QLatin1String("--pushed") && arguments.size() > 1)
        return showAndClosePage(window, arguments.at(1), false);
    if (arguments.first() == QLatin1String("--scroll") && arguments.size() > 1)
        return showScrollingPage(window, arguments.at(1));
    return showPage(window, arguments.first());
}
