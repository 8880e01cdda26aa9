// The fault page: what it shows for each fault code, its layout, when it closes itself (once),
// the tab bar after it has gone, and the hotline.
#include "oven/KOErrorDetailViewController.h"
#include "session/KOServerEnvironment.h"
#include "session/KOUserInfo.h"
#include "widgets/KONavigationController.h"
#include "widgets/KOPageFactory.h"

#include "TestUrlOpener.h"

#include <KTButton.h>
#include <KTImageView.h>
#include <KTLabel.h>
#include <KTLocalization.h>
#include <KTManualScheduler.h>
#include <KTNotificationCenter.h>
#include <KTPhoneProfile.h>
#include <KTReachability.h>
#include <KTTabBarController.h>
#include <KTUserDefaults.h>
#include <KTWindow.h>

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Builds a report with just two fields, the top-level device_status and the error nested under
// device. The cases below vary these two to decide whether the page stays open.
KRVShadowSnapshot errorDetailReport(qint64 deviceStatus, qint64 error) {
    return KRVShadowSnapshot(
        QJsonObject{{"device_status", deviceStatus}, {"device", QJsonObject{{"error", error}}}});
}

// These texts serve twice: adviceKey() returns them as lookup keys, and with the language set to
// zh_CN the message label shows the same words, so one constant checks both.
const QString kErrorDetailTestCircuitAdvice = QStringLiteral("请尝试插拔电源，如果仍有问题请致电售后");
const QString kErrorDetailTestProbeAdvice = QStringLiteral("请拔出探针并更换新探针，如果仍有问题请致电售后");

// Builds a window holding a tab bar controller, a navigation controller and a bare opener page,
// then pushes the fault page on top. Tests drive it through three inputs: the shadow observable,
// posted network notifications and clicks. Time moves by the manual clock, so a slide or a timed
// tip advances when a test calls advance() or settle().
class ErrorDetailTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before any page exists, so that what the pages schedule lands on this clock
        // and not on real time.
        clock = KTManualScheduler::installNew();
        KTLocalization::setLanguage(QStringLiteral("zh_CN"));
        // The layout test's figures rest on this profile: 375 wide, 812 high, 44 at the top and 34
        // at the bottom.
        KTPhoneProfile::setCurrent(KTPhoneProfile::phone375());
        auto device = std::make_shared<KOOvenDeviceModel>();
        // The device id is what the page prints as the serial number, so the expected label reads
        // 序列号 KV0042A7.
        device->setDid(QStringLiteral("KV0042A7"));
        KOUserInfo::userInfo()->setCurrDeviceModel(device);

        window = new KTWindow;
        tabs = new KTTabBarController;
        auto* bar = new QWidget;
        bar->setObjectName(QStringLiteral("testBar"));
        tabs->setTabBar(bar);
        // The opener is the root of the stack. A fault page that has closed properly leaves the
        // list {opener}, which many checks below compare against.
        opener = new KTViewController;
        nav = new KONavigationController(opener);
        tabs->setViewControllers({nav});
        tabs->setSelectedIndex(0);
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        settle();
    }
    void TearDown() override {
        // The order matters: the pages go first, then the device they may refer to. The clock next
        // runs a further minute to use up timers still waiting, while the manual scheduler is
        // still installed to run them.
        delete window;
        KOUserInfo::userInfo()->setCurrDeviceModel(nullptr);
        clock->advance(60000);
        // Objects released with deleteLater() go when their DeferredDelete events are delivered.
        // Sending those here keeps them from outliving this test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KTScheduler::install(nullptr);
    }
    // One second of manual time is enough for a push or pop slide to end, so the navigation stack
    // can be checked afterwards. processEvents() then delivers what Qt has queued.
    void settle() {
        clock->advance(1000);
        QCoreApplication::processEvents();
    }

    // Opens the page the way the oven tab does: by name, with domain and code, animated.
    KOErrorDetailViewController* open(qint64 code, const QString& domain = QStringLiteral("烤箱故障")) {
        KTViewController* made = KOPageFactory::create(QStringLiteral("KOErrorDetailViewController"));
        auto* page = qobject_cast<KOErrorDetailViewController*>(made);
        // EXPECT and not ASSERT: a failed ASSERT returns without a value, which does not compile
        // in a method that returns a page.
        EXPECT_TRUE(page);
        // A null domain leaves the property unset, so the page keeps its default. An empty but
        // non-null string would still be set.
        if (!domain.isNull())
            page->setProperty("domain", domain);
        page->setProperty("code", code);
        page->setTitle(QStringLiteral("智能烤箱"));
        // The source has to be in place before the push, because the page judges the report as it
        // opens and closes itself when there is no fault.
        page->setShadowSource(shadow.signal());
        nav->pushViewController(page, true);
        // The settling covers the opening slide and also a page that closes itself at once, so the
        // returned pointer may belong to a page that has already left the stack. Ask isOpen()
        // before using it.
        settle();
        return page;
    }
    // Compares addresses without following the pointer, so it can be asked about a page that has
    // already been popped.
    bool isOpen(KOErrorDetailViewController* page) const { return nav->viewControllers().contains(page); }
    // Stands in for the reachability monitor by posting its notification with the status in the
    // user info. No real network state is touched.
    void networkChanges(int status) {
        KTNotificationCenter::defaultCenter().post(KTReachability::DidChangeNotification, nullptr,
                                                   {{QStringLiteral("status"), status}});
    }

    std::shared_ptr<KTManualScheduler> clock;
    // Starts as an online oven with fault 196, so a test that does not care about the report opens
    // the page onto a standing fault.
    KTObservable<KRVShadowSnapshot> shadow{errorDetailReport(1, 196)};
    // TearDown deletes the window alone; the controllers below are plain pointers for the tests to
    // reach into the tree.
    KTWindow* window = nullptr;
    KTTabBarController* tabs = nullptr;
    KONavigationController* nav = nullptr;
    KTViewController* opener = nullptr;
};

// Codes 193 to 201 show as E1 to E9, that is the code less 192: 201 - 192 = 9. The values just
// outside, 192 and 202, and also 0 and -1, fall back to E0. Probe advice belongs to 200 and 201,
// and the other codes tried get the circuit advice.
TEST(ErrorDetailCodes, ShownCodeAndAdviceFollowTheFaultCode) {
    const struct {
        qint64 code;
        const char* shown;
        bool probe;
    } cases[] = {
        {193, "E1", false}, {194, "E2", false}, {195, "E3", false}, {196, "E4", false}, {197, "E5", false},
        {198, "E6", false}, {199, "E7", false}, {200, "E8", true},  {201, "E9", true},  {0, "E0", false},
        {192, "E0", false}, {202, "E0", false}, {-1, "E0", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KOErrorDetailViewController::shownCode(c.code), QString::fromLatin1(c.shown)) << c.code;
        EXPECT_EQ(KOErrorDetailViewController::adviceKey(c.code),
                  c.probe ? kErrorDetailTestProbeAdvice : kErrorDetailTestCircuitAdvice)
            << c.code;
    }
}

TEST_F(ErrorDetailTest, ShowsTheFaultItsAdviceSerialNumberAndHotline) {
    // The report still says 196 here, yet the page is expected to show E9 and the probe advice.
    // What it displays comes from the code property it was given, while the report decides whether
    // it stays.
    KOErrorDetailViewController* page = open(201);
    ASSERT_TRUE(isOpen(page));
    EXPECT_EQ(page->headerTitleLabel()->text(), QStringLiteral("智能烤箱"));
    EXPECT_EQ(page->statusIcon()->imageName(), QStringLiteral("common_icon_fault"));
    EXPECT_TRUE(page->statusIcon()->hasImage());
    EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("烤箱故障"));
    EXPECT_EQ(page->messageLabel()->text(), kErrorDetailTestProbeAdvice);
    EXPECT_EQ(page->deviceSnLabel()->text(), QStringLiteral("序列号 KV0042A7"));
    EXPECT_EQ(page->submsgLabel()->text(), QStringLiteral("故障代码 E9"));
    EXPECT_EQ(page->phone1()->text(),
              QStringLiteral("售后电话  ") + KOErrorDetailViewController::hotlineDisplay());
    EXPECT_TRUE(page->phone2()->text().isEmpty());
    EXPECT_TRUE(page->prefersNavigationBarHidden());
}

// Does not use open(), which sets a code and a title. With neither domain nor code given, the page
// falls back to E0 and the circuit advice.
TEST_F(ErrorDetailTest, WithoutDomainTheTitleIsEmptyAndAnOwnPictureIsUsed) {
    KTViewController* made = KOPageFactory::create(QStringLiteral("KOErrorDetailViewController"));
    auto* page = qobject_cast<KOErrorDetailViewController*>(made);
    ASSERT_TRUE(page);
    page->setImageName(QStringLiteral("common_img_device_unconnected"));
    page->setShadowSource(shadow.signal());
    nav->pushViewController(page, false);
    settle();
    EXPECT_TRUE(page->titleLabel()->text().isEmpty());
    EXPECT_EQ(page->statusIcon()->imageName(), QStringLiteral("common_img_device_unconnected"));
    EXPECT_EQ(page->submsgLabel()->text(), QStringLiteral("故障代码 E0"));
    EXPECT_EQ(page->messageLabel()->text(), kErrorDetailTestCircuitAdvice);
}

TEST_F(ErrorDetailTest, LaysOutItsPartsAt375Points) {
    KOErrorDetailViewController* page = open(196);
    // The header is the 44 of the status bar plus a 55 high row, 99 in all. The back button fills
    // the row and starts below the status bar.
    EXPECT_EQ(page->headerView()->geometry(), QRect(0, 0, 375, 44 + 55));
    EXPECT_EQ(page->backButton()->geometry(), QRect(0, 44, 80, 55));
    // Centred means twice the left edge plus the width equals 375. One point is allowed for
    // rounding: a title 100 wide lands at 137, and 274 + 100 = 374.
    EXPECT_LE(std::abs(2 * page->headerTitleLabel()->x() + page->headerTitleLabel()->width() - 375), 1);
    // On the back arrow's line, not centred over the status bar too: its middle level with the
    // arrow's (the arrow is centred in its button).
    const QRect title = page->headerTitleLabel()->geometry();
    const QRect back = page->backButton()->geometry();
    // Each sum is twice a middle, so a difference of 2 is one point. The button gives 44 + 98 =
    // 142; a title 20 high centred on that row would span 61 to 80 and give 141.
    EXPECT_LE(std::abs((title.top() + title.bottom()) - (back.top() + back.bottom())), 2)
        << "title " << title.top() << "+" << title.height() << ", back " << back.top() << "+"
        << back.height();
    // The picture is centred, (375 - 165) / 2 = 105, and starts 50 below the header, at 149.
    EXPECT_EQ(page->statusIcon()->geometry(), QRect(105, 44 + 55 + 50, 165, 165));
    EXPECT_EQ(page->titleLabel()->geometry().left(), 20);
    EXPECT_EQ(page->titleLabel()->geometry().width(), 335);
    EXPECT_EQ(page->titleLabel()->geometry().top(), 149 + 165 + 60);
    EXPECT_EQ(page->messageLabel()->geometry().width(), 375 - 40);
    // QRect::bottom() is top + height - 1, so the added 1 gives the first row below the label. The
    // gaps are measured from label to label because the heights depend on the text: 16, then 20,
    // then 4.
    EXPECT_EQ(page->messageLabel()->geometry().top(), page->titleLabel()->geometry().bottom() + 1 + 16);
    EXPECT_EQ(page->deviceSnLabel()->geometry().left(), 28);
    EXPECT_EQ(page->deviceSnLabel()->geometry().top(), page->messageLabel()->geometry().bottom() + 1 + 20);
    EXPECT_EQ(page->submsgLabel()->geometry().top(), page->deviceSnLabel()->geometry().bottom() + 1 + 4);
    // The hotline sits on an empty line 26 above the bottom safe area.
    EXPECT_EQ(page->phone2()->geometry().bottom() + 1, 812 - 34 - 26);
    EXPECT_EQ(page->phone2()->height(), 20);
    EXPECT_EQ(page->phone1()->geometry().bottom() + 1, page->phone2()->geometry().top());
    EXPECT_EQ(page->phone1()->height(), 20);
    EXPECT_LE(std::abs(2 * page->phone1()->x() + page->phone1()->width() - 375), 1);
}

TEST_F(ErrorDetailTest, LaterShadowsDecideWhetherThePageStays) {
    // A fault keeps the page for status 0 and status 1, even when its code differs from the one on
    // show. Status 2 closes it despite a fault, and so does a report whose error is 0 or absent.
    const struct {
        const char* name;
        KRVShadowSnapshot report;
        bool stays;
    } cases[] = {
        {"offline oven still reporting its fault", errorDetailReport(0, 199), true},
        {"another fault code", errorDetailReport(1, 200), true},
        {"offline oven without a fault", errorDetailReport(0, 0), false},
        {"unavailable oven with a fault", errorDetailReport(2, 199), false},
        {"the fault cleared", errorDetailReport(1, 0), false},
        {"an empty report", KRVShadowSnapshot(QJsonObject()), false},
    };
    for (const auto& c : cases) {
        // Each case needs a standing fault again, since the previous one may have left a report
        // that would close the new page as it opens.
        shadow.set(errorDetailReport(1, 193));
        KOErrorDetailViewController* page = open(193);
        ASSERT_TRUE(isOpen(page)) << c.name;
        shadow.set(c.report);
        settle();
        EXPECT_EQ(isOpen(page), c.stays) << c.name;
        if (c.stays) {
            // What it shows was fixed when it opened.
            EXPECT_EQ(page->submsgLabel()->text(), QStringLiteral("故障代码 E1")) << c.name;
            // The report with fault 200 would call for the probe advice if the page followed it;
            // the circuit advice of 193 must remain.
            EXPECT_EQ(page->messageLabel()->text(), kErrorDetailTestCircuitAdvice) << c.name;
            // A page that stayed is closed by hand, so that each case ends, and the next begins,
            // with the opener alone.
            page->clickLeftBtn();
            settle();
        }
        EXPECT_EQ(nav->viewControllers(), QList<KTViewController*>{opener}) << c.name;
    }
}

TEST_F(ErrorDetailTest, NoShadowOrNoFaultWhenItOpensClosesItAtOnce) {
    // A default snapshot stands for no report having arrived, unlike the empty JSON report tried
    // in the previous test. Both close the page.
    shadow.set(KRVShadowSnapshot());
    KOErrorDetailViewController* page = open(196);
    EXPECT_FALSE(isOpen(page));
    shadow.set(errorDetailReport(1, 0));
    page = open(196);
    EXPECT_FALSE(isOpen(page));
    EXPECT_EQ(nav->viewControllers(), QList<KTViewController*>{opener});
}

TEST_F(ErrorDetailTest, LosingEveryNetworkClosesItAndSwitchingNetworksDoesNot) {
    KOErrorDetailViewController* page = open(196);
    // The standing fault in the report does not change in this test, so the network is the one
    // thing that can close the page. Moving between mobile data and WiFi must not.
    networkChanges(KTReachability::StatusViaWWAN);
    networkChanges(KTReachability::StatusViaWiFi);
    settle();
    EXPECT_TRUE(isOpen(page));
    networkChanges(KTReachability::StatusNotReachable);
    settle();
    EXPECT_FALSE(isOpen(page));

    page = open(196);
    // An unknown status counts as no network, the same as not reachable.
    networkChanges(KTReachability::StatusUnknown);
    settle();
    EXPECT_FALSE(isOpen(page));
}

TEST_F(ErrorDetailTest, TwoReasonsToCloseTogetherPopOnlyThePage) {
    // A page opened above the opener first, so a second pop would show.
    auto* middle = new KTViewController;
    // The stack becomes opener, middle, page. One pop leaves opener and middle; a second would
    // take middle too, whereas with the opener alone at the root an extra pop could pass
    // unnoticed.
    nav->pushViewController(middle, false);
    settle();
    KOErrorDetailViewController* page = open(196);
    ASSERT_EQ(nav->viewControllers().size(), 3);

    // The fault clears and the network goes in the same turn, and another report arrives while
    // the page slides away.
    shadow.set(errorDetailReport(1, 0));
    networkChanges(KTReachability::StatusNotReachable);
    // A tenth of a second leaves the closing slide still running, so the next report reaches a
    // page that is already on its way out.
    clock->advance(100);
    shadow.set(errorDetailReport(2, 0));
    settle();
    EXPECT_FALSE(isOpen(page));
    EXPECT_EQ(nav->viewControllers(), (QList<KTViewController*>{opener, middle}));

    // The back button, then a report during the slide: still one pop.
    page = open(196);
    page->clickLeftBtn();
    shadow.set(errorDetailReport(1, 0));
    networkChanges(KTReachability::StatusUnknown);
    settle();
    EXPECT_EQ(nav->viewControllers(), (QList<KTViewController*>{opener, middle}));
}

TEST_F(ErrorDetailTest, TheTabBarComesBackAfterThePageClosesItself) {
    KOErrorDetailViewController* page = open(196);
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
    EXPECT_TRUE(tabs->isTabBarHidden());
    shadow.set(errorDetailReport(1, 0));
    settle();
    ASSERT_FALSE(isOpen(page));
    EXPECT_FALSE(tabs->isTabBarHidden());
    // The frame is checked besides the hidden flag, because a bar can count as shown and still sit
    // away from its place.
    EXPECT_EQ(tabs->tabBar()->geometry(), tabs->tabBarShownFrame());

    // And after the back button.
    shadow.set(errorDetailReport(1, 196));
    page = open(196);
    EXPECT_TRUE(tabs->isTabBarHidden());
    QTest::mouseClick(page->backButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(isOpen(page));
    EXPECT_FALSE(tabs->isTabBarHidden());
}

// The number is the server environment's: a deployment's entry may give its own; one without
// gets the production entry's.
TEST_F(ErrorDetailTest, TheHotlineIsTheServerEnvironmentsNumber) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("env.json"));
    const QString server = QStringLiteral("https://hotline.invalid/app");
    struct Case {
        const char* name;
        QString own; // the entry's number
        QString shown;
    };
    const Case cases[] = {
        {"the entry's own number", QStringLiteral("400 820 5678"), QStringLiteral("400 820 5678")},
        {"none in the entry", QString(), QStringLiteral("400 000 1234")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject entry{{"name", "hotline"}, {"value", server}, {"type", "test"}};
        // Without a number of its own the entry omits the field altogether, which is the case that
        // must yield the production number.
        if (!c.own.isEmpty())
            entry.insert(QStringLiteral("serviceHotline"), c.own);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(QJsonDocument(entry).toJson());
        out.close();
        // The variable names the file with the entry, and the stored setting picks that entry by
        // its value, the server address. Both are set before the page opens, as the page takes its
        // number from the environment they select.
        qputenv("KORVEL_ENV_FILE", file.toUtf8());
        KTUserDefaults::standard().setObject(KOServerEnvironment::CurrentEnvKey, server);

        auto catcher = std::make_shared<TestUrlOpener>();
        KTUrlOpener::install(catcher);
        KOErrorDetailViewController* page = open(196);
        ASSERT_TRUE(isOpen(page));
        EXPECT_EQ(page->phone1()->text(), QStringLiteral("售后电话  ") + c.shown);
        QTest::mouseClick(page->phone1(), Qt::LeftButton);
        KTUrlOpener::install(nullptr);
        QString digits = c.shown;
        // The label keeps the spaces and the call address drops them: 400 820 5678 is dialled as
        // telprompt:4008205678.
        digits.remove(QLatin1Char(' '));
        EXPECT_EQ(catcher->opened, QList<QUrl>{QUrl(QStringLiteral("telprompt:") + digits)});
        // Takes the page away without a slide, so the next case opens a new one against the
        // rewritten file.
        nav->popToRootViewController(false);
        settle();
    }
    // The variable and the stored setting belong to the whole process and would otherwise point
    // later tests at a file that goes with the temporary folder.
    qunsetenv("KORVEL_ENV_FILE");
    KTUserDefaults::standard().removeObject(KOServerEnvironment::CurrentEnvKey);
}

TEST_F(ErrorDetailTest, TappingTheHotlineAsksToCallItAndTheEmptyLineDoesNothing) {
    auto catcher = std::make_shared<TestUrlOpener>();
    KTUrlOpener::install(catcher);
    KOErrorDetailViewController* page = open(196);
    // The empty line is clicked first, while nothing has been recorded, so an address in the list
    // could have come from nowhere else.
    QTest::mouseClick(page->phone2(), Qt::LeftButton);
    EXPECT_TRUE(catcher->opened.isEmpty());
    QTest::mouseClick(page->phone1(), Qt::LeftButton);
    // The fake is taken out before the ASSERT below, which leaves the test on failure and would
    // otherwise keep it installed for later tests.
    KTUrlOpener::install(nullptr);
    ASSERT_EQ(catcher->opened.size(), 1);
    QString digits = KOErrorDetailViewController::hotlineDisplay();
    digits.remove(QLatin1Char(' '));
    EXPECT_EQ(catcher->opened.first(), QUrl(QStringLiteral("telprompt:") + digits));
    // The loop over the digits passes on an empty string, so emptiness needs its own check.
    EXPECT_FALSE(digits.isEmpty());
    for (const QChar ch : digits)
        EXPECT_TRUE(ch.isDigit());
}

// Where nothing places calls (this desktop), the tap still answers: a tip with the number, in the
// user's language, drawn whole over the page, which stays as it was.
TEST_F(ErrorDetailTest, WhereNothingPlacesCallsTheTapShowsTheNumberToCall) {
    auto system = std::make_shared<TestUrlOpener>();
    // The opener still records the address but reports that it could not open it, which is what
    // makes the page fall back to the tip.
    system->takes = false;
    KTUrlOpener::install(system);
    // The number's groups are held together: it is never broken across lines.
    const QString number = KOErrorDetailViewController::hotlineDisplay().replace(' ', QChar(0x00A0));
    const struct {
        const char* language;
        QString text;
    } cases[] = {
        {"zh_CN", QStringLiteral("此设备无法拨打电话，请拨打售后电话 ") + number},
        {"zh_TW", QStringLiteral("此裝置無法撥打電話，請撥打售後電話 ") + number},
        {"en_US", QStringLiteral("This device can't place calls. Call after-sales on ") + number},
        {"es_US",
         QStringLiteral("Este dispositivo no puede hacer llamadas. Llame al servicio posventa: ") + number},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // Set before the page is opened, so both the page and its tip are made in the language of
        // the case.
        KTLocalization::setLanguage(QString::fromLatin1(c.language));
        KOErrorDetailViewController* page = open(196);
        // One opener serves all the languages, so its list is emptied to make the count of 1 below
        // refer to this tap.
        system->opened.clear();
        // The press lands on the hotline line, as the user's finger does.
        const QPoint at = page->phone1()->mapTo(window, page->phone1()->rect().center());
        QWidget* hit = window->childAt(at);
        ASSERT_EQ(hit, page->phone1());
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(window, at));
        ASSERT_EQ(system->opened.size(), 1) << "the system is asked first";
        EXPECT_EQ(system->opened.first().scheme(), QStringLiteral("telprompt"));
        // A QPointer turns null if the label is deleted. The tip may vanish that way or just be
        // hidden, and the last check in the loop accepts either.
        QPointer<QLabel> tip;
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->text() == c.text && label->isVisible())
                tip = label;
        ASSERT_NE(tip, nullptr) << "no tip with the number";
        // Drawn whole: every line of the text fits the label, and the label fits the window.
        const QRect onWindow(tip->mapTo(window, QPoint(0, 0)), tip->size());
        EXPECT_TRUE(window->rect().contains(onWindow));
        const QFontMetrics metrics(tip->font());
        // Measures the wrapped text at the label's real inner width with 10000 of height to spare,
        // so the result is what the text needs and not what the label happens to give it.
        const QRect needed = metrics.boundingRect(QRect(0, 0, tip->contentsRect().width(), 10000),
                                                  int(tip->alignment()) | Qt::TextWordWrap, c.text);
        EXPECT_LE(needed.width(), tip->contentsRect().width());
        EXPECT_LE(needed.height(), tip->contentsRect().height());
        EXPECT_TRUE(isOpen(page));
        // Long enough to note the number, then the tip goes by itself.
        clock->advance(2500);
        QCoreApplication::processEvents();
        EXPECT_TRUE(tip && tip->isVisible());
        clock->advance(2500);
        QCoreApplication::processEvents();
        EXPECT_TRUE(!tip || !tip->isVisible());
        nav->popToRootViewController(false);
        settle();
    }
    KTUrlOpener::install(nullptr);
    KTLocalization::setLanguage(QStringLiteral("zh_CN"));
}

// The desktop's own opener refuses a call address instead of handing it to a launcher that
// takes anything and then calls nobody.
TEST(ErrorDetailSystem, TheDesktopPlacesNoCallsAndSaysSo) {
    // Removing the installed opener brings the system's own back, so these checks run against the
    // real one. A false from openURL() is the answer on which the page shows its tip, so both call
    // schemes must give it.
    KTUrlOpener::install(nullptr);
    EXPECT_FALSE(KTUrlOpener::systemPlacesCalls());
    EXPECT_FALSE(KTUrlOpener::shared()->openURL(QUrl(QStringLiteral("telprompt:4008205678"))));
    EXPECT_FALSE(KTUrlOpener::shared()->openURL(QUrl(QStringLiteral("tel:4008205678"))));
}

} // namespace

#include <KTKeyboard.h>
#include <TestKeyboardWalk.h>

// By keys: the after-sales line, which a tap answers, is a stop of the Tab order after the back
// arrow, with the ring round its text; Return and Space on it ask to call as the tap does. The
// empty line under it is no stop.
TEST_F(ErrorDetailTest, TheAfterSalesLineIsATabStopThatReturnAndSpacePress) {
    auto catcher = std::make_shared<TestUrlOpener>();
    KTUrlOpener::install(catcher);
    // QApplication::focusWidget() reports the focus of the active window, so without this the
    // checks after the Tab key could see no widget at all.
    QApplication::setActiveWindow(window);
    KOErrorDetailViewController* page = open(196);
    KTKeyboard* keyboard = KTKeyboard::of(window);
    ASSERT_TRUE(keyboard);
    const QList<QWidget*> chain = keyboard->focusChain();
    EXPECT_TRUE(chain.contains(page->phone1())) << "the after-sales line is no stop";
    EXPECT_FALSE(chain.contains(page->phone2()));
    // From the back arrow, the next stop is the line.
    page->backControl()->setFocus(Qt::OtherFocusReason);
    KTTestSupport::pressKey(window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(page->phone1()))
        << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
    EXPECT_TRUE(KTTestSupport::ringMarks(keyboard->focusRing(), page->phone1()));
    // Looks for text beneath the ring's frame; null means the ring goes round the letters without
    // covering them.
    const QWidget* under =
        KTTestSupport::textUnderRing(page->phone1(), window, keyboard->focusRing()->geometry());
    EXPECT_EQ(under, nullptr) << "the ring lies over the letters of "
                              << KTTestSupport::describe(under).toStdString();
    // Each key should ask for one call, which gives the two addresses expected below. Focus is not
    // set again in between, so the line must also keep it after Return.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        KTTestSupport::pressKey(window, key);
        settle();
    }
    KTUrlOpener::install(nullptr);
    EXPECT_EQ(catcher->opened.size(), 2) << "a key on the line asked no call";
    EXPECT_TRUE(isOpen(page));
}
