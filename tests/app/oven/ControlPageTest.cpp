// The oven tab page offscreen: the waiting card, the page in front, the title bar, the sheets
// it closes, the reconnect compare, the network card, the fault banner, the preheat flow and the
// page geometry, driven by reports the device gateway accepts.
#include "ControlPageFixture.h"
#include "FakeLiveStreamPlayer.h"
#include "TestKeyboardWalk.h"
#include "TestPaintCounter.h"
#include "TestRequestSender.h"
#include "TestSupport.h"
#include "UiTestSupport.h"
#include <TestBackKeys.h>

#include "charts/KOCurveMarkerView.h"
#include "charts/KOStatusBezierPathView.h"
#include "charts/KOTemperatureBezierPathView.h"
#include "charts/KOTimeView.h"
#include "cooking/KOCookingView.h"
#include "cooking/KOEmitterCircleProgress.h"
#include "cooking/KOSuspendEntrance.h"
#include "oven/KOCategoryTitleView.h"
#include "oven/KOControlCookSetting.h"
#include "oven/KOControlLiveStream.h"
#include "oven/KOErrorDetailViewController.h"
#include "oven/KOStatusView.h"
#include "oven/KOVeskPlayerController.h"
#include "oven/KOVideoView.h"
#include "oven/KOWaitingView.h"
#include "recipedetail/KOMenuDetailController.h"
#include "session/KOTabIndex.h"
#include "settingsheets/KOCookSettingControl.h"
#include "settingsheets/KOModeSetPickerView.h"
#include "settingsheets/KOModifyCookStatusView.h"
#include "settingsheets/KOPreheatSheet.h"
#include "settingsheets/KOPreheatTemp.h"
#include "shadow/KRVShadowEnums.h"
#include "shell/KOTabBar.h"
#include "widgets/KOPickerWheel.h"
#include "widgets/KOProgressHUD.h"
#include "widgets/RQDynamicNumberView.h"
#include "widgets/RQSingleNunberView.h"

#include <KTAnimator.h>
#include <KTButton.h>
#include <KTIdleTimer.h>
#include <KTImageView.h>
#include <KTKeyboard.h>
#include <KTLabel.h>
#include <KTLottieView.h>
#include <KTReachability.h>
#include <KTScrollView.h>
#include <KTTabBarController.h>
#include <KTUserDefaults.h>

#include <QFile>
#include <QLabel>
#include <QMap>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QScroller>
#include <QTest>
#include <QThreadPool>

#include <cstdio>

namespace {

class ControlPageTest : public ControlPageFixture {
protected:
    KOWaitingView* card() const { return page->waitingView(); }
    QString cardTitle() const { return card()->topLabel()->text(); }
    bool cardShown() const { return !card()->isHidden(); }

    KOStatusAlert* statusAlert() const { return window->overlayOfType<KOStatusAlert>(); }
    KOPreheatSheet* modeSheet() const {
        for (KOPreheatSheet* sheet : window->findChildren<KOPreheatSheet*>())
            if (!sheet->isClosing() && sheet->isVisible())
                return sheet;
        return nullptr;
    }
    KOPreheatTemp* tempSheet() const {
        for (KOPreheatTemp* sheet : window->findChildren<KOPreheatTemp*>())
            if (sheet->isVisible())
                return sheet;
        return nullptr;
    }

    // Taps the card's preheat button, picks mode row index and confirms temperature.
    void preheat(int row, const QString& temperature) {
        card()->ovenPreheatBtn()->click();
        ASSERT_NE(modeSheet(), nullptr);
        modeSheet()->didSelectItem(row);
        clock->advance(300);
        ASSERT_NE(tempSheet(), nullptr);
        tempSheet()->viewModel()->updateCurrentValue(temperature);
        tempSheet()->commitBtn()->click();
        clock->advance(300);
    }

    // A finger on a title of the title bar: the title must be what the window finds there.
    void tapTitle(int index) {
        KOCategoryTitleView* bar = page->categoryView();
        const QPoint at = bar->mapTo(window, bar->cellRect(index).center().toPoint());
        QWidget* hit = window->childAt(at);
        ASSERT_TRUE(hit == bar || bar->isAncestorOf(hit)) << "title " << index << " is not under the finger";
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(window, at));
        clock->advance(1000);
        flush();
    }

    void networkStatus(int status) {
        KTNotificationCenter::defaultCenter().post(KTReachability::DidChangeNotification, nullptr,
                                                   {{QStringLiteral("status"), status}});
    }

    // MARK: the camera on the oven tab of a tab bar

    // The page at the root of the oven tab of four, the oven tab chosen; the camera's address
    // requests wait for the test, its commands to the oven are recorded (the oven takes the last
    // viewer it was told of), its players are fakes. With items, the bar holds the app's four
    // items, each a stop of the keyboard as in the app.
    void openPageInTabs(bool withItems = false) {
        players = std::make_unique<FakeLiveStreamPlayers>();
        window = new KTWindow;
        page = new KOControlViewController;
        page->view()->resize(KTPhoneProfile::current().size());
        page->funViewModel()->setVideoPullTransport(
            [this](const std::shared_ptr<KOQuilVideoPullRequest>&,
                   std::function<void(const KPNetworkResponse&)> complete) {
                pendingAddresses.append(std::move(complete));
                return KTDisposable();
            });
        page->liveStream()->sendControl = [this](const QJsonObject& control, int) {
            cameraWire.append(control);
            if (control.contains("pullLiveUser"))
                viewer = control.value("pullLiveUser").toString();
            return true;
        };
        tabs = new KTTabBarController;
        tabs->setTabBarHeight(83);
        if (withItems) {
            bar = new KOTabBar;
            QList<KOTabBarItem*> items;
            for (const char* title : {"菜谱", "模式", "烤箱", "我的"})
                items << new KOTabBarItem(KOLocalized(QString::fromUtf8(title)));
            bar->setItems(items);
            tabs->setTabBar(bar);
        } else {
            tabs->setTabBar(new QWidget);
        }
        nav = new KONavigationController(page);
        tabs->setViewControllers({new KONavigationController(new KTViewController),
                                  new KONavigationController(new KTViewController), nav,
                                  new KONavigationController(new KTViewController)});
        window->setRootViewController(tabs);
        window->resize(KTPhoneProfile::current().size());
        window->makeKeyAndVisible();
        tabs->setSelectedIndex(TabIndexOven);
        flush();
    }
    void closePageInTabs() {
        delete window;
        window = nullptr;
        page = nullptr;
        tabs = nullptr;
        clock->advance(60000);
        flush();
        players.reset();
        pendingAddresses.clear();
        cameraWire.clear();
        viewer.clear();
    }

    // The oven bakes, streams its camera and names its viewer in every report, as the simulator.
    void ovenReports(int status = CookingStatusCooking, QJsonObject extraDevice = {}) {
        extraDevice.insert("pullLiveUrl", kCameraUrl);
        reportWorking(CookingModeBake, status, extraDevice, {{"pullLiveUser", viewer}});
    }
    // A real player plays what it was asked to open; a fake does when told.
    void playersPlayWhatTheyOpen() {
        for (const auto& player : players->created)
            if (player && player->status() == KOLivePlayerStatusPreparing)
                player->report(KOLivePlayerStatusPlaying);
    }
    bool anyPlayerOnItsWay() const {
        for (const auto& player : players->created)
            if (player && player->isPlaying())
                return true;
        return false;
    }
    QList<QJsonObject> viewerDocuments() const {
        QList<QJsonObject> out;
        for (const QJsonObject& control : cameraWire)
            if (control.contains("pullLiveUser"))
                out << control;
        return out;
    }
    // The one address request the camera page has made is answered with the camera's stream, which
    // the players open and play.
    void cloudAnswersTheCameraAddress() {
        ASSERT_EQ(pendingAddresses.size(), 1);
        pendingAddresses.takeFirst()(KPNetworkResponse(
            1, KPNetworkURLRequest(),
            QJsonDocument(QJsonObject{{"code", 0}, {"data", QJsonObject{{"rtmp_play_url", kCameraUrl}}}})
                .toJson(QJsonDocument::Compact),
            200, QString()));
        flush();
        playersPlayWhatTheyOpen();
    }

    // The camera page comes to the front, plays and registers this user; the wire is cleared.
    void cameraPlays() {
        ovenReports();
        page->setSelectedItemAtIndex(2);
        clock->advance(300);
        ASSERT_NO_FATAL_FAILURE(cloudAnswersTheCameraAddress());
        ASSERT_TRUE(page->liveStream()->isLiveConnecting());
        ASSERT_TRUE(anyPlayerOnItsWay());
        ASSERT_EQ(viewerDocuments(), (QList<QJsonObject>{{{"pullLiveUser", "U7$Chef"}}}));
        ovenReports();
        cameraWire.clear();
    }
    // Seconds on the manual clock, the oven reporting every second.
    void secondsPass(int seconds, int status = CookingStatusCooking, const QJsonObject& extraDevice = {}) {
        for (int second = 0; second < seconds; ++second) {
            playersPlayWhatTheyOpen();
            clock->advance(1000);
            flush();
            ovenReports(status, extraDevice);
        }
    }

    const QString kCameraUrl = QStringLiteral("rtmp://127.0.0.1:1935/live/D1");
    std::unique_ptr<FakeLiveStreamPlayers> players;
    KTTabBarController* tabs = nullptr;
    KOTabBar* bar = nullptr;
    QList<std::function<void(const KPNetworkResponse&)>> pendingAddresses;
    QList<QJsonObject> cameraWire;
    QString viewer;
};

// MARK: structure

TEST_F(ControlPageTest, BuildsTitleBarPagesAndCardWithTheirFigures) {
    openPage();
    QWidget* root = page->view();
    ASSERT_EQ(root->size(), QSize(375, 812));
    EXPECT_TRUE(page->prefersNavigationBarHidden());

    KOCategoryTitleView* bar = page->categoryView();
    EXPECT_EQ(bar->geometry(), QRect(0, 44, 375, 55));
    EXPECT_EQ(bar->titles(), (QStringList{"烹饪", "状态", "视频"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bar->cellRect(i).width(), 90) << i;
    EXPECT_EQ(bar->titleFont().pixelSize(), 16);
    EXPECT_EQ(bar->titleSelectedFont().pixelSize(), 18);
    EXPECT_TRUE(bar->titleSelectedFont().bold());
    EXPECT_EQ(bar->currentTitleColor(0), QColor(Qt::white));
    EXPECT_EQ(bar->currentTitleColor(1), QColor(118, 121, 131));
    const QRectF indicator = bar->indicatorRect();
    EXPECT_EQ(indicator.width(), 20);
    EXPECT_DOUBLE_EQ(indicator.bottom(), 55 - 7.5);
    EXPECT_DOUBLE_EQ(indicator.center().x(), bar->cellRect(0).center().x());

    KTScrollView* pager = page->scrollerView();
    EXPECT_EQ(pager->geometry(), QRect(0, 99, 375, 812 - 99));
    EXPECT_TRUE(pager->isPagingEnabled());
    EXPECT_FALSE(pager->isScrollEnabled());
    EXPECT_EQ(pager->contentSize(), QSize(3 * 375, 812 - 99));
    // A tall status bar: the pages end 83 above the pager's bottom, where the tab bar lies.
    EXPECT_EQ(page->cookingView()->geometry(), QRect(0, 0, 375, 812 - 99 - 83));
    EXPECT_EQ(page->statusView()->geometry(), QRect(375, 0, 375, 812 - 99 - 83));
    EXPECT_EQ(page->videoView()->geometry(), QRect(750, 0, 375, 812 - 99 - 83));
    EXPECT_EQ(page->videoView()->parentVc(), page);

    // The card covers everything, bar included, and starts as the ready card.
    EXPECT_EQ(card()->geometry(), QRect(0, 0, 375, 812));
    EXPECT_TRUE(cardShown());
    EXPECT_EQ(page->preheatIds(), (QStringList{"8", "9", "1"}));
    EXPECT_EQ(page->selectedIndex(), 0);
}

TEST_F(ControlPageTest, PagesEnd49AboveThePagerUnderAShortStatusBar) {
    KTPhoneProfile phone = KTPhoneProfile::phone375();
    phone.statusBarHeight = 20;
    phone.safeArea.setTop(20);
    KTPhoneProfile::setCurrent(phone);
    EXPECT_EQ(KOControlViewController::pagesBottomGap(), 49);
    openPage();
    EXPECT_EQ(page->categoryView()->geometry().top(), 20);
    const QRect pager = page->scrollerView()->geometry();
    EXPECT_EQ(pager.top(), 75);
    EXPECT_EQ(page->cookingView()->height(), pager.height() - 49);
    KTPhoneProfile::setCurrent(KTPhoneProfile::phone375());
}

TEST_F(ControlPageTest, SelectingAPageMovesThePagerOnceAndIgnoresOtherIndexes) {
    openPage();
    reportWorking(CookingModeBake, CookingStatusCooking);
    for (int index : {-1, 3, 0}) {
        page->setSelectedItemAtIndex(index);
        EXPECT_EQ(page->selectedIndex(), 0) << index;
        EXPECT_EQ(page->scrollerView()->contentOffset().x(), 0) << index;
        EXPECT_FALSE(page->statusView()->isShowStatusView()) << index;
    }
    page->setSelectedItemAtIndex(1);
    EXPECT_EQ(page->selectedIndex(), 1);
    EXPECT_EQ(page->categoryView()->selectedIndex(), 1);
    EXPECT_EQ(page->scrollerView()->contentOffset().x(), 375);
    EXPECT_TRUE(page->statusView()->isShowStatusView());
    // The status page got the gateway's shadow on the switch.
    EXPECT_EQ(page->statusView()->viewModel()->recipeMenuValue.value(),
              std::optional<qint64>(CookingModeBake));

    // The title bar's move: stretched half-way, at rest after 0.25 s; colours blend meanwhile.
    page->setSelectedItemAtIndex(2);
    KOCategoryTitleView* bar = page->categoryView();
    clock->advance(64);
    EXPECT_GT(bar->indicatorRect().width(), 20);
    EXPECT_NE(bar->currentTitleColor(2), QColor(Qt::white));
    clock->advance(300);
    EXPECT_EQ(bar->indicatorRect().width(), 20);
    EXPECT_EQ(bar->currentTitleColor(2), QColor(Qt::white));
    EXPECT_EQ(page->scrollerView()->contentOffset().x(), 750);
    EXPECT_FALSE(page->statusView()->isShowStatusView());

    // A tap on a title switches as well.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->cellRect(0).center().toPoint());
    EXPECT_EQ(page->selectedIndex(), 0);
    EXPECT_EQ(page->scrollerView()->contentOffset().x(), 0);
}

namespace {
// Whether the stream player's library (libmpv, which brings the whole media stack) is mapped into
// this process.
bool playerLibraryMapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libmpv.so");
}
} // namespace

// A user pays for the camera's player only on the way to the camera page: the oven tab appearing,
// with the oven at work and its title bar up, leaves the player's library unloaded; the tap on the
// camera's title loads it (in the background, beside the stream's address request). Run in a
// process of its own, as another case of this program may have opened the camera page before.
TEST_F(ControlPageTest, ThePlayersLibraryIsLoadedOnTheWayToTheCameraPageNotWithTheOvenTab) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            openPage();
            reportWorking(CookingModeBake, CookingStatusCooking);
            // Whatever was started in the background as the page appeared has ended.
            QThreadPool::globalInstance()->waitForDone();
            if (playerLibraryMapped()) {
                std::fprintf(stderr, "player library mapped with the oven tab\n");
                std::_Exit(1);
            }
            KOCategoryTitleView* bar = page->categoryView();
            const QPoint camera = bar->mapTo(window, bar->cellRect(2).center().toPoint());
            QWidget* pressed = window->childAt(camera);
            if (!pressed || (pressed != bar && !bar->isAncestorOf(pressed)) || !pressed->isVisible()) {
                std::fprintf(stderr, "the camera's title is not under the finger\n");
                std::_Exit(2);
            }
            QTest::mouseClick(pressed, Qt::LeftButton, {}, pressed->mapFrom(window, camera));
            QThreadPool::globalInstance()->waitForDone();
            if (page->selectedIndex() != 2 || !playerLibraryMapped()) {
                std::fprintf(stderr, "player library not loaded on the way to the camera page\n");
                std::_Exit(3);
            }
            std::fprintf(stderr, "loaded on the way\n");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "loaded on the way");
}

// By keyboard: the three titles are stops of the Tab order, left to right, and Return or Space on
// one switches to its page as a tap does.
TEST_F(ControlPageTest, TheTitlesAreInTheTabOrderAndReturnOrSpaceSwitches) {
    openPage();
    reportWorking(CookingModeBake, CookingStatusCooking);
    clock->advance(1000);
    KOCategoryTitleView* bar = page->categoryView();
    const KTTestSupport::TabWalk walk = KTTestSupport::walkTabCycle(window);
    EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join(QLatin1Char('\n')).toStdString();
    // Each title's stop (over its cell), and where the cycle meets it: one after the other.
    QList<QWidget*> titles;
    QList<qsizetype> at;
    for (int i = 0; i < 3; ++i)
        for (const auto& w : walk.visited)
            if (w && bar->isAncestorOf(w) && w->geometry() == bar->cellRect(i).toAlignedRect()) {
                titles << w.data();
                at << walk.visited.indexOf(w);
            }
    ASSERT_EQ(titles.size(), 3);
    const qsizetype n = walk.visited.size();
    EXPECT_EQ((at[1] - at[0] + n) % n, 1);
    EXPECT_EQ((at[2] - at[1] + n) % n, 1);

    for (const auto& [key, index] :
         {std::pair{Qt::Key_Return, 1}, std::pair{Qt::Key_Space, 2}, std::pair{Qt::Key_Return, 0}}) {
        while (QApplication::focusWidget() != titles[index])
            KTTestSupport::pressKey(window, Qt::Key_Tab);
        KTTestSupport::pressKey(window, key);
        clock->advance(300);
        EXPECT_EQ(page->selectedIndex(), index);
        EXPECT_EQ(bar->selectedIndex(), index);
        EXPECT_EQ(page->scrollerView()->contentOffset().x(), 375 * index);
    }
}

// During a cook, Tab from the page's start walks in reading order: the three titles at the top
// first, then the page under them, then the tab bar at the foot, and round again. The arrows on a
// title walk the focus as on the tab bar's items (and as Tab and Shift+Tab do): Left and Up to
// the stop before, Right and Down to the one after; they choose no page, Return does.
TEST_F(ControlPageTest, TabFromThePagesStartMeetsTheTitlesFirstAndTheArrowsWalkThemAsOnTheTabBar) {
    openPageInTabs(true);
    QApplication::setActiveWindow(window);
    reportWorking(CookingModeBake, CookingStatusCooking);
    clock->advance(1000);
    flush();
    ASSERT_FALSE(cardShown());
    KOCategoryTitleView* titles = page->categoryView();
    const auto titleAt = [titles](const QWidget* w) {
        for (int i = 0; i < 3; ++i)
            if (w && titles->isAncestorOf(w) && w->geometry() == titles->cellRect(i).toAlignedRect())
                return i;
        return -1;
    };
    const auto onTabBar = [this](const QWidget* w) { return w && bar->isAncestorOf(w); };

    const KTTestSupport::TabWalk walk = KTTestSupport::walkTabCycle(window);
    EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join(QLatin1Char('\n')).toStdString();
    ASSERT_GE(walk.visited.size(), 3 + 1 + 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(titleAt(walk.visited.at(i)), i)
            << KTTestSupport::describe(walk.visited.at(i)).toStdString();
    const qsizetype n = walk.visited.size();
    for (qsizetype i = 3; i < n - 4; ++i) {
        QWidget* w = walk.visited.at(i);
        EXPECT_TRUE(w && page->view()->isAncestorOf(w) && titleAt(w) < 0)
            << i << ": " << KTTestSupport::describe(w).toStdString();
    }
    for (qsizetype i = n - 4; i < n; ++i)
        EXPECT_TRUE(onTabBar(walk.visited.at(i)))
            << KTTestSupport::describe(walk.visited.at(i)).toStdString();

    // The walk ended where it began: on the first title.
    QWidget* ring = KTKeyboard::of(window)->focusRing();
    const auto ringedTitle = [&] {
        QWidget* focus = QApplication::focusWidget();
        return ring->isVisible() && KTTestSupport::ringMarks(ring, focus) ? titleAt(focus) : -1;
    };
    ASSERT_EQ(ringedTitle(), 0);
    const std::pair<Qt::Key, int> steps[] = {{Qt::Key_Right, 1}, {Qt::Key_Right, 2}, {Qt::Key_Left, 1},
                                             {Qt::Key_Up, 0},    {Qt::Key_Down, 1},  {Qt::Key_Right, 2}};
    for (const auto& [key, title] : steps) {
        KTTestSupport::pressKey(window, key);
        clock->advance(300);
        flush();
        EXPECT_EQ(ringedTitle(), title) << QKeySequence(key).toString().toStdString() << " to "
                                        << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
        EXPECT_EQ(page->selectedIndex(), 0);
    }
    // Past the last title, Right goes on to the page, as Tab does.
    KTTestSupport::pressKey(window, Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), walk.visited.at(3).data());
    KTTestSupport::pressKey(window, Qt::Key_Left);
    ASSERT_EQ(ringedTitle(), 2);
    KTTestSupport::pressKey(window, Qt::Key_Return);
    clock->advance(300);
    flush();
    EXPECT_EQ(page->selectedIndex(), 2);
    EXPECT_EQ(titles->selectedIndex(), 2);
    EXPECT_EQ(ringedTitle(), 2);

    // The tab bar's items walk by the same rule: Right moves the focus to the next item and
    // chooses no tab.
    QWidget* lastItem = walk.visited.at(n - 1);
    QWidget* itemBefore = walk.visited.at(n - 2);
    while (QApplication::focusWidget() != itemBefore)
        KTTestSupport::pressKey(window, Qt::Key_Tab);
    KTTestSupport::pressKey(window, Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), lastItem);
    EXPECT_EQ(tabs->selectedIndex(), TabIndexOven);
    KTTestSupport::pressKey(window, Qt::Key_Down);
    EXPECT_EQ(ringedTitle(), 0);
}

// The oven goes off the link while the focus is on the 烹饪 title: the card that takes the cooking
// page's place covers the title, so the focus leaves it for what the person sees (with the ring
// around that, or no ring at all where the card offers nothing), and no key reaches the page
// under the card. Back on the link, the focus is on the title again, with its ring.
TEST_F(ControlPageTest, TheFocusLeavesATitleTheOfflineCardCoversAndComesBackWithTheOven) {
    openPage();
    reportWorking(CookingModeBake, CookingStatusCooking);
    clock->advance(1000);
    flush();
    KOCategoryTitleView* bar = page->categoryView();
    QWidget* cook = nullptr;
    for (int i = 0; i < 30 && !cook; ++i) {
        KTTestSupport::pressKey(window, Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        if (focus && bar->isAncestorOf(focus) && focus->geometry() == bar->cellRect(0).toAlignedRect())
            cook = focus;
    }
    ASSERT_NE(cook, nullptr);
    QWidget* ring = KTKeyboard::of(window)->focusRing();
    const auto ringAround = [&](QWidget* w) {
        return ring->isVisible() && KTTestSupport::ringMarks(ring, w);
    };
    ASSERT_TRUE(ringAround(cook));

    dispatch(QJsonObject{{"device_status", 0}, {"device", device()}, {"control", QJsonObject{}}});
    clock->advance(300);
    flush();
    ASSERT_TRUE(cardShown());
    ASSERT_FALSE(KTTestSupport::isOnTop(cook));
    QWidget* focus = QApplication::focusWidget();
    EXPECT_NE(focus, cook);
    if (focus && focus != window) {
        EXPECT_TRUE(focus->isVisible() && KTTestSupport::isOnTop(focus))
            << KTTestSupport::describe(focus).toStdString();
        EXPECT_TRUE(ringAround(focus)) << KTTestSupport::describe(focus).toStdString();
    } else {
        EXPECT_FALSE(ring->isVisible());
    }
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space})
        KTTestSupport::pressKey(window, key);
    clock->advance(300);
    EXPECT_EQ(page->selectedIndex(), 0);
    EXPECT_TRUE(sent.isEmpty());

    // The oven back, still baking.
    dispatch(QJsonObject{{"device_status", 1},
                         {"device", device({{"ovenStatus", 1}, {"cookingStatus", CookingStatusCooking}})},
                         {"control", QJsonObject{{"recipeMenu", CookingModeBake}}}});
    clock->advance(1000);
    flush();
    ASSERT_FALSE(cardShown());
    EXPECT_EQ(QApplication::focusWidget(), cook)
        << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
    EXPECT_TRUE(ringAround(cook));
}

// Mid-cook, in the app's tab bar, with the focus on the cook page by keyboard (the 烹饪 title, or
// "烹饪设置" on the cook page), the oven leaves the link or the phone its network, and comes back:
// the card over the pages offers nothing, so meanwhile the focus waits with no ring or stays on
// the oven page, never on the tab bar under it; once the oven is back it is on the same control
// again, with its ring.
TEST_F(ControlPageTest, TheFocusStaysOnTheOvenPageWhileTheOvenOrTheNetworkGoesAndComesBack) {
    openPageInTabs(true);
    QApplication::setActiveWindow(window);
    const auto working = [this] {
        dispatch(QJsonObject{{"device_status", 1},
                             {"device", device({{"ovenStatus", 1}, {"cookingStatus", CookingStatusCooking}})},
                             {"control", QJsonObject{{"recipeMenu", CookingModeBake}}}});
    };
    reportWorking(CookingModeBake, CookingStatusCooking);
    clock->advance(1000);
    flush();
    ASSERT_FALSE(cardShown());
    KOCategoryTitleView* titles = page->categoryView();
    QWidget* ring = KTKeyboard::of(window)->focusRing();
    struct Target {
        const char* name;
        std::function<bool(QWidget*)> is;
    } targets[] = {
        {"the cook title",
         [&](QWidget* w) {
             return w && titles->isAncestorOf(w) && w->geometry() == titles->cellRect(0).toAlignedRect();
         }},
        {"the settings button",
         [](QWidget* w) {
             auto* b = qobject_cast<QAbstractButton*>(w);
             return b && b->text() == KOLocalized(QStringLiteral("烹饪设置"));
         }},
    };
    struct Interruption {
        const char* name;
        std::function<void()> away;
        std::function<void()> back;
    } interruptions[] = {
        {"the oven off the link",
         [&] {
             dispatch(QJsonObject{{"device_status", 0}, {"device", device()}, {"control", QJsonObject{}}});
         },
         working},
        {"the network lost", [&] { networkStatus(0); }, [&] { networkStatus(2); }},
    };
    for (const Target& target : targets)
        for (const Interruption& interruption : interruptions) {
            const std::string name = std::string(target.name) + ", " + interruption.name;
            QWidget* control = nullptr;
            for (int i = 0; i < 40 && !control; ++i) {
                KTTestSupport::pressKey(window, Qt::Key_Tab);
                if (target.is(QApplication::focusWidget()))
                    control = QApplication::focusWidget();
            }
            ASSERT_NE(control, nullptr) << name;
            ASSERT_TRUE(ring->isVisible() && KTTestSupport::ringMarks(ring, control)) << name;

            interruption.away();
            for (int step = 0; step < 4; ++step) {
                clock->advance(300);
                flush();
                ASSERT_TRUE(cardShown()) << name;
                QWidget* focus = QApplication::focusWidget();
                EXPECT_FALSE(focus && bar->isAncestorOf(focus))
                    << name << ": " << KTTestSupport::describe(focus).toStdString();
                if (focus && focus != window) {
                    EXPECT_TRUE(page->view()->isAncestorOf(focus) && KTTestSupport::isOnTop(focus))
                        << name << ": " << KTTestSupport::describe(focus).toStdString();
                    EXPECT_TRUE(ring->isVisible() && KTTestSupport::ringMarks(ring, focus)) << name;
                } else {
                    EXPECT_FALSE(ring->isVisible()) << name;
                }
            }

            interruption.back();
            clock->advance(1000);
            flush();
            ASSERT_FALSE(cardShown()) << name;
            EXPECT_EQ(QApplication::focusWidget(), control)
                << name << ": " << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
            EXPECT_TRUE(KTTestSupport::isOnTop(control)) << name;
            EXPECT_TRUE(ring->isVisible() && KTTestSupport::ringMarks(ring, control)) << name;
        }
}

// An idle oven started by keyboard alone: the card's preheat button, a mode, the temperature's
// "开始烘烤". The oven takes it up and the cooking page comes in place of the card: the focus goes
// to a control of the oven page with its ring, never to the tab bar.
TEST_F(ControlPageTest, APreheatStartedByKeyboardLeavesTheFocusOnTheOvenPage) {
    openPageInTabs(true);
    page->sendControl = [this](const QJsonObject& control, int action) {
        sent.append({control, action});
        return true;
    };
    QApplication::setActiveWindow(window);
    reportIdle();
    clock->advance(1000);
    flush();
    ASSERT_TRUE(cardShown());
    const auto frames = [this](int ms) {
        for (int t = 0; t < ms; t += 16) {
            clock->advance(16);
            flush();
        }
    };
    const auto tabTo = [this](const std::function<bool(QWidget*)>& is) {
        for (int i = 0; i < 40 && !is(QApplication::focusWidget()); ++i)
            KTTestSupport::pressKey(window, Qt::Key_Tab);
        return is(QApplication::focusWidget());
    };
    ASSERT_TRUE(tabTo([this](QWidget* w) { return w == card()->ovenPreheatBtn(); }));
    KTTestSupport::pressKey(window, Qt::Key_Return);
    frames(600);
    KOPreheatSheet* sheet = modeSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(window->frontLayer(), sheet);
    // The first mode of the sheet, as Tab meets it.
    ASSERT_TRUE(tabTo([sheet](QWidget* w) { return w && w == sheet->cellForRow(0); }));
    KTTestSupport::pressKey(window, Qt::Key_Return);
    frames(900);
    KOPreheatTemp* temp = tempSheet();
    ASSERT_NE(temp, nullptr);
    ASSERT_TRUE(tabTo([temp](QWidget* w) { return w == temp->commitBtn(); }))
        << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
    KTTestSupport::pressKey(window, Qt::Key_Return);
    frames(900);
    ASSERT_EQ(sent.size(), 1) << KTTestSupport::describe(QApplication::focusWidget()).toStdString() << " "
                              << KTTestSupport::describe(window->frontLayer()).toStdString();
    EXPECT_EQ(sent.first().action, ActionTypeStart);

    reportWorking(sent.first().control.value("recipeMenu").toInt(), CookingStatusPreheating);
    frames(1000);
    ASSERT_FALSE(cardShown());
    EXPECT_EQ(window->frontLayer(), nullptr);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && focus != window) << KTTestSupport::describe(focus).toStdString();
    EXPECT_TRUE(page->view()->isAncestorOf(focus) && focus->isVisible() && KTTestSupport::isOnTop(focus))
        << KTTestSupport::describe(focus).toStdString();
    QWidget* ring = KTKeyboard::of(window)->focusRing();
    EXPECT_TRUE(ring->isVisible() && KTTestSupport::ringMarks(ring, focus));
    // The next report changes nothing of it.
    reportWorking(sent.first().control.value("recipeMenu").toInt(), CookingStatusPreheating);
    frames(1000);
    EXPECT_EQ(QApplication::focusWidget(), focus)
        << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
}

// While the oven bakes, the keyboard alone changes the temperature: "烹饪设置", the temperature row
// (the panel closes as a row is chosen), then the picker. It opens with the ring on its wheel, Tab
// walks it in reading order (the wheel, "取消", "确定"), and Escape closes the picker alone: the
// page under it stays as it was, nothing goes to the oven, and the focus is back on "烹饪设置" with
// its ring. Opened again, Down and Return send the value turned to.
TEST_F(ControlPageTest, TheInCookPickerWalksInReadingOrderAndEscapeClosesItAlone) {
    openPage();
    reportWorking(CookingModeBake, CookingStatusCooking, {}, {{"upPipeTemp", 180}});
    clock->advance(1000);
    flush();
    QApplication::setActiveWindow(window);
    // The changes go to the recorder as the page's own commands do.
    page->cookSetting()->sendControl = page->sendControl;
    const auto frames = [this](int ms) {
        for (int t = 0; t < ms; t += 16) {
            clock->advance(16);
            flush();
        }
    };
    QWidget* ring = KTKeyboard::of(window)->focusRing();
    const auto ringedFocus = [ring](const QWidget* w) {
        return QApplication::focusWidget() == w && ring->isVisible() && KTTestSupport::ringMarks(ring, w);
    };
    QAbstractButton* settings = nullptr;
    for (int i = 0; i < 20 && !settings; ++i) {
        KTTestSupport::pressKey(window, Qt::Key_Tab);
        auto* b = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        if (b && b->text() == KOLocalized(QStringLiteral("烹饪设置")))
            settings = b;
    }
    ASSERT_TRUE(settings);
    const auto openPicker = [&]() -> KOModifyCookStatusView* {
        for (int i = 0; i < 20 && QApplication::focusWidget() != settings; ++i)
            KTTestSupport::pressKey(window, Qt::Key_Tab);
        KTTestSupport::pressKey(window, Qt::Key_Return);
        frames(600);
        auto* panel = window->findChild<KOCookSettingControl*>();
        if (!panel || window->frontLayer() != panel || panel->cells().size() < 2)
            return nullptr;
        for (int i = 0; i < 20 && QApplication::focusWidget() != panel->cells().at(1); ++i)
            KTTestSupport::pressKey(window, Qt::Key_Tab);
        KTTestSupport::pressKey(window, Qt::Key_Return);
        frames(900);
        return page->cookSetting()->modifyCookStatusView();
    };

    QPointer<KOModifyCookStatusView> picker = openPicker();
    ASSERT_TRUE(picker);
    ASSERT_EQ(window->frontLayer(), picker.data());
    QWidget* wheel = picker->setPickView()->findChild<KOPickerWheel*>(QStringLiteral("pickerViewLeft"));
    EXPECT_TRUE(ringedFocus(wheel)) << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
    const KTTestSupport::TabWalk walk = KTTestSupport::walkTabCycle(window);
    EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join(QLatin1Char('\n')).toStdString();
    const QList<QPointer<QWidget>> readingOrder{picker->cancelBtn(), picker->okBtn(), wheel};
    EXPECT_EQ(walk.visited, readingOrder);

    const int pageShown = page->selectedIndex();
    KTTestSupport::pressKey(window, Qt::Key_Escape);
    frames(700);
    EXPECT_TRUE(picker.isNull() || !picker->isVisible());
    EXPECT_EQ(window->frontLayer(), nullptr);
    EXPECT_EQ(nav->viewControllers().size(), 1);
    EXPECT_EQ(page->selectedIndex(), pageShown);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(ringedFocus(settings)) << KTTestSupport::describe(QApplication::focusWidget()).toStdString();

    picker = openPicker();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->setPickView()->shownValue(), QStringLiteral("180"));
    KTTestSupport::pressKey(window, Qt::Key_Down);
    frames(400);
    KTTestSupport::pressKey(window, Qt::Key_Return);
    frames(700);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().control.value("upPipeTemp").toInt(), 185);
    EXPECT_EQ(sent.first().action, ActionTypeModify);
    EXPECT_TRUE(ringedFocus(settings));
}

TEST_F(ControlPageTest, APageSwitchScrollsByTheWidthThePagesArePlacedBy) {
    openPage();
    reportWorking(CookingModeBake, CookingStatusCooking);
    // The phone profile and the page's view disagree (a profile switched after the page was laid
    // out): the pager moves by the view's width, where the pages stand.
    KTPhoneProfile::setCurrent(KTPhoneProfile::phone414());
    for (int index : {1, 2, 0}) {
        page->setSelectedItemAtIndex(index);
        EXPECT_EQ(page->selectedIndex(), index);
        EXPECT_EQ(page->scrollerView()->contentOffset().x(), index * 375) << index;
        const QWidget* shown = index == 0   ? static_cast<QWidget*>(page->cookingView())
                               : index == 1 ? static_cast<QWidget*>(page->statusView())
                                            : static_cast<QWidget*>(page->videoView());
        EXPECT_EQ(shown->x(), index * 375) << index;
    }
    KTPhoneProfile::setCurrent(KTPhoneProfile::phone375());
}

TEST_F(ControlPageTest, TheFloatingBallReturnsToTheCookPage) {
    openPage();
    reportWorking(CookingModeBake, CookingStatusCooking);
    page->setSelectedItemAtIndex(1);
    clock->advance(300);
    ASSERT_EQ(page->selectedIndex(), 1);
    KOSuspendEntrance entrance;
    entrance.setSnapVc(page);
    entrance.didSelectItem(entrance.floatingList(), entrance.floatingList()->itemView());
    EXPECT_EQ(page->selectedIndex(), 0);
    EXPECT_EQ(page->categoryView()->selectedIndex(), 0);
    clock->advance(400);
    EXPECT_EQ(page->scrollerView()->contentOffset().x(), 0);
    EXPECT_TRUE(page->view()->mask().isEmpty());
}

// What the window shows on the screen, and how many pixels of area differ between two pictures.
QImage onScreen(QWidget* window) {
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

int differingPixels(const QImage& a, const QImage& b, const QRect& area) {
    int differing = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

// Back through the floating ball, the page grows out of the item's pill: the page as it is, live,
// inside the pill (an oven report that arrives during the growth shows in it), and nothing of the
// page beside it yet.
TEST_F(ControlPageTest, TheFloatingBallsRevealGrowsTheLivePageOutOfThePill) {
    openPage();
    reportWorking(CookingModeBake, CookingStatusCooking, {}, {{"upPipeTime", 600}, {"upPipeTemp", 180}});
    page->setSelectedItemAtIndex(1);
    clock->advance(300);
    flush();
    KOSuspendEntrance entrance;
    entrance.setSnapVc(page);
    KOFloatItemView* item = entrance.floatingList()->itemView();
    const QRect pill(197, 610, 178, 60);
    item->setFrame(pill);
    entrance.didSelectItem(entrance.floatingList(), item);
    const QPoint pageAt = page->view()->mapTo(window, QPoint(0, 0));
    for (int frame = 0; frame < 3; ++frame) {
        clock->advance(16);
        flush();
    }
    // The oven takes a new temperature while the page grows: the card's line changes.
    KOCookingView* card = page->cookingView();
    KTLabel* line = card->topLabel();
    const QString before = line->text();
    const QRect lineOnCard(line->mapTo(card, QPoint(0, 0)), line->size());
    const QImage cardBefore = card->grab().toImage();
    reportWorking(CookingModeBake, CookingStatusCooking, {}, {{"upPipeTime", 600}, {"upPipeTemp", 230}});
    ASSERT_NE(line->text(), before);
    ASSERT_NE(card->grab().toImage().copy(lineOnCard), cardBefore.copy(lineOnCard));
    // Half-way through its growth (the first 0.2 s, easing out), and then past its end.
    for (int frame = 0; frame < 3; ++frame) {
        clock->advance(16);
        flush();
    }
    clock->advance(4);
    flush();
    const QImage midway = onScreen(window);
    for (int frame = 0; frame < 24; ++frame) {
        clock->advance(16);
        flush();
    }
    const QImage whole = onScreen(window);
    const QRect growing = KTAnimator::lerp(pill, page->view()->rect(), KTTiming::easeOut().value(0.5));
    QPainterPath shape;
    shape.addRoundedRect(QRectF(growing), pill.width() * 0.5, pill.width() * 0.5);

    // The new line, where it lies within the pill, as the page shows it once whole.
    const QRect onLine =
        QRect(line->mapTo(page->view(), QPoint(0, 0)), line->size()) & growing.adjusted(2, 2, -2, -2);
    ASSERT_TRUE(shape.contains(QRectF(onLine)));
    EXPECT_EQ(differingPixels(midway, whole, onLine.translated(pageAt)), 0) << "the new line inside the pill";

    // Both on the cook settings button, which spans the page but for a margin.
    KTButton* button = card->cookSettingBtn();
    const QRect onButton(button->mapTo(page->view(), QPoint(0, 0)), button->size());
    const QPoint inside(onButton.right() - 20, onButton.center().y());
    const QPoint outside(growing.left() - 5, onButton.center().y());
    ASSERT_TRUE(shape.contains(inside));
    ASSERT_TRUE(onButton.contains(outside));
    EXPECT_EQ(midway.pixel(inside + pageAt), whole.pixel(inside + pageAt)) << "the page inside the pill";
    EXPECT_NE(midway.pixel(outside + pageAt), whole.pixel(outside + pageAt)) << "the page outside the pill";
}

// After the reveal's 0.25 s, whenever the next frame falls, the window shows the page whole as it
// draws itself, with the card's button under the finger. The cooking card's ring draws its own
// frames, a few a second, so a picture taken between two of them is compared outside the ring; the
// still card of a finished countdown is compared whole.
TEST_F(ControlPageTest, TheFloatingBallsRevealEndsWithThePageWhole) {
    openPage();
    const struct {
        const char* name;
        int status;
        bool stillCard;
    } states[] = {{"cooking", CookingStatusCooking, false},
                  {"countdown done", CookingStatusCountdownDone, true}};
    KOSuspendEntrance entrance;
    entrance.setSnapVc(page);
    KOFloatItemView* item = entrance.floatingList()->itemView();
    item->setFrame(QRect(197, 610, 178, 60));
    for (const auto& state : states)
        for (int frames : {16, 17, 24, 30, 31, 45}) {
            SCOPED_TRACE(testing::Message() << state.name << ", " << frames << " frames");
            reportWorking(CookingModeBake, state.status, {}, {{"upPipeTime", 600}});
            page->setSelectedItemAtIndex(1);
            clock->advance(300);
            flush();
            entrance.didSelectItem(entrance.floatingList(), item);
            for (int frame = 0; frame < frames; ++frame) {
                clock->advance(16);
                flush();
            }
            const QImage shown = onScreen(window);
            const QImage drawn = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(shown.size(), drawn.size());
            QImage shownHere = shown, drawnHere = drawn;
            if (!state.stillCard) {
                QWidget* ring = page->cookingView()->findChild<KOEmitterCircleProgress*>();
                ASSERT_NE(ring, nullptr);
                const QRect ringArea(ring->mapTo(window, QPoint(0, 0)), ring->size());
                for (QImage* picture : {&shownHere, &drawnHere})
                    QPainter(picture).fillRect(ringArea, Qt::magenta);
            }
            EXPECT_EQ(differingPixels(shownHere, drawnHere, shown.rect()), 0)
                << "pixels the window shows unlike the page";
            // The window's own drawing holds whatever stands over the page, a reveal's cover
            // too: the page drawn alone is what the screen shows in its place.
            const QRect pageArea(page->view()->mapTo(window, QPoint(0, 0)), page->view()->size());
            QImage pageAlone(shown.size(), QImage::Format_RGB32);
            pageAlone.fill(Qt::black);
            QPainter(&pageAlone).drawImage(pageArea.topLeft(), page->view()->grab().toImage());
            QImage shownPage = shown;
            if (!state.stillCard) {
                QWidget* ring = page->cookingView()->findChild<KOEmitterCircleProgress*>();
                const QRect ringArea(ring->mapTo(window, QPoint(0, 0)), ring->size());
                for (QImage* picture : {&shownPage, &pageAlone})
                    QPainter(picture).fillRect(ringArea, Qt::magenta);
            }
            EXPECT_EQ(differingPixels(shownPage, pageAlone, pageArea.intersected(shown.rect())), 0)
                << "pixels in the page's place unlike the page drawn alone";
            KTButton* settings = page->cookingView()->cookSettingBtn();
            ASSERT_TRUE(settings->isVisible());
            const QPoint at = settings->mapTo(window, settings->rect().center());
            QWidget* hit = window->childAt(at);
            EXPECT_TRUE(hit == settings || settings->isAncestorOf(hit));
        }
}

// Back through the floating ball from another tab with a page over its root: a recipe opened as a
// card over the tab bar, or pushed, or a page pushed on "我的". The oven tab comes to the front
// with its page whole on the screen and answering presses, and the tab left behind is back at its
// root, usable.
TEST_F(ControlPageTest, TheFloatingBallLeavesAPageOnAnotherTabForTheWholeOvenPage) {
    enum Over { RecipeCard, PushedRecipe, PushedMinePage };
    const struct {
        const char* name;
        int tab;
        Over over;
    } cases[] = {{"recipe card", 0, RecipeCard},
                 {"pushed recipe", 0, PushedRecipe},
                 {"page pushed on the personal tab", 3, PushedMinePage}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestRequestSender sender;
        window = new KTWindow;
        page = new KOControlViewController;
        page->view()->resize(KTPhoneProfile::current().size());
        page->funViewModel()->setVideoPullTransport(
            [](const std::shared_ptr<KOQuilVideoPullRequest>&,
               std::function<void(const KPNetworkResponse&)>) { return KTDisposable(); });
        page->sendControl = [this](const QJsonObject& control, int action) {
            sent.append({control, action});
            return linkUp;
        };
        auto* tabs = new KTTabBarController;
        tabs->setTabBarHeight(83);
        auto* bar = new QWidget;
        bar->setAutoFillBackground(true);
        tabs->setTabBar(bar);
        auto* recipesRoot = new KTViewController;
        auto* mineRoot = new KTViewController;
        auto* recipesNav = new KONavigationController(recipesRoot);
        auto* mineNav = new KONavigationController(mineRoot);
        nav = new KONavigationController(page);
        tabs->setViewControllers({recipesNav, new KTViewController, nav, mineNav});
        window->setRootViewController(tabs);
        window->resize(KTPhoneProfile::current().size());
        window->makeKeyAndVisible();
        tabs->setSelectedIndex(c.tab);
        flush();
        reportWorking(CookingModeBake, CookingStatusCooking, {}, {{"upPipeTime", 600}});
        clock->advance(300);
        flush();

        auto* left = c.tab == 0 ? recipesNav : mineNav;
        KTViewController* over = nullptr;
        if (c.over == RecipeCard) {
            auto* detail = new KOMenuDetailController(&sender);
            detail->setModalPresentationStyle(KTModalPresentationCustom);
            recipesRoot->presentViewController(detail, true);
            over = detail;
        } else {
            over = c.over == PushedRecipe
                       ? static_cast<KTViewController*>(new KOMenuDetailController(&sender))
                       : new KTViewController;
            left->pushViewController(over, true);
        }
        // The recipe loads as the user opens it; its loading spinner goes with the answer.
        if (sender.waitingCount() > 0) {
            ASSERT_TRUE(sender.answer(KPNetworkResponse(
                1, KPNetworkURLRequest(),
                QJsonDocument(QJsonObject{{"code", 0}, {"data", QJsonObject{{"name", "Bread"}}}}).toJson(),
                200, QString())));
        }
        clock->advance(1000);
        flush();
        ASSERT_TRUE(over->isViewLoaded() && over->view()->isVisible());

        KOSuspendEntrance entrance;
        entrance.setSnapVc(page);
        entrance.setSelectedTabBarIndex(c.tab);
        KOFloatItemView* item = entrance.floatingList()->itemView();
        item->setFrame(QRect(197, 610, 178, 60));
        entrance.didSelectItem(entrance.floatingList(), item);
        for (int frame = 0; frame < 40; ++frame) {
            clock->advance(16);
            flush();
        }
        EXPECT_EQ(tabs->selectedIndex(), TabIndexOven);
        EXPECT_EQ(tabs->presentedViewController(), nullptr) << "the recipe card is closed";

        // The screen shows the oven page as it draws itself, the cooking ring aside.
        const QImage shown = onScreen(window);
        const QRect pageArea(page->view()->mapTo(window, QPoint(0, 0)), page->view()->size());
        QImage pageAlone(shown.size(), QImage::Format_RGB32);
        pageAlone.fill(Qt::black);
        QPainter(&pageAlone).drawImage(pageArea.topLeft(), page->view()->grab().toImage());
        QImage shownPage = shown;
        QWidget* ring = page->cookingView()->findChild<KOEmitterCircleProgress*>();
        ASSERT_NE(ring, nullptr);
        const QRect ringArea(ring->mapTo(window, QPoint(0, 0)), ring->size());
        for (QImage* picture : {&shownPage, &pageAlone})
            QPainter(picture).fillRect(ringArea, Qt::magenta);
        // The tab bar stands over the page's foot, as on every tab.
        ASSERT_TRUE(bar->isVisible());
        const QRect aboveBar(0, 0, shown.width(), bar->mapTo(window, QPoint(0, 0)).y());
        EXPECT_EQ(differingPixels(shownPage, pageAlone, pageArea.intersected(aboveBar)), 0)
            << "pixels in the page's place unlike the page drawn alone";

        // The card's button is under the finger and answers with its panel.
        KTButton* settings = page->cookingView()->cookSettingBtn();
        ASSERT_TRUE(settings->isVisible());
        const QPoint at = settings->mapTo(window, settings->rect().center());
        QWidget* hit = window->childAt(at);
        ASSERT_TRUE(hit == settings || settings->isAncestorOf(hit))
            << "under the button: " << (hit ? hit->metaObject()->className() : "nothing");
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(window, at));
        clock->advance(1000);
        flush();
        bool panelShown = false;
        for (KOCookSettingControl* panel : window->findChildren<KOCookSettingControl*>())
            panelShown = panelShown || panel->isVisible();
        EXPECT_TRUE(panelShown) << "the press on the button opens the cook settings";
        for (KOCookSettingControl* panel : window->findChildren<KOCookSettingControl*>())
            panel->hide();

        // The tab left behind is at its root and takes presses there.
        tabs->setSelectedIndex(c.tab);
        clock->advance(1000);
        flush();
        EXPECT_EQ(left->viewControllers().size(), 1);
        KTViewController* root = left->rootViewController();
        const QPoint middle = root->view()->mapTo(window, root->view()->rect().center());
        QWidget* underMiddle = window->childAt(middle);
        EXPECT_TRUE(underMiddle == root->view() || root->view()->isAncestorOf(underMiddle))
            << "under the middle: " << (underMiddle ? underMiddle->metaObject()->className() : "nothing");

        delete window;
        window = nullptr;
        page = nullptr;
        clock->advance(60000);
        flush();
    }
}

// The status and camera pages are built when they first come to the front, not under the card at
// start; the status page then shows what the oven reported while it was not there.
namespace {

// What a cooking card shows: which of its parts are up, and its caption texts.
QStringList cardLooks(KOCookingView* c) {
    QStringList out;
    for (QWidget* w : std::initializer_list<QWidget*>{
             c->preHeatProgressView(), c->workingProgressView(), c->keepWarmProgressView(),
             c->preHeatNumberView(), c->workingMinuteNumberView(), c->workingHourNumberView(),
             c->workingTextLabel(), c->topLabel(), c->centerLabel(), c->bottomLabel(), c->cookSettingBtn(),
             c->completeImageView(), c->completeLabel(), c->completeBtn(), c->continuBtn()})
        out << QString::number(w->isVisibleTo(c));
    out << c->topLabel()->text() << c->centerLabel()->text() << c->bottomLabel()->text()
        << c->completeLabel()->text();
    return out;
}

} // namespace

TEST_F(ControlPageTest, PagesBuiltOnFirstUseShowTheReportsTheyMissed) {
    openPage();
    const auto built = [this](const char* name) {
        return page->view()->findChild<QWidget*>(name) != nullptr;
    };
    // The cooking card waits for the window's first frame. Built late, it shows what a card that
    // followed the same model from the start shows.
    EXPECT_FALSE(built("controlCookingView"));
    EXPECT_FALSE(built("controlStatusView"));
    EXPECT_FALSE(built("controlVideoView"));
    KOCookingView early(page->cookingViewModel());
    early.resize(375, 812 - 99 - 83);

    reportWorking(CookingModeBake, CookingStatusCooking,
                  {{"tempUnit", 1}, {"ovenTemperature", 356}, {"probeInsert", 1}, {"probeTemperature", 140}},
                  {{"hotWindEnable", 1}});
    window->repaint();
    EXPECT_FALSE(built("controlCookingView"));
    clock->advance(0);
    ASSERT_TRUE(built("controlCookingView"));
    KOCookingView* card = page->cookingView();
    EXPECT_EQ(card->viewModel(), page->cookingViewModel());
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->geometry(), QRect(0, 0, 375, 812 - 99 - 83));
    EXPECT_EQ(cardLooks(card), cardLooks(&early));
    EXPECT_TRUE(card->keepWarmProgressView()->isVisibleTo(card) ||
                card->workingProgressView()->isVisibleTo(card));
    clock->advance(2000);
    reportWorking(CookingModeBake, CookingStatusCooking,
                  {{"tempUnit", 1}, {"ovenTemperature", 360}, {"probeInsert", 1}, {"probeTemperature", 142}},
                  {{"hotWindEnable", 1}});
    EXPECT_FALSE(built("controlStatusView"));

    page->setSelectedItemAtIndex(1);
    ASSERT_TRUE(built("controlStatusView"));
    KOStatusView* status = page->statusView();
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->geometry(), QRect(375, 0, 375, 812 - 99 - 83));
    EXPECT_TRUE(status->isShowStatusView());
    EXPECT_EQ(status->ovenTempLabel()->text(), QStringLiteral("360 °F"));
    EXPECT_EQ(status->probeTempLabel()->text(), QStringLiteral("142 °F"));
    EXPECT_EQ(status->shownPictureName(), QStringLiteral("control_device_pic_updown.json"));
    EXPECT_TRUE(status->animationView()->isPlaying());
    EXPECT_EQ(status->viewModel()->recipeMenuValue.value(), std::optional<qint64>(CookingModeBake));
    EXPECT_FALSE(built("controlVideoView"));

    // Later reports reach the page it now is.
    reportWorking(CookingModeBake, CookingStatusCooking,
                  {{"tempUnit", 1}, {"ovenTemperature", 365}, {"probeInsert", 1}, {"probeTemperature", 145}},
                  {{"hotWindEnable", 1}});
    EXPECT_EQ(status->ovenTempLabel()->text(), QStringLiteral("365 °F"));

    page->setSelectedItemAtIndex(2);
    ASSERT_TRUE(built("controlVideoView"));
    KOVideoView* video = page->videoView();
    EXPECT_TRUE(video->isVisible());
    EXPECT_EQ(video->geometry(), QRect(750, 0, 375, 812 - 99 - 83));
    EXPECT_EQ(video->parentVc(), page);
    EXPECT_FALSE(status->isShowStatusView());
    // The camera page asked for the play address as soon as it came to the front.
    EXPECT_EQ(videoPullRequests, 1);
}

// MARK: bindings

TEST_F(ControlPageTest, ACookingCardBuiltAfterTheFirstFrameShowsWhatOneBuiltAtTheStartShows) {
    const struct {
        const char* name;
        int menu;
        int status;
    } states[] = {{"preheating", CookingModeBake, CookingStatusPreheating},
                  {"preheated", CookingModeBake, CookingStatusPreheatDone},
                  {"cooking", CookingModeRoast, CookingStatusCooking},
                  {"keeping warm", CookingModeKeepWarm, CookingStatusCooking},
                  {"done", CookingModeBake, CookingStatusComplete}};
    for (const auto& state : states) {
        SCOPED_TRACE(state.name);
        // Each from an idle oven, as a card built once the first frame is on screen meets it.
        delete window;
        reportIdle();
        openPage();
        KOCookingView early(page->cookingViewModel());
        early.resize(375, 812 - 99 - 83);
        reportWorking(state.menu, state.status, {{"ovenTemperature", 150}});
        window->repaint();
        clock->advance(0);
        ASSERT_TRUE(page->view()->findChild<QWidget*>("controlCookingView"));
        EXPECT_EQ(cardLooks(page->cookingView()), cardLooks(&early));
    }
}

TEST_F(ControlPageTest, WaitingCardFollowsTheReportedState) {
    openPage();
    struct Case {
        const char* name;
        QJsonObject device;
        QJsonObject control;
        bool shown;
        QString title;
        bool preheatButton;
    } cases[] = {
        {"ready", device(), {{"recipeMenu", 0}}, true, "准备烹饪！", true},
        {"fault", device({{"error", 195}}), {}, true, "烤箱故障", false},
        {"remote off", device({{"remoteControl", 1}}), {}, true, "烤箱已禁止远程控制", false},
        {"upgrading", device({{"ovenStatus", 2}}), {}, true, "烤箱正在升级中", false},
        {"first boot", device({{"ovenStatus", 4}}), {}, true, "烤箱正在准备", false},
        {"unavailable", device({{"ovenStatus", 3}}), {}, true, "烤箱已断开", false},
        {"cleaning",
         device({{"ovenStatus", 1}, {"cookingStatus", 3}}),
         {{"recipeMenu", 12}},
         true,
         "烤箱正在清洁中",
         false},
        {"cooking", device({{"ovenStatus", 1}, {"cookingStatus", 3}}), {{"recipeMenu", 8}}, false, "", false},
    };
    QString lastTitle;
    for (const auto& c : cases) {
        report(c.device, c.control);
        EXPECT_EQ(cardShown(), c.shown) << c.name;
        if (c.shown) {
            EXPECT_EQ(cardTitle(), c.title) << c.name;
            EXPECT_EQ(card()->ovenPreheatBtn()->isVisibleTo(card()), c.preheatButton) << c.name;
            lastTitle = c.title;
        } else {
            // Hiding keeps the card's dress.
            EXPECT_EQ(cardTitle(), lastTitle) << c.name;
        }
    }
    // The unavailable card has no second line; the offline one has.
    report(device({{"ovenStatus", 5}}));
    EXPECT_EQ(cardTitle(), QStringLiteral("烤箱已断开"));
    EXPECT_TRUE(card()->bottomLabel()->text().isEmpty());
    dispatch(QJsonObject{{"device_status", 0}, {"device", device()}, {"control", QJsonObject{}}});
    EXPECT_EQ(cardTitle(), QStringLiteral("烤箱已断开"));
    EXPECT_EQ(card()->bottomLabel()->text(), QStringLiteral("请检查烤箱的网络连接是否正常。"));
    EXPECT_EQ(card()->imageView()->imageName(), QStringLiteral("common_img_device_unconnected"));
}

TEST_F(ControlPageTest, DeviceRecordStatusDressesTheCard) {
    openPage();
    reportWorking(CookingModeBake, CookingStatusCooking);
    ASSERT_FALSE(cardShown());
    KOUserInfo::userInfo()->currDeviceModel()->setDevice_status(2);
    EXPECT_TRUE(cardShown());
    EXPECT_EQ(cardTitle(), QStringLiteral("烤箱已断开"));
    EXPECT_EQ(card()->bottomLabel()->text(), QStringLiteral("请检查烤箱的网络连接是否正常。"));
    EXPECT_FALSE(card()->ovenPreheatBtn()->isVisibleTo(card()));
    KOUserInfo::userInfo()->currDeviceModel()->setDevice_status(1);
    EXPECT_EQ(cardTitle(), QStringLiteral("准备烹饪！"));
    EXPECT_TRUE(card()->ovenPreheatBtn()->isVisibleTo(card()));
}

// A cold start during a cook: the bound oven comes back from the last run as online, this run's
// current oven only once the device list answers. Until then the stored record speaks for the
// oven: the card never says it is disconnected.
TEST_F(ControlPageTest, ColdStartCardFollowsTheStoredOvenUntilTheDeviceListAnswers) {
    KOUserInfo* session = KOUserInfo::userInfo();
    session->setCurrDeviceModel(nullptr);
    session->setDeviceModel(
        KOOvenDeviceModel::fromDictionary(QVariantMap{{"did", "D1"}, {"device_status", 1}}));
    openPage();
    EXPECT_TRUE(cardShown());
    EXPECT_EQ(cardTitle(), QStringLiteral("准备烹饪！"));

    // The list answers with the oven online, then the oven reports that it cooks.
    session->setCurrDeviceModel(
        KOOvenDeviceModel::fromDictionary(QVariantMap{{"did", "D1"}, {"device_status", 1}}));
    EXPECT_EQ(cardTitle(), QStringLiteral("准备烹饪！"));
    reportWorking(CookingModeBake, CookingStatusCooking);
    EXPECT_FALSE(cardShown());

    // No oven at all, stored or current: the card says the oven is away.
    session->setCurrDeviceModel(nullptr);
    session->setDeviceModel(nullptr);
    EXPECT_TRUE(cardShown());
    EXPECT_EQ(cardTitle(), QStringLiteral("烤箱已断开"));
}

TEST_F(ControlPageTest, IdleOvenBringsTheCookPageToTheFront) {
    openPage();
    reportWorking(CookingModeBake, CookingStatusCooking);
    EXPECT_EQ(page->barStyle(), KOControlViewController::BarStyleBlack);
    page->setSelectedItemAtIndex(1);
    ASSERT_EQ(page->selectedIndex(), 1);
    // Status 12 with a mode is still working for this rule.
    reportWorking(CookingModeBake, CookingStatusTimeout);
    EXPECT_EQ(page->selectedIndex(), 1);
    // (10, a programme waiting for its food, is working here: see the recipe's own case.)
    for (int status : {0, 6, 8, 11}) {
        reportWorking(CookingModeBake, CookingStatusCooking);
        page->setSelectedItemAtIndex(1);
        reportWorking(CookingModeBake, status);
        EXPECT_EQ(page->selectedIndex(), 0) << status;
        EXPECT_EQ(page->scrollerView()->contentOffset().x(), 0) << status;
        EXPECT_EQ(page->barStyle(), KOControlViewController::BarStyleDefault) << status;
    }
}

TEST_F(ControlPageTest, IdleOvenDropsTheUsersModeEditsAndTheCameraAddresses) {
    openPage();
    KOQuilOvenFunViewModel* catalogue = page->funViewModel();
    catalogue->setSelectedModeByModeId(QStringLiteral("8"));
    auto temperature = catalogue->curSelectedViewModel()->getModeSetViewModelByType(ModeSetTypeTemperature);
    const QString original = temperature->currentValue();
    temperature->updateCurrentValue(QStringLiteral("200"));
    catalogue->updateVideoPullUrl(QStringLiteral("rtmp://cam/1"));
    catalogue->updatePullLiveIp(QStringLiteral("10.0.0.7"));
    reportWorking(CookingModeBake, CookingStatusTimeout);
    EXPECT_EQ(catalogue->videoPullUrl(), QStringLiteral("rtmp://cam/1"));
    EXPECT_EQ(temperature->currentValue(), QStringLiteral("200"));
    reportWorking(CookingModeClean, CookingStatusCooking);
    EXPECT_TRUE(catalogue->videoPullUrl().isEmpty());
    EXPECT_TRUE(catalogue->pullLiveIp().isEmpty());
    EXPECT_EQ(
        catalogue->curSelectedViewModel()->getModeSetViewModelByType(ModeSetTypeTemperature)->currentValue(),
        original);
}

TEST_F(ControlPageTest, CompletionHidesTheTitleBarUntilTheOvenWorksOnAnotherStatus) {
    openPage();
    reportWorking(CookingModeBake, CookingStatusCooking);
    page->setSelectedItemAtIndex(2);
    EXPECT_FALSE(page->categoryView()->isHidden());
    reportWorking(CookingModeBake, CookingStatusComplete);
    EXPECT_TRUE(page->categoryView()->isHidden());
    EXPECT_EQ(page->selectedIndex(), 0);
    EXPECT_EQ(page->barStyle(), KOControlViewController::BarStyleBlack);
    reportWorking(CookingModeBake, CookingStatusCooking);
    EXPECT_FALSE(page->categoryView()->isHidden());
}

// An overheat stops the oven: the card says which part overheated with what is true of the
// cooking (stopped only where a programme ran). The 烹饪/状态/视频 titles stay over it, each leading
// where it says: "状态" opens the status page, where the user watches the oven cool, and it stays in
// front while the cooling oven reports; "烹饪" brings the card back. (The camera's title: below.)
TEST_F(ControlPageTest, AnOverheatCardKeepsTheTitlesAndTheStatusPageShowsTheOvenCool) {
    const QString probeStopped =
        QStringLiteral("为避免探针损坏，烹饪已停止。请佩戴手套拔出探针，待探针充分冷却后再进行烹饪。");
    const QString probeIdle =
        QStringLiteral("为避免探针损坏，请佩戴手套拔出探针，待探针充分冷却后再进行烹饪。");
    const QString ovenAdvice = QStringLiteral("请勿遮挡烤箱四周通风孔，在烤箱冷却的过程中请不要拔掉插头。");
    const struct {
        const char* name;
        bool cooking; // a bake runs (with the status page in front) before the overheat
        int ovenStatus;
        QString title;
        QString message;
    } cases[] = {
        {"the probe overheats during a bake", true, 6, QStringLiteral("食物探针过热"), probeStopped},
        {"the probe overheats on an idle oven", false, 6, QStringLiteral("食物探针过热"), probeIdle},
        {"the oven overheats during a bake", true, 7, QStringLiteral("烤箱过热"), ovenAdvice},
        {"the oven overheats while idle", false, 7, QStringLiteral("烤箱过热"), ovenAdvice},
    };
    openPage();
    KOCategoryTitleView* bar = page->categoryView();
    KOCookingView* card = page->cookingView();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reportIdle();
        clock->advance(1000);
        if (c.cooking) {
            reportWorking(CookingModeBake, CookingStatusCooking, {},
                          {{"upPipeTemp", 180}, {"upPipeTime", 1800}});
            clock->advance(1000);
            page->setSelectedItemAtIndex(1);
            clock->advance(300);
            ASSERT_EQ(page->selectedIndex(), 1);
            ASSERT_TRUE(bar->isVisible());
        }
        // The oven ends what ran (cooking status 6) and reports the overheat.
        report(device({{"ovenStatus", c.ovenStatus},
                       {"cookingStatus", c.cooking ? 6 : 0},
                       {"ovenTemperature", 250}}),
               QJsonObject{{"recipeMenu", 0}});
        clock->advance(1000);
        EXPECT_FALSE(page->waitingView()->isVisible());
        EXPECT_EQ(page->selectedIndex(), 0);
        ASSERT_TRUE(card->overheatTitleLabel()->isVisible());
        EXPECT_EQ(card->overheatTitleLabel()->text(), c.title);
        EXPECT_EQ(card->overheatMessageLabel()->text(), c.message);
        EXPECT_EQ(underMiddleOf(card->overheatTitleLabel()), card->overheatTitleLabel());
        EXPECT_EQ(underMiddleOf(card->overheatMessageLabel()), card->overheatMessageLabel());
        // The three titles are there, under the finger.
        ASSERT_TRUE(bar->isVisible());
        ASSERT_EQ(bar->titles(),
                  (QStringList{QStringLiteral("烹饪"), QStringLiteral("状态"), QStringLiteral("视频")}));
        for (int i = 0; i < 3; ++i) {
            const QPoint at = bar->mapTo(window, bar->cellRect(i).center().toPoint());
            QWidget* under = window->childAt(at);
            EXPECT_TRUE(under == bar || bar->isAncestorOf(under)) << "title " << i;
        }
        // "状态" opens the status page, which stays in front while the oven reports as it cools.
        tapTitle(1);
        EXPECT_EQ(page->selectedIndex(), 1);
        for (int temperature : {240, 230}) {
            report(
                device(
                    {{"ovenStatus", c.ovenStatus}, {"cookingStatus", 0}, {"ovenTemperature", temperature}}),
                QJsonObject{{"recipeMenu", 0}});
            clock->advance(1000);
            EXPECT_EQ(page->selectedIndex(), 1) << "at " << temperature;
            EXPECT_TRUE(page->statusView()->isVisible());
            // It shows the oven's temperature as it falls.
            KTLabel* shown = page->statusView()->ovenTempLabel();
            EXPECT_TRUE(shown->isVisible());
            EXPECT_TRUE(shown->text().startsWith(QString::number(temperature)))
                << shown->text().toStdString() << " at " << temperature;
            QWidget* hit = underMiddleOf(page->statusView());
            EXPECT_TRUE(hit == page->statusView() || page->statusView()->isAncestorOf(hit))
                << "at " << temperature;
            // The oven at rest, and no cook settings for the cook that stopped.
            EXPECT_EQ(page->statusView()->shownPictureName(), QStringLiteral("control_device_pic_none"));
            EXPECT_FALSE(page->statusView()->cookSettingBtn()->isVisible());
            EXPECT_TRUE(bar->isVisible());
        }
        // "烹饪" brings the card back, still saying what overheated.
        tapTitle(0);
        EXPECT_EQ(page->selectedIndex(), 0);
        EXPECT_EQ(card->overheatMessageLabel()->text(), c.message);
        EXPECT_EQ(underMiddleOf(card->overheatTitleLabel()), card->overheatTitleLabel());
    }
    // Cooled and cooking again: the titles lead to the pages as ever.
    reportIdle();
    reportWorking(CookingModeBake, CookingStatusCooking, {}, {{"upPipeTemp", 180}, {"upPipeTime", 1800}});
    clock->advance(1000);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->titles().size(), 3);
    EXPECT_FALSE(card->overheatTitleLabel()->isVisible());
    tapTitle(1);
    EXPECT_EQ(page->selectedIndex(), 1);
    EXPECT_EQ(underMiddleOf(page->statusView()->cookSettingBtn()), page->statusView()->cookSettingBtn());
}

// While an overheated oven cools, the oven tab keeps its three titles, 90 wide each and where they
// stood during the cook: none goes and none moves, also as the cooling oven reports. "视频" opens the
// camera page there as during a cook: the stream is asked for and plays, and the page stays in front
// while the oven at rest reports, as the status page does. What closes the camera is the oven
// stopping the cook under it, or the user leaving the page.
TEST_F(ControlPageTest, AnOverheatedOvenKeepsTheThreeTitlesAndItsCameraPlaysAtRest) {
    openPageInTabs();
    KOCategoryTitleView* bar = page->categoryView();
    const auto cellsInWindow = [&] {
        QList<QRect> out;
        for (int i = 0; i < bar->titles().size(); ++i)
            out << QRect(bar->mapTo(window, bar->cellRect(i).topLeft().toPoint()),
                         bar->cellRect(i).size().toSize());
        return out;
    };
    const auto expectTitles = [&](const QList<QRect>& where) {
        ASSERT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->titles(),
                  (QStringList{QStringLiteral("烹饪"), QStringLiteral("状态"), QStringLiteral("视频")}));
        ASSERT_EQ(cellsInWindow(), where);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(where[i].width(), 90) << "title " << i;
            QWidget* cell = bar->findChild<QWidget*>(QStringLiteral("categoryTitle%1").arg(i));
            ASSERT_TRUE(cell);
            EXPECT_TRUE(cell->isVisible());
            EXPECT_EQ(window->childAt(where[i].center()), cell) << "title " << i;
        }
    };
    const auto tapTitle = [&](int i) {
        QWidget* cell = window->childAt(cellsInWindow().value(i).center());
        ASSERT_TRUE(cell && bar->isAncestorOf(cell)) << "title " << i << " is not under the finger";
        QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
        clock->advance(300);
        flush();
    };
    // The oven at rest and overheated, still streaming its camera and naming its viewer.
    const auto overheated = [&](int cookingStatus, int temperature) {
        report(device({{"ovenStatus", OvenStatusOvenOverheat},
                       {"cookingStatus", cookingStatus},
                       {"ovenTemperature", temperature},
                       {"pullLiveUrl", kCameraUrl}}),
               QJsonObject{{"recipeMenu", 0}, {"pullLiveUser", viewer}});
        clock->advance(1000);
        flush();
    };

    // A bake, watched on the camera page, its cook settings under the finger.
    ASSERT_NO_FATAL_FAILURE(cameraPlays());
    KTButton* cookSettings = page->videoView()->cancelPauseBtn();
    EXPECT_EQ(underMiddleOf(cookSettings), cookSettings);
    const QList<QRect> cooking = cellsInWindow();
    ASSERT_NO_FATAL_FAILURE(expectTitles(cooking));

    // The oven overheats and stops the bake: the cook page comes to the front and the camera
    // closes; the titles stay where they were, also with the next report.
    overheated(CookingStatusQuit, 250);
    EXPECT_EQ(page->selectedIndex(), 0);
    EXPECT_FALSE(page->liveStream()->isLiveConnecting());
    ASSERT_TRUE(page->cookingView()->overheatTitleLabel()->isVisible());
    ASSERT_NO_FATAL_FAILURE(expectTitles(cooking));
    overheated(CookingStatusIdle, 245);
    ASSERT_NO_FATAL_FAILURE(expectTitles(cooking));

    // "视频" on the cooling oven: the camera page, its stream asked for and playing.
    ASSERT_NO_FATAL_FAILURE(tapTitle(2));
    EXPECT_EQ(page->selectedIndex(), 2);
    ASSERT_NO_FATAL_FAILURE(cloudAnswersTheCameraAddress());
    ASSERT_TRUE(page->liveStream()->isLiveConnecting());
    EXPECT_EQ(viewer, QStringLiteral("U7$Chef"));

    // The oven goes on cooling and reporting: the camera page stays in front and plays.
    for (int temperature : {240, 230, 220}) {
        overheated(CookingStatusIdle, temperature);
        EXPECT_EQ(page->selectedIndex(), 2) << "at " << temperature;
        EXPECT_TRUE(page->liveStream()->isLiveConnecting()) << "at " << temperature;
        EXPECT_TRUE(anyPlayerOnItsWay()) << "at " << temperature;
        QWidget* hit = underMiddleOf(page->videoView());
        EXPECT_TRUE(hit == page->videoView() || page->videoView()->isAncestorOf(hit)) << "at " << temperature;
        ASSERT_NO_FATAL_FAILURE(expectTitles(cooking));
        // Nothing to set for the cook that stopped: where its button stood, the finger meets none.
        EXPECT_FALSE(cookSettings->isVisible());
        QWidget* there = window->childAt(cookSettings->mapTo(window, cookSettings->rect().center()));
        EXPECT_FALSE(qobject_cast<QAbstractButton*>(there))
            << (there ? there->metaObject()->className() : "");
    }

    // "烹饪" brings the card back, still saying what overheated; the stream closes.
    ASSERT_NO_FATAL_FAILURE(tapTitle(0));
    EXPECT_EQ(page->selectedIndex(), 0);
    EXPECT_FALSE(page->liveStream()->isLiveConnecting());
    EXPECT_EQ(underMiddleOf(page->cookingView()->overheatTitleLabel()),
              page->cookingView()->overheatTitleLabel());
    closePageInTabs();
}

// The camera watched on an oven at rest (an overheated one cooling), then a card covers the camera
// page: the overheat clears (the ready card), a fault, an upgrade. The oven goes on streaming and
// repeating its stream's address: no player opens behind the card, and the oven is told once, ten
// seconds after the picture stopped, that nobody watches.
TEST_F(ControlPageTest, ACardOverTheCameraOfAnOvenAtRestLetsTheViewerGo) {
    const struct {
        const char* name;
        QJsonObject device; // what the oven reports under the card, besides its stream
        int action;         // the last action it names
    } cases[] = {
        {"the overheat clears", {{"ovenStatus", OvenStatusIdle}}, ActionTypeStop},
        {"a fault", {{"ovenStatus", OvenStatusOvenOverheat}, {"error", 196}}, ActionTypeStop},
        {"an upgrade", {{"ovenStatus", OvenStatusUpgrading}}, ActionTypeModify},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openPageInTabs();
        const auto ovenAtRest = [&](QJsonObject values, int action) {
            values.insert("pullLiveUrl", kCameraUrl);
            report(device(values), QJsonObject{{"recipeMenu", 0}, {"pullLiveUser", viewer}}, action);
        };
        ovenAtRest({{"ovenStatus", OvenStatusOvenOverheat}, {"cookingStatus", CookingStatusQuit}},
                   ActionTypeStop);
        ASSERT_TRUE(card()->isHidden());
        ASSERT_NO_FATAL_FAILURE(tapTitle(2));
        ASSERT_EQ(page->selectedIndex(), 2);
        ASSERT_NO_FATAL_FAILURE(cloudAnswersTheCameraAddress());
        ASSERT_TRUE(page->liveStream()->isLiveConnecting());
        ovenAtRest({{"ovenStatus", OvenStatusOvenOverheat}}, ActionTypeStop);
        ASSERT_TRUE(anyPlayerOnItsWay());
        ASSERT_EQ(viewer, QStringLiteral("U7$Chef"));
        cameraWire.clear();

        ovenAtRest(c.device, c.action);
        ASSERT_TRUE(cardShown());
        EXPECT_FALSE(anyPlayerOnItsWay()) << "the picture stops under the card";
        for (int second = 1; second <= 30; ++second) {
            playersPlayWhatTheyOpen();
            clock->advance(1000);
            flush();
            ovenAtRest(c.device, c.action);
            EXPECT_FALSE(anyPlayerOnItsWay()) << "a player behind the card at " << second << " s";
            EXPECT_FALSE(page->liveStream()->isLiveConnecting()) << second << " s";
            if (second == 9) {
                EXPECT_TRUE(viewerDocuments().isEmpty()) << "the clear waits ten seconds";
            }
        }
        EXPECT_EQ(viewerDocuments(), (QList<QJsonObject>{{{"pullLiveUser", ""}}}));
        EXPECT_TRUE(viewer.isEmpty());
        QWidget* under = underMiddleOf(page->view());
        EXPECT_TRUE(under == card() || card()->isAncestorOf(under))
            << "under the middle: " << (under ? under->metaObject()->className() : "nothing");
        closePageInTabs();
    }
}

// The oven tab is built anew (another language, another oven) while its camera plays, or within the
// second or the ten seconds that follow the picture: the page that goes tells the oven at once that
// nobody watches. Nothing is owed once the clear has gone.
TEST_F(ControlPageTest, ThePageThatGoesLetsTheViewerGo) {
    enum Before { Playing, TabLeft, CookPage, CookPageLongAgo };
    const struct {
        const char* name;
        Before before;
    } cases[] = {
        {"while the picture plays", Playing},
        {"within the second after the oven tab was left", TabLeft},
        {"within ten seconds of the cook page", CookPage},
        {"after the clear went", CookPageLongAgo},
    };
    const QList<QJsonObject> clear{{{"pullLiveUser", ""}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openPageInTabs();
        ASSERT_NO_FATAL_FAILURE(cameraPlays());
        if (c.before == TabLeft) {
            tabs->setSelectedIndex(TabIndexModes);
            flush();
            clock->advance(500);
        } else if (c.before == CookPage || c.before == CookPageLongAgo) {
            ASSERT_NO_FATAL_FAILURE(tapTitle(0)); // a second passes
            secondsPass(c.before == CookPage ? 5 : 10);
            ovenReports();
        }
        ASSERT_EQ(viewerDocuments(), c.before == CookPageLongAgo ? clear : QList<QJsonObject>{});
        delete window;
        window = nullptr;
        page = nullptr;
        tabs = nullptr;
        EXPECT_EQ(viewerDocuments(), clear);
        closePageInTabs();
    }
}

// However a cook ends, the next one opens on the cook card: the user watched the last one on the
// status page, and after an overheat went on watching the oven cool there. A cook ended shows the
// card that says how it ended (complete, the ready card, the fault card, the overheat); an oven
// that left the link in the middle of one is covered by the card that says so, and comes back on
// the page the user had while it cooks on, on the cook card once it has stopped.
TEST_F(ControlPageTest, HoweverACookEndsTheNextOneOpensOnTheCookCard) {
    enum Ending {
        Done,
        StoppedFromTheApp,
        StoppedAtTheOven,
        Fault,
        Overheat,
        OfflineBackCooking,
        OfflineBackIdle
    };
    const struct {
        const char* name;
        Ending ending;
        int pageAfterTheEnd;    // the page in front once the cook has ended
        bool statusAfterTheEnd; // the user then opens "状态" again
    } cases[] = {
        {"done", Done, 0, false},
        {"stopped from the app", StoppedFromTheApp, 0, false},
        {"stopped at the oven", StoppedAtTheOven, 0, false},
        {"a fault", Fault, 0, false},
        {"an overheat with the status page in front", Overheat, 0, true},
        {"off the link, back at the same cook", OfflineBackCooking, 1, false},
        {"off the link, back idle", OfflineBackIdle, 1, false},
    };
    openPage();
    page->cookSetting()->sendControl = page->sendControl;
    KOCategoryTitleView* bar = page->categoryView();
    const auto inFront = [&](QWidget* shown) {
        QWidget* hit = underMiddleOf(page->scrollerView());
        return hit == shown || shown->isAncestorOf(hit);
    };
    // What the oven reports as it stops a programme: its last action a stop, the programme gone.
    const auto reportStopped = [&](const QJsonObject& extraDevice = {}) {
        report(device(extraDevice), QJsonObject{{"recipeMenu", 0}}, ActionTypeStop);
        clock->advance(1000);
        flush();
    };
    const QJsonObject bake{{"upPipeTemp", 180}, {"upPipeTime", 1800}};
    reportIdle();
    clock->advance(1000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        reportWorking(CookingModeBake, CookingStatusCooking, {}, bake);
        clock->advance(1000);
        ASSERT_EQ(page->selectedIndex(), 0);
        // The user follows the cook on the status page.
        ASSERT_NO_FATAL_FAILURE(tapTitle(1));
        ASSERT_EQ(page->selectedIndex(), 1);
        ASSERT_TRUE(inFront(page->statusView()));

        switch (c.ending) {
        case Done:
            reportWorking(CookingModeBake, CookingStatusComplete, {}, bake);
            clock->advance(1000);
            EXPECT_EQ(page->selectedIndex(), 0);
            EXPECT_TRUE(inFront(page->cookingView()));
            page->cookSetting()->showCookSettingView(CookingViewButtonTagDone);
            ASSERT_EQ(sent.size(), 1);
            EXPECT_EQ(sent.last().action, ActionTypeStop);
            reportStopped();
            break;
        case StoppedFromTheApp:
            page->cookSetting()->showCookSettingView(CookingViewButtonTagCookSettings);
            page->cookSetting()->cookSettingControl()->didSelectRow(0);
            clock->advance(1000);
            flush();
            ASSERT_EQ(sent.size(), 1);
            EXPECT_EQ(sent.last().action, ActionTypeStop);
            reportStopped();
            break;
        case StoppedAtTheOven:
            reportStopped();
            EXPECT_TRUE(sent.isEmpty());
            break;
        case Fault:
            reportStopped({{"error", 195}});
            EXPECT_EQ(cardTitle(), QStringLiteral("烤箱故障"));
            break;
        case Overheat:
            // The oven quits the programme (cooking status 6) and says why.
            reportStopped({{"ovenStatus", OvenStatusOvenOverheat},
                           {"cookingStatus", CookingStatusQuit},
                           {"ovenTemperature", 250}});
            break;
        case OfflineBackCooking:
        case OfflineBackIdle:
            reportOnLink(false);
            clock->advance(1000);
            EXPECT_TRUE(cardShown());
            EXPECT_EQ(cardTitle(), QStringLiteral("烤箱已断开"));
            break;
        }
        EXPECT_EQ(page->selectedIndex(), c.pageAfterTheEnd);
        EXPECT_EQ(bar->selectedIndex(), c.pageAfterTheEnd);
        if (c.statusAfterTheEnd) {
            // The card says what overheated; the user watches the oven cool on the status page.
            EXPECT_TRUE(inFront(page->cookingView()));
            ASSERT_NO_FATAL_FAILURE(tapTitle(1));
            for (int temperature : {240, 200}) {
                report(device({{"ovenStatus", OvenStatusOvenOverheat}, {"ovenTemperature", temperature}}),
                       QJsonObject{{"recipeMenu", 0}});
                clock->advance(1000);
                EXPECT_EQ(page->selectedIndex(), 1);
                EXPECT_TRUE(inFront(page->statusView()));
            }
        }

        // What the ending left clears on the oven, and it reports.
        switch (c.ending) {
        case OfflineBackCooking:
            reportOnLink(true);
            reportWorking(CookingModeBake, CookingStatusCooking, {}, bake);
            clock->advance(1000);
            EXPECT_FALSE(cardShown());
            EXPECT_EQ(page->selectedIndex(), 1) << "the same cook, on the page the user had";
            EXPECT_TRUE(inFront(page->statusView()));
            reportStopped();
            EXPECT_EQ(page->selectedIndex(), 0);
            break;
        case OfflineBackIdle:
            reportOnLink(true);
            reportIdle();
            clock->advance(1000);
            EXPECT_EQ(page->selectedIndex(), 0) << "the cook ended while the oven was away";
            break;
        default:
            reportIdle({{"ovenTemperature", 40}});
            break;
        }
        clock->advance(1000);
        EXPECT_TRUE(cardShown());
        EXPECT_EQ(cardTitle(), QStringLiteral("准备烹饪！"));

        // The next cook opens on the cook card, under the user's finger.
        reportWorking(CookingModeBake, CookingStatusPreheating, {}, bake);
        clock->advance(1000);
        EXPECT_FALSE(cardShown());
        EXPECT_EQ(page->selectedIndex(), 0);
        EXPECT_EQ(bar->selectedIndex(), 0);
        EXPECT_EQ(page->scrollerView()->contentOffset().x(), 0);
        EXPECT_TRUE(inFront(page->cookingView()));
        reportStopped();
    }
}

TEST_F(ControlPageTest, WorkingOvenSweepsDialogsAndTheModeSheet) {
    openPage();
    reportIdle();
    card()->ovenPreheatBtn()->click();
    ASSERT_NE(modeSheet(), nullptr);
    KOStatusAlert::showWithImageName(QString(), QStringLiteral("t"), QStringLiteral("m"), nullptr);
    KONoteAlert::showMessage(QStringLiteral("note"), nullptr, nullptr);
    reportWorking(CookingModeBake, CookingStatusPreheating);
    clock->advance(300);
    flush();
    EXPECT_EQ(modeSheet(), nullptr);
    EXPECT_EQ(window->overlayOfType<KOStatusAlert>(), nullptr);
    EXPECT_EQ(window->overlayOfType<KONoteAlert>(), nullptr);
}

TEST_F(ControlPageTest, OfflineOvenClosesThePreheatSheets) {
    openPage();
    reportIdle();
    card()->ovenPreheatBtn()->click();
    modeSheet()->didSelectItem(0);
    clock->advance(300);
    ASSERT_NE(tempSheet(), nullptr);
    ASSERT_EQ(page->tempView(), tempSheet());
    dispatch(QJsonObject{{"device_status", 0}, {"device", device()}, {"control", QJsonObject{}}});
    clock->advance(300);
    EXPECT_EQ(tempSheet(), nullptr);
    // Closing the temperature sheet that way is a cancel: nothing is sent.
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(ControlPageTest, AfterTheNetworkCameBackOnlyTheFirstShadowIsCompared) {
    openPage();
    reportIdle();
    struct Case {
        const char* name;
        int firstMenu;
        bool closed;
    } cases[] = {{"another mode", 8, true}, {"the same mode", 0, false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(bool(gateway->reconnectSmartOven));
        gateway->reconnectSmartOven();
        EXPECT_FALSE(page->reConnectedShadow().isEmpty()) << c.name;
        card()->ovenPreheatBtn()->click();
        ASSERT_NE(modeSheet(), nullptr) << c.name;
        report(device(), QJsonObject{{"recipeMenu", c.firstMenu}});
        clock->advance(300);
        EXPECT_EQ(modeSheet() == nullptr, c.closed) << c.name;
        EXPECT_TRUE(page->reConnectedShadow().isEmpty()) << c.name;
        // The next shadow, even with another mode, closes nothing.
        if (modeSheet()) {
            report(device(), QJsonObject{{"recipeMenu", 9}});
            clock->advance(300);
            EXPECT_NE(modeSheet(), nullptr) << c.name;
            modeSheet()->dismiss();
        }
        clock->advance(300);
        reportIdle();
    }
}

TEST_F(ControlPageTest, NetworkLossShowsTheNetworkCardAndItsReturnReappliesTheShadow) {
    openPage();
    reportWorking(CookingModeBake, CookingStatusCooking);
    ASSERT_FALSE(cardShown());
    for (int status : {0, -1}) {
        networkStatus(status);
        EXPECT_TRUE(cardShown()) << status;
        EXPECT_EQ(cardTitle(), QStringLiteral("网络未连接")) << status;
        EXPECT_EQ(card()->bottomLabel()->text(),
                  QStringLiteral("请检查当前设备的移动数据网络或Wi-Fi是否已开启。"));
        EXPECT_FALSE(card()->ovenPreheatBtn()->isVisibleTo(card()));
        EXPECT_EQ(page->controlViewModel()->ovenStatusValue.value(), std::nullopt);
        EXPECT_EQ(page->controlViewModel()->recipeMenuValue.value(), std::nullopt);
        EXPECT_EQ(page->barStyle(), KOControlViewController::BarStyleDefault);
        // Back on the network: the held shadow is applied again, no new report needed.
        networkStatus(2);
        EXPECT_FALSE(cardShown()) << status;
        EXPECT_EQ(page->controlViewModel()->recipeMenuValue.value(), std::optional<qint64>(CookingModeBake));
    }
    networkStatus(7);
    EXPECT_FALSE(cardShown());
    // A notification without a status, or with one that is not a number, says nothing either.
    for (const QVariantMap& info :
         {QVariantMap{}, QVariantMap{{QStringLiteral("status"), QStringLiteral("wifi")}}}) {
        KTNotificationCenter::defaultCenter().post(KTReachability::DidChangeNotification, nullptr, info);
        EXPECT_FALSE(cardShown()) << info.size();
        EXPECT_EQ(page->controlViewModel()->recipeMenuValue.value(), std::optional<qint64>(CookingModeBake));
    }
}

TEST_F(ControlPageTest, FaultBannerFollowsTheFaultCodeAndOpensTheFaultPage) {
    openPage();
    reportIdle();
    for (int code : {192, 202, 0})
        report(device({{"error", code}}));
    EXPECT_TRUE(banners().isEmpty());

    report(device({{"error", 195}}));
    ASSERT_EQ(banners().size(), 1);
    KOStatusHud* banner = banners().first();
    EXPECT_EQ(banner->titleLabel()->text(), QStringLiteral("烤箱故障"));
    EXPECT_EQ(banner->offsetY(), 44 + 20);
    // A change of code keeps the one banner; the details show the code at the tap.
    report(device({{"error", 200}}));
    ASSERT_EQ(banners().size(), 1);
    banner->optionClick();
    clock->advance(1000);
    auto* detail = qobject_cast<KOErrorDetailViewController*>(nav->viewControllers().last());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->code(), 200);
    EXPECT_EQ(detail->domain(), QStringLiteral("烤箱故障"));
    EXPECT_EQ(detail->title(), QStringLiteral("智能烤箱"));
    EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
    nav->popToRootViewController(false);
    clock->advance(1000);

    report(device({{"error", 0}}));
    clock->advance(300);
    flush();
    EXPECT_TRUE(banners().isEmpty());

    // While the oven is not online a fault shows no banner.
    dispatch(
        QJsonObject{{"device_status", 0}, {"device", device({{"error", 197}})}, {"control", QJsonObject{}}});
    EXPECT_TRUE(banners().isEmpty());
    EXPECT_EQ(cardTitle(), QStringLiteral("烤箱已断开"));
}

TEST_F(ControlPageTest, FaultBannerStaysWithinReachOverTheCardThroughLaterReports) {
    openPage();
    reportWorking(CookingModeBake, CookingStatusCooking);
    // The user looks at the camera and comes back to the cooking card.
    page->setSelectedItemAtIndex(2);
    clock->advance(500);
    page->setSelectedItemAtIndex(0);
    clock->advance(500);
    reportWorking(CookingModeBake, CookingStatusCooking, {{"error", 195}});
    ASSERT_EQ(banners().size(), 1);
    KOStatusHud* banner = banners().first();
    clock->advance(300);
    EXPECT_EQ(cardTitle(), QStringLiteral("烤箱故障"));

    // Every later report dresses the card again (the viewer cleared after the camera, a new
    // reading): the banner stays where the card tells the user to tap.
    const QList<std::pair<const char*, std::function<void()>>> laterReports = {
        {"the same fault again",
         [&] {
             reportWorking(CookingModeBake, CookingStatusCooking, {{"error", 195}});
         }},
        {"the camera viewer cleared",
         [&] {
             clock->advance(11000);
             reportWorking(CookingModeBake, CookingStatusCooking, {{"error", 195}}, {{"pullLiveUser", ""}});
         }},
        {"another fault code",
         [&] {
             reportWorking(CookingModeBake, CookingStatusCooking, {{"error", 200}});
         }},
    };
    for (const auto& [name, deliver] : laterReports) {
        SCOPED_TRACE(name);
        deliver();
        flush();
        ASSERT_EQ(banners().size(), 1);
        EXPECT_EQ(banners().first(), banner);
        EXPECT_TRUE(banner->optionBtn()->isVisible());
        EXPECT_EQ(underMiddleOf(banner->optionBtn()), banner->optionBtn());
        EXPECT_EQ(underMiddleOf(banner->titleLabel()), banner->titleLabel());
    }

    // A press where the user meets the button opens the fault page.
    QTest::mouseClick(underMiddleOf(banner->optionBtn()), Qt::LeftButton);
    clock->advance(1000);
    auto* detail = qobject_cast<KOErrorDetailViewController*>(nav->viewControllers().last());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->code(), 200);
}

// From the keyboard alone: with the fault banner closed, the fault card is a stop of the Tab
// cycle, ringed, and Return on it brings the banner back, whose button opens the fault page. A
// card that only shows something is no stop.
TEST_F(ControlPageTest, TheFaultCardIsAStopThatBringsTheClosedBannerBackByKeys) {
    openPage();
    reportIdle();
    clock->advance(1000);
    {
        const KTTestSupport::TabWalk walk = KTTestSupport::walkTabCycle(window);
        EXPECT_FALSE(walk.visited.contains(card())) << "the ready card is a stop";
    }
    report(device({{"error", 196}}));
    ASSERT_EQ(banners().size(), 1);
    clock->advance(500);
    QTest::mouseClick(underMiddleOf(banners().first()->cancelBtn()), Qt::LeftButton);
    clock->advance(1000);
    flush();
    ASSERT_TRUE(banners().isEmpty());
    const KTTestSupport::TabWalk walk = KTTestSupport::walkTabCycle(window);
    EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(walk.visited.contains(card())) << "the fault card is no stop";
    for (int i = 0; i < 40 && QApplication::focusWidget() != card(); ++i)
        KTTestSupport::pressKey(window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), card());
    QWidget* ring = KTKeyboard::of(window)->focusRing();
    EXPECT_TRUE(ring->isVisible() && KTTestSupport::ringMarks(ring, card()));
    KTTestSupport::pressKey(window, Qt::Key_Return);
    clock->advance(500);
    flush();
    ASSERT_EQ(banners().size(), 1);
    KOStatusHud* banner = banners().first();
    for (int i = 0; i < 40 && QApplication::focusWidget() != banner->optionBtn(); ++i)
        KTTestSupport::pressKey(window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), banner->optionBtn());
    KTTestSupport::pressKey(window, Qt::Key_Return);
    clock->advance(1000);
    auto* detail = qobject_cast<KOErrorDetailViewController*>(nav->viewControllers().last());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->code(), 196);
    nav->popToRootViewController(false);
    clock->advance(1000);
}

// The fault card tells the user to tap the banner at the top. Closed by its "×", the banner
// comes back from a tap on the card, and from it the fault page opens, each press landing on
// what the user sees there.
TEST_F(ControlPageTest, AClosedFaultBannerComesBackFromTheFaultCard) {
    openPage();
    reportIdle();
    report(device({{"error", 196}}));
    ASSERT_EQ(banners().size(), 1);
    KOStatusHud* banner = banners().first();
    clock->advance(500);
    ASSERT_EQ(underMiddleOf(banner->cancelBtn()), banner->cancelBtn());
    QTest::mouseClick(underMiddleOf(banner->cancelBtn()), Qt::LeftButton);
    clock->advance(1000);
    flush();
    ASSERT_TRUE(banners().isEmpty());
    EXPECT_EQ(cardTitle(), QStringLiteral("烤箱故障"));
    EXPECT_EQ(card()->bottomLabel()->text(), QStringLiteral("无法启动烤箱，请点击顶部提示查看详情"));

    // Where the card's words are, the card takes the press.
    QWidget* words = underMiddleOf(card()->bottomLabel());
    ASSERT_TRUE(words == card() || card()->isAncestorOf(words));
    QTest::mouseClick(words, Qt::LeftButton);
    clock->advance(500);
    flush();
    ASSERT_EQ(banners().size(), 1);
    banner = banners().first();
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(underMiddleOf(banner->optionBtn()), banner->optionBtn());
    // A second tap keeps the one banner.
    QTest::mouseClick(underMiddleOf(card()->bottomLabel()), Qt::LeftButton);
    flush();
    EXPECT_EQ(banners(), QList<KOStatusHud*>{banner});

    QTest::mouseClick(underMiddleOf(banner->optionBtn()), Qt::LeftButton);
    clock->advance(1000);
    auto* detail = qobject_cast<KOErrorDetailViewController*>(nav->viewControllers().last());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->code(), 196);
    nav->popToRootViewController(false);
    clock->advance(1000);

    // The fault cleared: a tap on the ready card brings no banner.
    report(device({{"error", 0}}));
    clock->advance(300);
    flush();
    ASSERT_TRUE(banners().isEmpty());
    EXPECT_EQ(cardTitle(), QStringLiteral("准备烹饪！"));
    QTest::mouseClick(underMiddleOf(card()->topLabel()), Qt::LeftButton);
    flush();
    EXPECT_TRUE(banners().isEmpty());
}

// MARK: preheat

TEST_F(ControlPageTest, PreheatChecksRefuseWithTheirDialogs) {
    openPage();
    struct Case {
        const char* name;
        QJsonObject device;
        QString dialog; // empty: the flow goes on to the mode sheet
    } cases[] = {
        {"remote preheat off", device({{"remoteControl", 2}}), "烤箱已禁止远程预热"},
        {"remote preheat off, probe in", device({{"remoteControl", 2}, {"probeInsert", 1}}), ""},
        {"remote preheat off, food in", device({{"remoteControl", 2}, {"loadedFood", 1}}), ""},
        {"probe overheated", device({{"ovenStatus", 6}}), "食物探针过热"},
        {"oven overheated", device({{"ovenStatus", 7}}), "烤箱过热"},
        {"door open", device({{"door", 1}}), "箱门未关闭，请先关闭箱门"},
    };
    for (const auto& c : cases) {
        report(c.device, QJsonObject{{"recipeMenu", 0}});
        page->clickOvenPreheat();
        if (c.dialog.isEmpty()) {
            EXPECT_EQ(statusAlert(), nullptr) << c.name;
            EXPECT_NE(modeSheet(), nullptr) << c.name;
            if (modeSheet())
                modeSheet()->dismiss();
        } else {
            ASSERT_NE(statusAlert(), nullptr) << c.name;
            EXPECT_EQ(statusAlert()->titleLabel()->text(), c.dialog) << c.name;
            EXPECT_EQ(modeSheet(), nullptr) << c.name;
        }
        KOStatusAlert::dismissStatusAlert();
        clock->advance(300);
        flush();
    }
    // While preheating the open door asks nothing.
    for (int status : {1, 2, 9}) {
        dispatch(QJsonObject{{"device_status", 1},
                             {"device", device({{"door", 1}, {"cookingStatus", status}})},
                             {"control", QJsonObject{{"recipeMenu", 0}}}});
        page->clickOvenPreheat();
        EXPECT_EQ(statusAlert(), nullptr) << status;
        ASSERT_NE(modeSheet(), nullptr) << status;
        modeSheet()->dismiss();
        clock->advance(300);
    }
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(ControlPageTest, ProbeNoteComesUntilTheUserAsksNotToSeeItAgain) {
    KOQuilOvenFunViewModel::updateHadShowNotePreheatWhileProbeInsert(false);
    openPage();
    reportIdle();
    // Escape closes it and opens nothing: both its buttons go on to the sheet, a back key does not.
    card()->ovenPreheatBtn()->click();
    ASSERT_NE(window->overlayOfType<KONoteAlert>(), nullptr);
    clock->advance(1000);
    flush();
    KTTestSupport::pressBackKey(window, KTTestSupport::BackEscape, window->rect().center());
    clock->advance(1000);
    flush();
    EXPECT_EQ(window->overlayOfType<KONoteAlert>(), nullptr);
    EXPECT_EQ(modeSheet(), nullptr);
    // "知道了": the mode sheet opens, and the note comes again next time.
    card()->ovenPreheatBtn()->click();
    auto* note = window->overlayOfType<KONoteAlert>();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->msgLab()->text(), QStringLiteral("开启预热功能后请不要插入探针，\n否则会直接跳过预热"));
    EXPECT_EQ(modeSheet(), nullptr);
    note->knowButton()->click();
    flush();
    ASSERT_NE(modeSheet(), nullptr);
    modeSheet()->dismiss();
    clock->advance(300);
    EXPECT_FALSE(KOQuilOvenFunViewModel::isHadShowNotePreheatWhileProbeInsert());

    card()->ovenPreheatBtn()->click();
    note = window->overlayOfType<KONoteAlert>();
    ASSERT_NE(note, nullptr);
    note->noRemindButton()->click();
    flush();
    ASSERT_NE(modeSheet(), nullptr);
    modeSheet()->dismiss();
    clock->advance(300);
    EXPECT_TRUE(KOQuilOvenFunViewModel::isHadShowNotePreheatWhileProbeInsert());

    card()->ovenPreheatBtn()->click();
    EXPECT_EQ(window->overlayOfType<KONoteAlert>(), nullptr);
    EXPECT_NE(modeSheet(), nullptr);
}

TEST_F(ControlPageTest, PreheatSendsTheStartCommandOfTheChosenMode) {
    openPage();
    reportIdle();
    struct Case {
        const char* name;
        int row;
        QJsonObject device;
        QJsonObject control;
        QJsonObject expected;
    } cases[] = {
        {"bake at 180",
         0,
         device(),
         {{"recipeMenu", 0}},
         {{"recipeMenu", 8},
          {"preheatEnable", 1},
          {"downPipeEnable", 1},
          {"upPipeEnable", 0},
          {"upPipeTime", 0},
          {"upPipeTemp", 180},
          {"hotWindEnable", 0}}},
        {"roast with the probe on and food in",
         1,
         device({{"loadedFood", 1}}),
         {{"recipeMenu", 0}, {"probeEnable", 1}},
         {{"recipeMenu", 9},
          {"preheatEnable", 0},
          {"probeEnable", 0},
          {"probeTargetTemp", 0},
          {"probeTime", 0},
          {"downPipeEnable", 1},
          {"upPipeEnable", 1},
          {"upPipeTime", 0},
          {"upPipeTemp", 180},
          {"hotWindEnable", 0}}},
    };
    for (const auto& c : cases) {
        sent.clear();
        report(c.device, c.control);
        preheat(c.row, QStringLiteral("180"));
        ASSERT_EQ(sent.size(), 1) << c.name;
        EXPECT_EQ(sent[0].action, ActionTypeStart) << c.name;
        // "hotWindEnable" goes only with a mode whose table has a probe setting: its hot-air extra.
        QJsonObject expected = c.expected;
        const auto mode = page->funViewModel()->getModeViewModelByModeId(
            expected.value("recipeMenu").toVariant().toString());
        ASSERT_TRUE(mode) << c.name;
        expected.remove("hotWindEnable");
        if (const auto probe = mode->getModeSetViewModelByType(ModeSetTypeProbeTemp)) {
            const auto hotWind = probe->getMoreSetViewModelbyMoreSetType(MoreSetTypeHotWind);
            expected.insert("hotWindEnable", hotWind && hotWind->enable() ? 1 : 0);
        }
        EXPECT_EQ(sent[0].control, expected)
            << c.name << " " << QJsonDocument(sent[0].control).toJson().constData();
        EXPECT_TRUE(page->isWaitPreheatReply());
        // The oven takes it up: the wait ends without a tip.
        reportWorking(c.expected.value("recipeMenu").toInt(), CookingStatusPreheating);
        EXPECT_FALSE(page->isWaitPreheatReply());
        EXPECT_TRUE(card()->ovenPreheatBtn()->isEnabled());
        reportIdle();
    }
}

TEST_F(ControlPageTest, AirFrySendsItsChosenTemperatureWithBothElements) {
    openPage();
    reportIdle();
    preheat(2, QStringLiteral("200"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].control.value("recipeMenu").toInt(), 1);
    EXPECT_EQ(sent[0].control.value("upPipeEnable").toInt(), 1);
    EXPECT_EQ(sent[0].control.value("upPipeTemp").toInt(), 200);
}

TEST_F(ControlPageTest, PreheatConfirmedInAStateThatCannotStartSendsNothing) {
    openPage();
    struct Case {
        const char* name;
        QJsonObject device;
        QJsonObject control;
        bool banner;
        QString dialog;
    } cases[] = {
        {"fault", device({{"error", 195}}), {{"recipeMenu", 0}}, true, ""},
        {"first boot", device({{"ovenStatus", 4}}), {{"recipeMenu", 0}}, false, ""},
        {"upgrading", device({{"ovenStatus", 2}}), {{"recipeMenu", 0}}, false, ""},
        {"remote off", device({{"remoteControl", 1}}), {{"recipeMenu", 0}}, false, ""},
        {"unavailable", device({{"ovenStatus", 3}}), {{"recipeMenu", 0}}, false, ""},
        {"cooking", device({{"cookingStatus", 3}}), {{"recipeMenu", 0}}, false, ""},
        {"another mode runs", device({{"cookingStatus", 1}}), {{"recipeMenu", 9}}, false, ""},
        {"door opened meanwhile",
         device({{"door", 1}}),
         {{"recipeMenu", 0}},
         false,
         "箱门未关闭，请先关闭箱门"},
    };
    for (const auto& c : cases) {
        reportIdle();
        card()->ovenPreheatBtn()->click();
        ASSERT_NE(modeSheet(), nullptr) << c.name;
        modeSheet()->didSelectItem(0);
        clock->advance(300);
        ASSERT_NE(tempSheet(), nullptr) << c.name;
        // The oven's state moves on while the sheet is open (straight into the page, so that no
        // binding closes the sheet first).
        dispatch(QJsonObject{{"device_status", 1}, {"device", c.device}, {"control", c.control}});
        if (!tempSheet()) {
            ADD_FAILURE() << c.name << ": the sheet closed";
            continue;
        }
        tempSheet()->commitBtn()->click();
        clock->advance(300);
        flush();
        EXPECT_TRUE(sent.isEmpty()) << c.name;
        EXPECT_EQ(banners().size(), c.banner ? 1 : 0) << c.name;
        KOStatusAlert* alert = statusAlert();
        EXPECT_EQ(alert ? alert->titleLabel()->text() : QString(), c.dialog) << c.name;
        KOStatusAlert::dismissStatusAlert();
        KOStatusHud::dismissFormView(page->view());
        clock->advance(300);
        flush();
    }
}

TEST_F(ControlPageTest, PreheatThatCannotGoOutSaysSoAndWaitsForNothing) {
    openPage();
    reportIdle();
    linkUp = false;
    preheat(0, QStringLiteral("180"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_FALSE(page->isWaitPreheatReply());
    EXPECT_TRUE(card()->ovenPreheatBtn()->isEnabled());
    auto* tip = page->view()->findChild<KOProgressHUD*>();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->label()->text(), QStringLiteral("请检查网络连接"));
}

TEST_F(ControlPageTest, UnansweredPreheatStopsWaitingAfterTenSecondsWithATip) {
    openPage();
    reportIdle();
    preheat(0, QStringLiteral("180"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(page->isWaitPreheatReply());
    EXPECT_FALSE(card()->ovenPreheatBtn()->isEnabled());
    // A report that is not the programme starting does not end the wait.
    reportIdle();
    clock->advance(9000);
    EXPECT_TRUE(page->isWaitPreheatReply());
    EXPECT_EQ(page->view()->findChild<KOProgressHUD*>(), nullptr);
    clock->advance(1000);
    EXPECT_FALSE(page->isWaitPreheatReply());
    EXPECT_TRUE(card()->ovenPreheatBtn()->isEnabled());
    auto* tip = page->view()->findChild<KOProgressHUD*>();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->label()->text(), QStringLiteral("操作失败，请重试!"));
}

// MARK: appearing

TEST_F(ControlPageTest, ScreenStaysAwakeWhileThePageIsShown) {
    openPage();
    EXPECT_TRUE(page->keepsScreenAwake());
    EXPECT_TRUE(KTIdleTimer::isHeldBy(page));
    // Another holder (a video, the app in front) keeps its own hold when the page lets go.
    const int video = 0;
    KTIdleTimer::hold(&video);
    auto* other = new KTViewController;
    nav->pushViewController(other, false);
    clock->advance(1000);
    EXPECT_FALSE(page->keepsScreenAwake());
    EXPECT_FALSE(KTIdleTimer::isHeldBy(page));
    EXPECT_TRUE(KTIdleTimer::isDisabled());
    KTIdleTimer::release(&video);
    EXPECT_FALSE(KTIdleTimer::isDisabled());
}

TEST_F(ControlPageTest, LeavingWithTheCameraInFrontClosesTheStreamASecondLaterUnlessBackFirst) {
    openPage();
    reportWorking(CookingModeBake, CookingStatusCooking);
    page->setSelectedItemAtIndex(2);
    clock->advance(300);
    auto* other = new KTViewController;
    nav->pushViewController(other, false);
    clock->advance(100);
    EXPECT_TRUE(page->liveStream()->isDelayedClosePending());
    // Back within the second: the pull step cancels the close.
    nav->popViewController(false);
    clock->advance(100);
    EXPECT_FALSE(page->liveStream()->isDelayedClosePending());
    clock->advance(2000);
    EXPECT_EQ(page->selectedIndex(), 2);

    // On the cook page nothing is scheduled.
    page->setSelectedItemAtIndex(0);
    nav->pushViewController(new KTViewController, false);
    clock->advance(100);
    EXPECT_FALSE(page->liveStream()->isDelayedClosePending());
}

// The camera streams only while its page is in front. However the oven tab is reached again (the
// floating ball's item, the tab bar, before or after the stream's delayed close, after a completed
// programme was continued), with the cook page in front no player opens the camera and this user
// is not registered as the oven's viewer again: the one document about the viewer the oven gets is
// the clear, 10 s after the player stopped. Coming back to the camera page itself plays it again.
TEST_F(ControlPageTest, NoStreamRunsWhileTheCameraPageIsNotInFrontHoweverTheTabIsReached) {
    enum Way { Ball, TabBar };
    const struct {
        const char* name;
        bool cookPageFirst;  // the cook page brought to the front on the oven tab before leaving
        bool completedFirst; // the programme completed and was continued before leaving
        int awayMs;          // time on the other tab
        Way back;
        bool cameraInFront; // what the user comes back to
    } cases[] = {
        {"ball after the delayed close", false, false, 1500, Ball, false},
        {"ball within the second", false, false, 300, Ball, false},
        {"tab bar with the cook page in front", true, false, 1500, TabBar, false},
        {"tab bar after a completed programme was continued", false, true, 1500, TabBar, false},
        {"tab bar back to the camera page within the second", false, false, 300, TabBar, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openPageInTabs();
        ASSERT_NO_FATAL_FAILURE(cameraPlays());
        if (c.cookPageFirst) {
            page->setSelectedItemAtIndex(0);
            clock->advance(300);
        }
        if (c.completedFirst) {
            ovenReports(CookingStatusComplete);
            clock->advance(300);
            ovenReports(CookingStatusCooking);
            clock->advance(300);
        }
        ASSERT_EQ(page->selectedIndex(), c.cookPageFirst || c.completedFirst ? 0 : 2);
        cameraWire.clear();

        // Away on the modes tab, then back.
        tabs->setSelectedIndex(TabIndexModes);
        flush();
        clock->advance(c.awayMs);
        flush();
        EXPECT_FALSE(anyPlayerOnItsWay()) << "a stream runs behind the modes tab";
        if (c.back == Ball) {
            KOSuspendEntrance entrance;
            entrance.setSnapVc(page);
            entrance.setSelectedTabBarIndex(TabIndexModes);
            entrance.didSelectItem(entrance.floatingList(), entrance.floatingList()->itemView());
        } else {
            tabs->setSelectedIndex(TabIndexOven);
        }
        flush();
        ASSERT_EQ(tabs->selectedIndex(), TabIndexOven);
        secondsPass(15);

        if (c.cameraInFront) {
            EXPECT_EQ(page->selectedIndex(), 2);
            EXPECT_TRUE(anyPlayerOnItsWay()) << "the camera page in front plays again";
            EXPECT_TRUE(page->liveStream()->isLiveConnecting());
            for (const QJsonObject& control : viewerDocuments())
                EXPECT_EQ(control, (QJsonObject{{"pullLiveUser", "U7$Chef"}})) << "the viewer is kept";
        } else {
            EXPECT_EQ(page->selectedIndex(), 0);
            // The cook page is what the user sees and presses.
            QWidget* under = underMiddleOf(page->cookingView());
            EXPECT_TRUE(under == page->cookingView() || page->cookingView()->isAncestorOf(under))
                << "under the middle: " << (under ? under->metaObject()->className() : "nothing");
            EXPECT_FALSE(anyPlayerOnItsWay()) << "a stream runs behind the cook page";
            EXPECT_FALSE(page->liveStream()->isLiveConnecting());
            EXPECT_EQ(viewerDocuments(), (QList<QJsonObject>{{{"pullLiveUser", ""}}}))
                << "the oven is told once that nobody watches, and never that this user does again";
            // Nor does the oven going idle bring anything up.
            reportIdle();
            clock->advance(2000);
            flush();
            playersPlayWhatTheyOpen();
            EXPECT_FALSE(anyPlayerOnItsWay());
        }
        closePageInTabs();
    }
}

// What changes under the camera page while it plays: a unit switch changes nothing; the oven off
// the link, a fault, remote control switched off and the end of the cook each stop the stream (a
// card or the cook page takes the camera page's place) and the oven is told, once it takes
// commands again, that nobody watches; the camera page back in front plays again.
TEST_F(ControlPageTest, InterruptionsUnderThePlayingCameraPage) {
    enum Interruption { UnitSwitch, OffTheLink, Fault, RemoteOff, CookEnd };
    const struct {
        const char* name;
        Interruption what;
        int status;            // the cooking status the oven reports afterwards
        QJsonObject device;    // and its device values
        bool streams;          // the camera still plays
        const char* cardTitle; // the card over the pages, or none
        int pageInFront;
    } cases[] = {
        {"unit switch", UnitSwitch, CookingStatusCooking, {{"tempUnit", 1}}, true, nullptr, 2},
        {"off the link", OffTheLink, CookingStatusCooking, {}, false, "烤箱已断开", 2},
        {"fault", Fault, CookingStatusIdle, {{"error", 196}, {"ovenStatus", 0}}, false, nullptr, 0},
        {"remote control off",
         RemoteOff,
         CookingStatusCooking,
         {{"remoteControl", 1}},
         false,
         "烤箱已禁止远程控制",
         2},
        {"cook end", CookEnd, CookingStatusComplete, {}, false, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openPageInTabs();
        ASSERT_NO_FATAL_FAILURE(cameraPlays());
        const KOOvenDeviceModelPtr record = KOUserInfo::userInfo()->workingDeviceModel();
        if (c.what == OffTheLink)
            record->setDevice_status(0);
        else
            ovenReports(c.status, c.device);
        flush();
        // Forty seconds: past the delayed close and the viewer clear.
        for (int second = 0; second < 40; ++second) {
            playersPlayWhatTheyOpen();
            clock->advance(1000);
            flush();
            if (c.what != OffTheLink)
                ovenReports(c.status, c.device);
        }
        EXPECT_EQ(anyPlayerOnItsWay(), c.streams);
        EXPECT_EQ(page->selectedIndex(), c.pageInFront);
        if (c.cardTitle) {
            EXPECT_TRUE(card()->isVisible());
            EXPECT_EQ(cardTitle(), QString::fromUtf8(c.cardTitle));
            QWidget* under = underMiddleOf(page->view());
            EXPECT_TRUE(under == card() || card()->isAncestorOf(under))
                << "under the middle: " << (under ? under->metaObject()->className() : "nothing");
        }
        if (c.streams) {
            EXPECT_TRUE(viewerDocuments().isEmpty());
        } else if (c.what == OffTheLink || c.what == RemoteOff) {
            EXPECT_TRUE(viewerDocuments().isEmpty()) << "nothing to an oven that would not take it";
            if (c.what == OffTheLink)
                record->setDevice_status(1);
            else
                ovenReports(CookingStatusCooking, {{"remoteControl", 0}});
            flush();
            EXPECT_EQ(viewerDocuments(), (QList<QJsonObject>{{{"pullLiveUser", ""}}}))
                << "the clear goes as the oven takes commands again";
            // The card goes, the camera page is in front again and plays what the oven streams.
            secondsPass(20);
            EXPECT_TRUE(card()->isHidden());
            EXPECT_TRUE(anyPlayerOnItsWay());
            EXPECT_EQ(viewerDocuments(),
                      (QList<QJsonObject>{{{"pullLiveUser", ""}}, {{"pullLiveUser", "U7$Chef"}}}));
        } else {
            EXPECT_EQ(viewerDocuments(), (QList<QJsonObject>{{{"pullLiveUser", ""}}}));
        }
        record->setDevice_status(1);
        closePageInTabs();
    }
}

// The fan's animation runs its clock only while the status page is in front and uncovered: out
// of sight it neither advances nor paints, and it goes on from where it stood once seen again.
TEST_F(ControlPageTest, OvenPictureAnimatesOnlyWhileTheStatusPageIsSeen) {
    openPage();
    const QJsonObject fanOn{{"hotWindEnable", 1}};
    reportWorking(CookingModeBake, CookingStatusCooking, {}, fanOn);
    KTLottieView* picture = page->statusView()->animationView();
    ASSERT_EQ(page->statusView()->shownPictureName(), QStringLiteral("control_device_pic_updown.json"));
    TestPaintCounter frames;
    picture->installEventFilter(&frames);
    // A second of the clock in display-sized steps, painting in between.
    const auto runSecond = [&] {
        frames.paints = 0;
        const double before = picture->currentProgress();
        for (int ms = 0; ms < 1000; ms += 16) {
            clock->advance(16);
            QApplication::processEvents();
        }
        return picture->currentProgress() != before;
    };

    // Behind the cook page.
    EXPECT_TRUE(picture->isPlaying());
    EXPECT_FALSE(runSecond());
    EXPECT_EQ(frames.paints, 0);

    page->setSelectedItemAtIndex(1);
    EXPECT_TRUE(runSecond());
    EXPECT_GT(frames.paints, 5);

    struct Case {
        const char* name;
        std::function<void()> leave;
    } cases[] = {
        // The oven reports idle with the programme still set: the ready card covers the page.
        {"idle under the card",
         [&] {
             report(device({{"cookingStatus", 3}}), {{"recipeMenu", 8}, {"hotWindEnable", 1}});
         }},
        // Idle with no programme: the cook page comes to the front as well.
        {"idle, cook page", [&] { reportIdle(); }},
        {"another page", [&] { page->setSelectedItemAtIndex(0); }},
        {"tab left", [&] { nav->pushViewController(new KTViewController, false); }},
    };
    for (const auto& c : cases) {
        c.leave();
        QApplication::processEvents();
        const double stood = picture->currentProgress();
        EXPECT_FALSE(runSecond()) << c.name;
        EXPECT_EQ(frames.paints, 0) << c.name;
        // The picture is kept as it was: the same animation, still looping.
        EXPECT_EQ(page->statusView()->shownPictureName(), QStringLiteral("control_device_pic_updown.json"))
            << c.name;
        EXPECT_TRUE(picture->isPlaying()) << c.name;

        if (nav->topViewController() != page)
            nav->popViewController(false);
        reportWorking(CookingModeBake, CookingStatusCooking, {}, fanOn);
        page->setSelectedItemAtIndex(1);
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(picture->currentProgress(), stood) << c.name;
        EXPECT_TRUE(runSecond()) << c.name;
        EXPECT_GT(frames.paints, 5) << c.name;
    }
}

// The curves as the user meets them: a cook reported every second with the status page in front,
// the oven answering the page's list queries, the probe legend coming with the first list that
// holds probe readings, and the page dragged to its end. There the time axis's labels are drawn
// in sight, under the chart, and the oven curve ends at the height of the oven's reading; so too
// at the next cook, without the probe and its legend.
TEST_F(ControlPageTest, DraggedToItsEndTheStatusPageShowsTheTimeAxisAndTheLatestReading) {
    openPage();
    // The chart's figures at 375 points: 305 tall, the grid 40 in from its top and bottom, 0 to
    // 250 degrees over 225 points, the plot from 16 + 26 in from its left to 16 + 32 in from its
    // right.
    const auto yOf = [](double celsius) { return 305 - 40 - celsius * 225.0 / 250.0; };
    const double plotLeft = 16 + 26;
    const double plotRight = 375 - 16 - 32;
    const int seconds = 179;
    const auto ovenC = [](int s) { return qMin(180, 25 + s); };
    const auto probeC = [](int s) { return 25 + s / 10; };

    struct Case {
        const char* name;
        bool probe;
        bool legendHidden;
        int panelHeight;
    };
    const Case cases[] = {{"probe in, with its legend", true, false, 332},
                          {"the next cook, without the probe or its legend", false, true, 308}};
    qint64 start = 1767225600000LL;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The oven's samples, every 10 s from the start, as its lists carry them.
        QJsonArray ovenSamples, probeSamples;
        KOStatusView* status = nullptr;
        for (int s = 0; s < seconds; ++s) {
            if (s % 10 == 0) {
                ovenSamples.append(QJsonObject{{"timestamp", start + s * 1000}, {"temp", ovenC(s)}});
                if (c.probe)
                    probeSamples.append(QJsonObject{{"timestamp", start + s * 1000}, {"temp", probeC(s)}});
            }
            reportWorking(CookingModeBake, CookingStatusCooking,
                          {{"ovenTemperature", ovenC(s)},
                           {"probeInsert", c.probe ? 1 : 0},
                           {"probeTemperature", c.probe ? probeC(s) : 0}},
                          {{"startCookingTime", start}, {"currentCookingTime", start + s * 1000}});
            if (s == 0) {
                page->setSelectedItemAtIndex(1);
                status = page->statusView();
                ASSERT_NE(status, nullptr);
                // The oven answers a query 200 ms later with its lists of that moment.
                status->viewModel()->setQuerySender(
                    [&] { clock->after(200, [&] { reportTempList(ovenSamples, probeSamples); }); });
            }
            clock->advance(1000);
            flush();
        }
        KOTemperatureBezierPathView* chart = status->chart();
        ASSERT_EQ(chart->timeNow(), seconds);
        ASSERT_EQ(status->statuBezierPathView()->hiddenTempLable(), c.legendHidden);
        EXPECT_EQ(status->statuBezierPathView()->height(), c.panelHeight);

        // Dragged up until it goes no further.
        KTScrollView* scroller = status->scrollerView();
        Finger finger(window);
        const QPoint from = scroller->mapTo(window, QPoint(scroller->width() / 2, scroller->height() - 40));
        for (int drags = 0; drags < 4 && scroller->contentOffset().y() < scroller->maximumContentOffset().y();
             ++drags) {
            const qreal before = scroller->contentOffset().y();
            finger.press(from);
            for (int step = 1; step <= 10; ++step)
                finger.move(from - QPoint(0, 40 * step));
            // The content follows the finger on the scroller's next frame.
            ASSERT_TRUE(KTTestSupport::waitUntil([&] { return scroller->contentOffset().y() > before; }))
                << "drag " << drags + 1 << ": the content did not follow the finger up from " << before;
            finger.release(from - QPoint(0, 400));
            ASSERT_TRUE(KTTestSupport::waitUntil([&] {
                return scroller->scroller()->state() == QScroller::Inactive;
            })) << "drag "
                << drags + 1 << ": the scroller did not come to rest after the finger let go";
        }
        ASSERT_EQ(scroller->contentOffset(), scroller->maximumContentOffset());
        flush();
        const QImage shot = window->grab().toImage();
        const QRect inSight(scroller->viewport()->mapTo(window, QPoint(0, 0)), scroller->viewport()->size());
        // Text ink on the card: pixels well lighter than its near-black grey.
        const auto inkIn = [&shot](const QRect& r) {
            int ink = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    ink += qRed(shot.pixel(x, y)) > 70 ? 1 : 0;
            return ink;
        };

        // At 179 s the axis names the first and second minute, both well inside its fades.
        QStringList labelsSeen;
        for (QLabel* label : chart->timeView()->labelsInViewArray()) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            labelsSeen << label->text();
            // The digits as the label draws them: left-aligned, centred on its height.
            const QFontMetrics metrics(label->font());
            const int baseline = (label->height() - metrics.height()) / 2 + metrics.ascent();
            const QRect digits = metrics.tightBoundingRect(label->text())
                                     .translated(0, baseline)
                                     .translated(label->mapTo(window, QPoint(0, 0)));
            EXPECT_TRUE(inSight.contains(digits))
                << qPrintable(label->text()) << " at " << digits.y() << ", in sight " << inSight.top()
                << " to " << inSight.bottom();
            // Drawn whole: ink in their upper and their lower half.
            const QRect upper(digits.left(), digits.top(), digits.width(), digits.height() / 2);
            const QRect lower(digits.left(), upper.bottom() + 1, digits.width(),
                              digits.height() - upper.height());
            EXPECT_GT(inkIn(upper.intersected(shot.rect())), 3) << qPrintable(label->text());
            EXPECT_GT(inkIn(lower.intersected(shot.rect())), 3) << qPrintable(label->text());
        }
        EXPECT_EQ(labelsSeen, QStringList({QStringLiteral("1:00"), QStringLiteral("2:00")}));

        // The oven curve runs through its readings: the one at 90 s (115 degrees) halfway along,
        // and the latest (180 degrees) at the plot's right end, where its marker sits.
        const QPointF chartOrigin(chart->mapTo(window, QPoint(0, 0)));
        const auto curveAt = [&](double second, double celsius) {
            return chartOrigin + QPointF(plotLeft + (plotRight - plotLeft) * second / seconds, yOf(celsius));
        };
        const auto reddish = [&shot](QPointF p) {
            const QRgb rgb = shot.pixel(p.toPoint());
            return qRed(rgb) - qGreen(rgb) > 60;
        };
        const QPointF end = curveAt(seconds, 180);
        EXPECT_TRUE(inSight.contains(end.toPoint())) << end.y();
        const QPointF marker = QRectF(chart->ovenMarkerView()->geometry()).center() + chartOrigin;
        EXPECT_NEAR(marker.x(), end.x(), 1);
        EXPECT_NEAR(marker.y(), end.y(), 1);
        for (const QPointF& on : {curveAt(90, 115), curveAt(seconds - 20, 180)}) {
            EXPECT_TRUE(reddish(on)) << on.x() << "," << on.y();
            EXPECT_FALSE(reddish(on - QPointF(0, 8))) << on.x() << "," << on.y() - 8;
        }

        // The cook ends; the oven tab brings the cook page to the front.
        reportIdle();
        start += 3600 * 1000;
    }
}

// A frame of the fan's animation repaints the picture's own rectangle and nothing under or
// beside it: not the page's content, its card, its panel or its curves.
TEST_F(ControlPageTest, AFrameOfTheOvenPictureRepaintsOnlyThePicture) {
    openPage();
    reportWorking(CookingModeBake, CookingStatusCooking, {}, {{"hotWindEnable", 1}});
    page->setSelectedItemAtIndex(1);
    flush();
    KOStatusView* status = page->statusView();
    KTLottieView* picture = status->animationView();
    ASSERT_EQ(status->shownPictureName(), QStringLiteral("control_device_pic_updown.json"));

    struct PaintLog : QObject {
        QMap<QObject*, int> paints;
        QList<QRect> pictureRects;
        QObject* picture = nullptr;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                ++paints[watched];
                if (watched == picture)
                    pictureRects.append(static_cast<QPaintEvent*>(event)->rect());
            }
            return false;
        }
    } log;
    log.picture = picture;
    status->installEventFilter(&log);
    for (QWidget* w : status->findChildren<QWidget*>())
        w->installEventFilter(&log);
    for (int ms = 0; ms < 1000; ms += 16) {
        clock->advance(16);
        QApplication::processEvents();
    }

    EXPECT_GE(log.paints.value(picture), 10);
    // Mostly the part of it that changed (the glow in the oven's window).
    int partOfIt = 0;
    for (const QRect& r : log.pictureRects)
        partOfIt += r != picture->rect() ? 1 : 0;
    EXPECT_GE(partOfIt, log.pictureRects.size() / 2);
    log.paints.remove(picture);
    for (auto it = log.paints.cbegin(); it != log.paints.cend(); ++it)
        ADD_FAILURE() << "repainted with the picture: " << it.key()->metaObject()->className() << " "
                      << qPrintable(it.key()->objectName()) << " x" << it.value();
    // Painted opaquely, the picture still shows the frame over the page's black.
    const QImage frame = picture->currentFrameImage();
    EXPECT_EQ(frame.pixel(0, 0), qRgb(0, 0, 0));
}

} // namespace

// With the status page in front the card behind it is out of sight: its digits and its ring take
// each new reading at once, so no animation clock runs for them; and a reading the status page
// already shows is not set and laid out again.
TEST_F(ControlPageTest, TheCardBehindTheStatusPageTakesReadingsWithoutAnimating) {
    openPage();
    const QJsonObject preheat{{"upPipeTemp", 180}, {"preheatBeginTemp", 25}};
    const auto reading = [&](int celsius) {
        reportWorking(CookingModeBake, CookingStatusPreheating, {{"ovenTemperature", celsius}}, preheat);
    };
    KOCookingView* card = page->cookingView();
    KOEmitterCircleProgress* ring = card->preHeatProgressView();
    const auto digitsRolling = [card] {
        for (RQSingleNunberView* digit : card->preHeatNumberView()->findChildren<RQSingleNunberView*>())
            if (KTAnimator::isAnimating(digit))
                return true;
        return false;
    };
    reading(60);
    ASSERT_TRUE(ring->isVisible());
    clock->advance(3000);
    flush();

    page->setSelectedItemAtIndex(1);
    flush();
    reading(71);
    EXPECT_FALSE(digitsRolling());
    EXPECT_FALSE(ring->isColorAnimating());
    EXPECT_GT(ring->shownProgress(), 0);
    EXPECT_EQ(page->statusView()->ovenTempLabel()->text(), QStringLiteral("71 °C"));

    TestPaintCounter paints;
    page->statusView()->ovenTempLabel()->installEventFilter(&paints);
    reading(72);
    flush();
    EXPECT_GT(paints.paints, 0);
    paints.paints = 0;
    reading(72);
    flush();
    EXPECT_EQ(paints.paints, 0);

    // In front again, the card moves as before.
    page->setSelectedItemAtIndex(0);
    flush();
    reading(90);
    EXPECT_TRUE(digitsRolling());
    EXPECT_TRUE(ring->isColorAnimating());
}

// The status page by keyboard alone: Tab reaches the page of curves under "烹饪设置" with its ring,
// and Page Down, Space, Down and End bring the curves into view (the chart whole in the window);
// Page Up and Home take the page back to its top.
TEST_F(ControlPageTest, TheStatusPageScrollsByKeysToShowTheCurves) {
    openPage();
    reportWorking(CookingModeBake, CookingStatusCooking, {{"ovenTemperature", 120}});
    clock->advance(1000);
    flush();
    page->setSelectedItemAtIndex(1);
    clock->advance(300);
    ASSERT_EQ(page->selectedIndex(), 1);
    KOStatusView* status = page->statusView();
    ASSERT_TRUE(status);
    KTScrollView* scroller = status->scrollerView();
    QWidget* chart = status->statuBezierPathView();
    const auto chartInSight = [&] {
        const QRect shown = KTTestSupport::shownRect(chart);
        return shown.height() == chart->height() && KTTestSupport::isOnTop(chart);
    };
    ASSERT_FALSE(chartInSight()) << "nothing to scroll to";
    QWidget* ring = KTKeyboard::of(window)->focusRing();
    for (int i = 0; i < 30 && QApplication::focusWidget() != scroller; ++i)
        KTTestSupport::pressKey(window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), scroller) << "Tab never reached the page under the button";
    EXPECT_TRUE(ring->isVisible());
    EXPECT_TRUE(ring->geometry().intersects(KTTestSupport::shownRect(scroller)));
    for (Qt::Key key : {Qt::Key_PageDown, Qt::Key_Space, Qt::Key_Down, Qt::Key_End}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        KTTestSupport::pressKey(window, Qt::Key_Home);
        clock->advance(300);
        ASSERT_EQ(scroller->contentOffset().y(), 0);
        for (int i = 0; i < 60 && !chartInSight(); ++i) {
            const qreal before = scroller->contentOffset().y();
            KTTestSupport::pressKey(window, key);
            clock->advance(300);
            ASSERT_GT(scroller->contentOffset().y(), before);
        }
        EXPECT_TRUE(chartInSight());
        EXPECT_EQ(QApplication::focusWidget(), scroller);
    }
    KTTestSupport::pressKey(window, Qt::Key_PageUp);
    clock->advance(300);
    EXPECT_LT(scroller->contentOffset().y(), scroller->maximumContentOffset().y());
}

// A recipe started into an empty oven: the oven holds the programme until the food goes in. The
// oven tab shows that (not an idle oven offering a preheat it would refuse) and offers the stop.
TEST_F(ControlPageTest, ARecipeWaitingForTheFoodShowsOnTheCookPageWithItsStop) {
    openPage();
    reportIdle();
    ASSERT_TRUE(cardShown());
    // The recipe page's word that the oven is ready for the food stays: it is what to do now.
    KOStatusAlert::showWithImageName(QString(), QStringLiteral("烤箱已就绪"),
                                     QStringLiteral("放入食物以开始烹饪"), nullptr);
    reportWorking(CookingModeRecipe, CookingStatusWaitFood, {{"ovenTemperature", 87}});
    clock->advance(300);
    flush();
    KOStatusAlert* ready = statusAlert();
    ASSERT_NE(ready, nullptr);
    ready->dismiss();
    clock->advance(300);
    flush();
    EXPECT_FALSE(cardShown());
    KOCookingView* cooking = page->cookingView();
    ASSERT_TRUE(cooking->isVisible());
    EXPECT_EQ(cooking->centerLabel()->text(), QStringLiteral("放入食物以开始烹饪"));
    KTButton* settings = cooking->cookSettingBtn();
    ASSERT_TRUE(settings->isVisible());
    EXPECT_EQ(underMiddleOf(settings), settings);
    settings->click();
    clock->advance(400);
    flush();
    bool stopOffered = false;
    for (QLabel* label : window->findChildren<QLabel*>())
        stopOffered |= label->isVisible() && label->text() == QStringLiteral("取消烹饪");
    EXPECT_TRUE(stopOffered);
    // Once the food is in the programme cooks; once it ends the oven is idle again.
    reportWorking(CookingModeRecipe, CookingStatusCooking, {{"ovenTemperature", 90}});
    EXPECT_FALSE(cardShown());
    reportIdle();
    EXPECT_TRUE(cardShown());
}

// With the fault banner up, Tab walks its "查看详情" and "×" and goes on to the page below it: the
// fault card, shown and on top, with the ring round it alone, never round the whole window; and
// on round the page and back to the banner.
TEST_F(ControlPageTest, TabPastTheFaultBannersCloseGoesOnToTheFaultCard) {
    openPage();
    QApplication::setActiveWindow(window);
    reportIdle();
    report(device({{"error", 195}}));
    clock->advance(500);
    flush();
    ASSERT_EQ(banners().size(), 1);
    KOStatusHud* banner = banners().first();
    for (int i = 0; i < 40 && QApplication::focusWidget() != banner->cancelBtn(); ++i)
        KTTestSupport::pressKey(window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), banner->cancelBtn());
    QWidget* ring = KTKeyboard::of(window)->focusRing();
    for (int step = 0; step < 8; ++step) {
        KTTestSupport::pressKey(window, Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        SCOPED_TRACE(KTTestSupport::describe(focus).toStdString());
        ASSERT_TRUE(focus && focus != window);
        EXPECT_TRUE(focus->isVisible() && KTTestSupport::isOnTop(focus));
        EXPECT_TRUE(ring->isVisible() && KTTestSupport::ringMarks(ring, focus));
        // Round what the person sees of the control, clear of the window's top and foot (the
        // status bar, the tab bar).
        EXPECT_GT(ring->geometry().top(), 44) << "the ring goes round the whole window";
        EXPECT_LT(ring->geometry().bottom(), window->height() - 83) << "the ring goes round the whole window";
        if (step == 0) {
            EXPECT_EQ(focus, static_cast<QWidget*>(card())) << "the fault card does not follow the banner";
        }
        if (banner->isAncestorOf(focus))
            break;
    }
}
