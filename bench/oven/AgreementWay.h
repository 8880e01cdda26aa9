#pragma once

// The way a person reads the user agreement and comes back, for the benchmarks that watch what
// it leaves behind (bench_oven_tab_cpu_web, bench_memory_at_rest), and the window system they
// run it on: the display in DISPLAY, or an Xvfb of the benchmark's own.
#include "mine/KOAppAboutController.h"
#include "mine/KOInfoWebVC.h"
#include "widgets/KONavigationController.h"
#include "widgets/LinkLabel.h"

#include <TestLinkSpot.h>

#include <KTLocalization.h>
#include <KTScheduler.h>
#include <KTTabBarController.h>
#include <KTWindow.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace agreement_way {

// An Xvfb of the benchmark's own on a display number it picks itself (-displayfd), so that runs
// beside each other never collide; started before the application object, which connects to it.
class OwnXServer {
public:
    // The display, or empty when Xvfb did not start.
    QByteArray start() {
        int fds[2];
        if (::pipe(fds) != 0)
            return {};
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDERR_FILENO);
            const QByteArray fd = QByteArray::number(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-screen", "0", "480x900x24", "-nolisten",
                     "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        QByteArray number;
        char c = 0;
        while (m_pid > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        return number.isEmpty() ? QByteArray() : ":" + number;
    }
    ~OwnXServer() {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }

private:
    pid_t m_pid = -1;
};

// Before the application object: the program on xcb, on DISPLAY or on own's Xvfb, and the web
// engine's sandbox off for root as the app's run script has it. False (said on stderr) when
// there is no display.
inline bool useTheWindowSystem(OwnXServer& own, const char* program) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        const QByteArray display = own.start();
        if (display.isEmpty()) {
            std::fprintf(stderr, "%s: no DISPLAY and Xvfb did not start\n", program);
            return false;
        }
        qputenv("DISPLAY", display);
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return true;
}

// Runs the event loop until done() holds or ms pass; done().
inline bool runUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < ms) {
        QEventLoop loop;
        KTScopedTimer tick = KTScheduler::shared().after(50, [&loop] { loop.quit(); });
        loop.exec();
    }
    return done();
}

// Whether the document's text is on screen: dark points on the page's light background.
inline bool documentOnScreen(KTWindow& window, QWidget* view) {
    const QImage shot = window.screen()->grabWindow(window.winId()).toImage();
    const QRect area(view->mapTo(&window, QPoint()), view->size());
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); y += 4)
        for (int x = area.left(); x <= area.right(); x += 4)
            dark += shot.valid(x, y) && qGray(shot.pixel(x, y)) < 100;
    return dark > 50;
}

// A tap as a person's: press and release at the point.
inline void tap(QWidget* widget, QPoint point) {
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, point);
}

inline bool pageOnTop(KTNavigationController* nav, KTViewController* page) {
    return nav->topViewController() == page && page->appearanceState() == KTViewController::Appeared;
}

// The way a person reads the user agreement while the oven cooks, and comes back: from the oven
// tab to "我的", its settings, "关于应用", a tap on the agreement's link under the about page;
// the document drawn, read a while, closed with the back button, the about page closed too, and
// back to the oven tab. False when a step did not come.
inline bool readTheAgreementAndComeBack(KTWindow& window, KTTabBarController& tabs, int mineTab, int ovenTab,
                                        KONavigationController& mine) {
    const auto fail = [](const char* step) {
        std::fprintf(stderr, "the agreement's way: %s did not come\n", step);
        return false;
    };
    tabs.selectIndexByUser(mineTab);
    KTViewController* settings = mine.topViewController();
    if (!runUntil([&] { return pageOnTop(&mine, settings); }, 10000))
        return fail("the settings page");
    // What the settings page's "关于应用" row pushes.
    QPointer<KOAppAboutController> about = new KOAppAboutController;
    mine.pushViewController(about, true);
    if (!runUntil([&] { return about && pageOnTop(&mine, about); }, 10000))
        return fail("the about page");
    auto* link = about->view()->findChild<LinkLabel*>(QStringLiteral("linkLabel"));
    const QPoint spot =
        link ? linkSpot(link, KOLocalized(QStringLiteral("科维尔App《用户协议》"))) : QPoint();
    if (spot.isNull())
        return fail("the agreement's link");
    tap(link, spot);
    QPointer<KOInfoWebVC> web;
    QElapsedTimer shown;
    shown.start();
    if (!runUntil(
            [&] {
                web = qobject_cast<KOInfoWebVC*>(mine.topViewController());
                return web && web->webView() && pageOnTop(&mine, web) &&
                       documentOnScreen(window, web->webView());
            },
            60000))
        return fail("the agreement on screen");
    std::printf("the agreement on screen after %.1f s\n", shown.nsecsElapsed() / 1e9);
    runUntil([] { return false; }, 2000);
    mine.popViewController(true);
    if (!runUntil([&] { return web.isNull() && pageOnTop(&mine, about); }, 10000))
        return fail("the about page again");
    mine.popViewController(true);
    if (!runUntil([&] { return about.isNull() && pageOnTop(&mine, settings); }, 10000))
        return fail("the settings page again");
    tabs.selectIndexByUser(ovenTab);
    // The window's work after the page went (a new native window) settles before measuring.
    runUntil([] { return false; }, 1000);
    return tabs.selectedIndex() == ovenTab && window.isVisible();
}

} // namespace agreement_way
