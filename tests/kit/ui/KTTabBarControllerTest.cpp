#include <gtest/gtest.h>

#include "TestPaintCounter.h"
#include "UiTestSupport.h"

#include "KTNavigationController.h"
#include "KTTabBarController.h"
#include "KTWindow.h"

#include <QSignalSpy>

namespace {

class GuardedTabs : public KTTabBarController {
public:
    int refused = -1;
    QList<int> selectedByUser;

protected:
    bool shouldSelectViewController(KTViewController* vc) override {
        return viewControllers().indexOf(vc) != refused;
    }
    void didSelectViewController(KTViewController* vc) override {
        selectedByUser.append(int(viewControllers().indexOf(vc)));
    }
};

class TabFixture : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        a = new RecordingPage(QStringLiteral("A"), &journal);
        b = new RecordingPage(QStringLiteral("B"), &journal);
        navA = new KTNavigationController(a);
        navB = new KTNavigationController(b);
        tabs = new GuardedTabs;
        tabs->setViewControllers({navA, navB});
        bar = new QWidget;
        tabs->setTabBar(bar);
        window->setRootViewController(tabs);
        window->show();
    }
    RecordingPage *a = nullptr, *b = nullptr;
    KTNavigationController *navA = nullptr, *navB = nullptr;
    GuardedTabs* tabs = nullptr;
    QWidget* bar = nullptr;
};

TEST_F(TabFixture, SwitchingTabsSendsLifecycleCallsAndEveryAssignmentNotifies) {
    // Only the selected tab's page loads and appears.
    EXPECT_EQ(journal, QStringList({"A:viewDidLoad", "A:viewWillAppear", "A:viewDidAppear"}));
    journal.clear();
    QSignalSpy spy(tabs, &KTTabBarController::selectedIndexChanged);
    tabs->setSelectedIndex(1);
    EXPECT_EQ(journal, QStringList({"A:viewWillDisappear", "B:viewDidLoad", "B:viewWillAppear",
                                    "A:viewDidDisappear", "B:viewDidAppear"}));
    journal.clear();
    tabs->setSelectedIndex(1);
    EXPECT_TRUE(journal.isEmpty());
    EXPECT_EQ(spy.count(), 2);
    EXPECT_TRUE(b->view()->isVisible());
    EXPECT_FALSE(a->view()->isVisible());
    EXPECT_EQ(b->tabBarController(), tabs);
}

TEST_F(TabFixture, UserSelectionAsksFirst) {
    tabs->refused = 1;
    tabs->selectIndexByUser(1);
    EXPECT_EQ(tabs->selectedIndex(), 0);
    tabs->refused = -1;
    tabs->selectIndexByUser(1);
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_EQ(tabs->selectedByUser, QList<int>{1});
}

TEST_F(TabFixture, BarSitsAtTheBottomAndSlidesAwayForPagesThatHideIt) {
    EXPECT_EQ(bar->geometry(), tabs->tabBarShownFrame());
    EXPECT_EQ(bar->geometry().bottom(), window->height() - 1);
    auto* detail = new RecordingPage(QStringLiteral("D"), &journal);
    detail->setHidesBottomBarWhenPushed(true);
    navA->pushViewController(detail, true);
    EXPECT_TRUE(tabs->isTabBarHidden());
    clock->advance(KTTabBarController::TabBarAnimationDuration + 20);
    EXPECT_EQ(bar->geometry(), tabs->tabBarHiddenFrame());
    navA->popViewController(true);
    clock->advance(KTTabBarController::TabBarAnimationDuration + 20);
    EXPECT_FALSE(tabs->isTabBarHidden());
    EXPECT_EQ(bar->geometry(), tabs->tabBarShownFrame());

    // Opaque bar: the pages end above it.
    tabs->setTabBarTranslucent(false);
    EXPECT_EQ(navA->view()->height(), window->height() - tabs->tabBarHeight());
    tabs->setTabBarTranslucent(true);
    EXPECT_EQ(navA->view()->height(), window->height());
}

// A navigation that keeps the bar away while its "detail" page is on top, whatever the stack says.
class BarKeepingNavigation : public KTNavigationController {
public:
    using KTNavigationController::KTNavigationController;

protected:
    void willShowViewController(KTViewController* vc, bool animated) override {
        if (auto* tab = tabBarController())
            tab->setTabBarHidden(vc->title() == QStringLiteral("detail"), animated);
    }
};

TEST_F(TabFixture, PageHooksHaveTheLastWordOnTheBarAndTheBackSwipeBringsItBack) {
    auto* list = new RecordingPage(QStringLiteral("list"), &journal);
    auto* nav = new BarKeepingNavigation(list);
    auto* detail = new RecordingPage(QStringLiteral("detail"), &journal);
    auto* fault = new RecordingPage(QStringLiteral("fault"), &journal);
    fault->setHidesBottomBarWhenPushed(true);
    tabs->setViewControllers({nav, navB});
    tabs->setSelectedIndex(0);
    nav->pushViewController(detail, true);
    settle();
    EXPECT_TRUE(tabs->isTabBarHidden());
    nav->pushViewController(fault, true);
    settle();
    // Back from the fault page: the stack would show the bar, the hook keeps it away.
    nav->popViewController(true);
    settle();
    EXPECT_TRUE(tabs->isTabBarHidden());
    EXPECT_EQ(bar->geometry(), tabs->tabBarHiddenFrame());

    // A plain navigation: swiping back from a page that hides the bar brings it along, and a
    // swipe let go too early puts it away again.
    tabs->setSelectedIndex(1);
    auto* page = new RecordingPage(QStringLiteral("p"), &journal);
    page->setHidesBottomBarWhenPushed(true);
    navB->pushViewController(page, false);
    EXPECT_TRUE(tabs->isTabBarHidden());
    Finger finger(window.get());
    finger.drag({4, 400}, {100, 400}, 8, clock.get(), 100);
    settle();
    EXPECT_EQ(navB->topViewController(), page);
    EXPECT_TRUE(tabs->isTabBarHidden());
    finger.drag({4, 400}, {300, 400}, 8, clock.get(), 20);
    settle();
    EXPECT_EQ(navB->topViewController(), b);
    EXPECT_FALSE(tabs->isTabBarHidden());
    EXPECT_EQ(bar->geometry(), tabs->tabBarShownFrame());
}

// Whoever draws the bar's items for the new tab learns of it from the announcement: a paint of
// the bar before it puts a frame of the new tab's page under the old tab's bar on the screen.
// Steps that slide nothing leave the bar to the ordinary painting.
TEST_F(TabFixture, TheBarIsNotPaintedBeforeASwitchIsAnnouncedNorForStepsThatSlideNothing) {
    ASSERT_TRUE(bar->isVisible());
    auto* detail = page("detail");
    detail->setHidesBottomBarWhenPushed(true);
    navA->pushViewController(detail, false);
    ASSERT_TRUE(tabs->isTabBarHidden());
    TestPaintCounter counter;
    bar->installEventFilter(&counter);
    TestPaintCounter anywhere; // every widget's
    qApp->installEventFilter(&anywhere);
    int paintsBeforeTheAnnouncement = -1;
    QObject::connect(tabs, &KTTabBarController::selectedIndexChanged, bar,
                     [&] { paintsBeforeTheAnnouncement = anywhere.paints; });
    tabs->setSelectedIndex(1);
    EXPECT_EQ(paintsBeforeTheAnnouncement, 0);
    EXPECT_FALSE(tabs->isTabBarHidden());
    clock->advance(16);
    QCoreApplication::processEvents();
    EXPECT_GT(counter.paints, 0) << "the bar is painted once the switch is done";

    for (const bool pushing : {true, false}) {
        SCOPED_TRACE(pushing ? "a push without a slide" : "a pop without a slide");
        counter.paints = 0;
        if (pushing)
            navB->pushViewController(page("more"), false);
        else
            navB->popViewController(false);
        EXPECT_EQ(counter.paints, 0);
        EXPECT_EQ(navB->viewControllers().size(), pushing ? 2 : 1);
    }
}

} // namespace

TEST_F(WindowFixture, ATabChosenBeforeTheTabsAreSetIsTheOnlyPageMade) {
    auto* first = new RecordingPage(QStringLiteral("A"), &journal);
    auto* second = new RecordingPage(QStringLiteral("B"), &journal);
    auto* tabs = new KTTabBarController;
    tabs->setSelectedIndex(1);
    EXPECT_EQ(tabs->selectedIndex(), -1) << "nothing to select yet";
    tabs->setViewControllers({new KTNavigationController(first), new KTNavigationController(second)});
    window->setRootViewController(tabs);
    window->show();
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_EQ(journal, QStringList({"B:viewDidLoad", "B:viewWillAppear", "B:viewDidAppear"}));
    EXPECT_FALSE(first->isViewLoaded());
}

#include "TestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QTest>

namespace {

// A bar the eye can tell from the pages: opaque, in colours of its own.
QWidget* paintedBar() {
    auto* bar = new QWidget;
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, QColor(200, 30, 30));
    bar->setPalette(palette);
    // An opaque line along its top, as the app's bar has.
    auto* line = new QWidget(bar);
    line->setAutoFillBackground(true);
    palette.setColor(QPalette::Window, QColor(20, 20, 200));
    line->setPalette(palette);
    line->setGeometry(0, 0, 375, 2);
    return bar;
}

// A test that reads the screen back gets a server of its own even where DISPLAY names one.
TEST(XServerForTests, AServerOfItsOwnIsNeverDisplaysOne) {
    const QByteArray before = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":99");
    {
        const KTTestSupport::XServer shared;
        EXPECT_EQ(shared.display, QStringLiteral(":99"));
        const KTTestSupport::XServer own(KTTestSupport::XServer::OwnServer);
        EXPECT_FALSE(own.display.isEmpty()) << "no X server to be had (Xvfb)";
        EXPECT_NE(own.display, QStringLiteral(":99"));
        EXPECT_TRUE(own.display.startsWith(QLatin1Char(':'))) << own.display.toStdString();
    }
    if (before.isNull())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", before);
}

// Where the window system draws the pages, what was last put on the screen matters, not a fresh
// rendering of the widgets: the case runs again in a process of its own on xcb, on an Xvfb of its
// own whatever DISPLAY names, and passes when that run does.
TEST_F(WindowFixture, TheScreenShowsTheTabBarAgainOnceAPageThatHidItCloses) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        const KTTestSupport::XServer server(KTTestSupport::XServer::OwnServer);
        ASSERT_FALSE(server.display.isEmpty()) << "no X server to be had (Xvfb)";
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        QProcess run;
        KTTestSupport::endWithTest(run);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), server.display);
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=%1.%2")
                       .arg(QLatin1String(info->test_suite_name()), QLatin1String(info->name()))});
        ASSERT_TRUE(run.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(run.readAll());
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains(QLatin1String("[  PASSED  ] 1 test"))) << out.toStdString();
        return;
    }

    auto* root = page("list");
    auto* nav = new KTNavigationController(root);
    auto* tabs = new KTTabBarController;
    tabs->setViewControllers({nav});
    QWidget* bar = paintedBar();
    tabs->setTabBar(bar);
    window->setRootViewController(tabs);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    // Frames as the screen gets them: the clock moves, the window paints and reaches the server.
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            clock->advance(16);
            QTest::qWait(5);
        }
    };
    // The screen's picture of the bar's place against the bar's own picture.
    auto screenShowsTheBar = [&]() -> ::testing::AssertionResult {
        if (tabs->isTabBarHidden() || !bar->isVisible() || bar->geometry() != tabs->tabBarShownFrame())
            return ::testing::AssertionFailure() << "the bar is not shown in place";
        const QRect place(bar->mapTo(window.get(), QPoint(0, 0)), bar->size());
        const auto barPicture = [&] { return bar->grab().toImage().convertToFormat(QImage::Format_RGB32); };
        QImage shown;
        // The server answers with what it has been sent so far: asked again until the last frame
        // is in, for as long as a loaded machine may take to draw it.
        if (KTTestSupport::waitUntil([&] {
                shown = window->screen()
                            ->grabWindow(window->winId(), place.x(), place.y(), place.width(), place.height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
                return shown == barPicture();
            }))
            return ::testing::AssertionSuccess();
        const QImage own = barPicture();
        if (shown.size() != own.size())
            return ::testing::AssertionFailure() << "the screen gives no picture of the bar's place";
        for (int y = 0; y < own.height(); ++y)
            for (int x = 0; x < own.width(); ++x)
                if (shown.pixel(x, y) != own.pixel(x, y))
                    return ::testing::AssertionFailure()
                           << "at " << x << "," << y << " of the bar the screen shows "
                           << QColor(shown.pixel(x, y)).name().toStdString() << " for "
                           << QColor(own.pixel(x, y)).name().toStdString();
        return ::testing::AssertionFailure() << "the screen's picture differs";
    };
    frames(10);
    ASSERT_TRUE(screenShowsTheBar());

    for (const bool byTheBackArrow : {true, false}) {
        SCOPED_TRACE(byTheBackArrow ? "left by the back arrow" : "closed by the app");
        auto* detail = page("fault");
        detail->setHidesBottomBarWhenPushed(true);
        nav->pushViewController(detail, true);
        frames(40);
        ASSERT_TRUE(tabs->isTabBarHidden());
        if (byTheBackArrow)
            nav->popViewController(true);
        else
            nav->popToRootViewController(true);
        frames(40);
        EXPECT_TRUE(screenShowsTheBar());
    }
}

} // namespace
