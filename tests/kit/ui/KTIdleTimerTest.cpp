#include <gtest/gtest.h>

#include "KTIdleTimer.h"
#include "KTManualScheduler.h"
#include "KTViewController.h"
#include "KTWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace {

// The names of this process's threads (D-Bus runs its connections on one named after it).
QStringList threadNames() {
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromUtf8(comm.readAll()).trimmed();
    }
    return names;
}

bool busThreadRuns() {
    return threadNames().contains(QStringLiteral("QDBusConnection"));
}

} // namespace

// A first screen that keeps the screen awake (the oven tab) must not wait for the session bus:
// the hold counts at once, the bus is reached once the first frame is on screen.
TEST(IdleTimer, AHoldTakenBeforeTheFirstFrameReachesTheBusOnceTheFrameIsOnScreen) {
    const auto clock = KTManualScheduler::installNew();
    // Once reached, the bus keeps its thread for the rest of the process.
    const bool busReachedBefore = busThreadRuns();
    {
        KTWindow window;
        auto* page = new KTViewController;
        window.setRootViewController(page);
        window.makeKeyAndVisible();
        ASSERT_EQ(KTWindow::keyWindow(), &window);
        const int oven = 0, binding = 0;
        KTIdleTimer::hold(&oven);
        KTIdleTimer::release(&oven);
        KTIdleTimer::hold(&binding);
        EXPECT_TRUE(KTIdleTimer::isHeldBy(&binding));
        QApplication::processEvents();
#ifdef KT_HAVE_QTDBUS
        EXPECT_TRUE(KTIdleTimer::isWaitingForFirstFrame());
#endif
        if (!busReachedBefore) {
            EXPECT_FALSE(busThreadRuns());
        }

        page->view()->repaint();
        clock->advance(0);
        ASSERT_TRUE(window.hasShownFirstFrame());
        EXPECT_TRUE(KTIdleTimer::isHeldBy(&binding));
#ifdef KT_HAVE_QTDBUS
        EXPECT_FALSE(KTIdleTimer::isWaitingForFirstFrame());
        EXPECT_TRUE(busThreadRuns());
#endif
        KTIdleTimer::release(&binding);
        EXPECT_FALSE(KTIdleTimer::isDisabled());
    }
    KTScheduler::install(nullptr);
}

// A key window gone before its first frame runs nothing that waited for that frame: the hold
// still reaches the bus.
TEST(IdleTimer, AHoldWaitingForAWindowGoneBeforeItsFrameStillReachesTheBus) {
    const auto clock = KTManualScheduler::installNew();
    const bool busReachedBefore = busThreadRuns();
    {
        auto* first = new KTWindow;
        ASSERT_EQ(KTWindow::keyWindow(), first);
        const int oven = 0;
        KTIdleTimer::hold(&oven);
#ifdef KT_HAVE_QTDBUS
        EXPECT_TRUE(KTIdleTimer::isWaitingForFirstFrame());
#endif
        if (!busReachedBefore) {
            EXPECT_FALSE(busThreadRuns());
        }
        delete first;
#ifdef KT_HAVE_QTDBUS
        EXPECT_FALSE(KTIdleTimer::isWaitingForFirstFrame());
#endif
        KTWindow next;
        auto* page = new KTViewController;
        next.setRootViewController(page);
        next.show();
        QApplication::processEvents();
        page->view()->repaint();
        clock->advance(0);
        EXPECT_TRUE(KTIdleTimer::isHeldBy(&oven));
#ifdef KT_HAVE_QTDBUS
        EXPECT_TRUE(busThreadRuns());
#endif
        KTIdleTimer::release(&oven);
    }
    KTScheduler::install(nullptr);
}
