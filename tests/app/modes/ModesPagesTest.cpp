// The modes tab and the mode detail page driven offscreen, with the device gateway connected to
// a real broker and a peer playing the oven: what the oven receives on a start, and how the
// pages follow what it reports.
#include "../devicelink/GatewayFixture.h"

#include "cooking/KOCookingView.h"
#include "modes/KOQuilOvenFunController.h"
#include "modes/KOQuilOvenFunMenuCell.h"
#include "modes/KOQuilOvenFunViewModel.h"
#include "modes/KOQuilOvenMenuController.h"
#include "modes/KOQuilVideoPullRequest.h"
#include "oven/KOControlViewController.h"
#include "oven/KOWaitingView.h"
#include "session/KOLoginUtil.h"
#include "session/KOOvenDeviceModel.h"
#include "session/KOTabIndex.h"
#include "session/KOUserInfo.h"
#include "settingsheets/KOModeSetPickerView.h"
#include "settingsheets/KOPopupSettingView.h"
#include "settingsheets/KOQuilOvenModeSetCell.h"
#include "shell/ComponentLaunch.h"
#include "widgets/KOButton.h"
#include "widgets/KONavigationController.h"
#include "widgets/KONoteAlert.h"
#include "widgets/KOPageFactory.h"
#include "widgets/KOProgressHUD.h"
#include "widgets/KOStatusAlert.h"
#include "widgets/KOStatusHud.h"
#include "widgets/KOView.h"
#include "widgets/KOWindowCate.h"
#include "widgets/KOZoomTransitionAnimator.h"
#include "widgets/KPAlertView.h"
#include <TestBackKeys.h>
#include <TestKeyboardWalk.h>
#include <TestOvenRecordStates.h>
#include <TestTextCheck.h>

#include <KTBlurView.h>
#include <KTBoxView.h>
#include <KTButton.h>
#include <KTFont.h>
#include <KTGestureRecognizer.h>
#include <KTKeyboard.h>
#include <KTLabel.h>
#include <KTLocalization.h>
#include <KTPhoneProfile.h>
#include <KTSnapshotView.h>
#include <KTTabBarController.h>
#include <KTUserDefaults.h>
#include <KTView.h>
#include <KTWindow.h>

#include <KTPropertyList.h>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QScopeGuard>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>

#include <algorithm>

namespace {

QJsonObject onlineReport(QJsonObject device = {}) {
    QJsonObject d{{"ovenStatus", 0}, {"door", 0}, {"remoteControl", 0}, {"tempUnit", 0}, {"error", 0}};
    for (auto it = device.begin(); it != device.end(); ++it)
        d.insert(it.key(), it.value());
    return QJsonObject{{"device_status", 1}, {"device", d}, {"control", QJsonObject{}}, {"action", 0}};
}

QJsonObject controlOf(const QJsonObject& doc) {
    return doc.value("state").toObject().value("desired").toObject().value("control").toObject();
}

bool isOrIsIn(QWidget* widget, const QWidget* container) {
    return widget && (widget == container || container->isAncestorOf(widget));
}

// Whether a stands above b among the children of their common parent.
bool stackedAbove(const QWidget* a, const QWidget* b) {
    const QObjectList& siblings = a->parentWidget()->children();
    return a->parentWidget() == b->parentWidget() && siblings.indexOf(a) > siblings.indexOf(b);
}

// A finger on the window: the press goes to the deepest widget under the point and the release
// to the same widget, as the windowing system delivers them.
void tapWindow(QWidget* window, QPoint pos) {
    QWidget* receiver = window->childAt(pos);
    if (!receiver)
        receiver = window;
    const QPointF local = receiver->mapFrom(window, QPointF(pos));
    for (const auto& [type, buttons] :
         {std::pair{QEvent::MouseButtonPress, Qt::MouseButtons(Qt::LeftButton)},
          std::pair{QEvent::MouseButtonRelease, Qt::MouseButtons(Qt::NoButton)}}) {
        QMouseEvent e(type, local, receiver->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(receiver, &e);
    }
}

class ModesPagesTest : public GatewayFixture {
protected:
    void SetUp() override {
        GatewayFixture::SetUp();
        // The key window: the home of the alerts, cards and toasts the start flow shows.
        window = std::make_unique<KTWindow>();
        window->resize(375, 812);
        window->makeKeyAndVisible();
        KOWindowCate::setMainWindow(window.get());
        ComponentLaunch::shareLaunch()->setNetworkStatus(NetworkStatusWiFi);
        KOQuilOvenFunViewModel::updateHadShowNotePreheatWhileProbeInsert(true);
        // The app's version check has finished: received shadows are let in.
        KTNotificationCenter::defaultCenter().post(KOLoginUtil::CheckVersionFinishNotification);
        ASSERT_TRUE(connectAndSync());
        oven->clear();
    }
    void TearDown() override {
        KOStatusAlert::dismissStatusAlert();
        KPAlertView::dissmiss();
        KONoteAlert::dismissNoteAlert();
        KOWindowCate::setMainWindow(nullptr);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        GatewayFixture::TearDown();
    }
    // The titles of the status cards on the key window.
    QStringList statusAlertTitles() const {
        QStringList titles;
        for (KOStatusAlert* alert : window->overlaysOfType<KOStatusAlert>())
            if (!alert->isHidden())
                titles << alert->titleLabel()->text();
        return titles;
    }
    QStringList statusAlertMessages() const {
        QStringList messages;
        for (KOStatusAlert* alert : window->overlaysOfType<KOStatusAlert>())
            if (!alert->isHidden())
                messages << alert->messageLabel()->text();
        return messages;
    }
    QStringList toastTexts() const {
        QStringList texts;
        for (KOProgressHUD* hud : window->findChildren<KOProgressHUD*>())
            if (hud->isVisible())
                texts << hud->label()->text();
        return texts;
    }
    KONoteAlert* noteAlert() const {
        const auto notes = window->overlaysOfType<KONoteAlert>();
        return notes.isEmpty() ? nullptr : notes.last();
    }
    void clearCards() {
        KOStatusAlert::dismissStatusAlert();
        KPAlertView::dissmiss();
        clock->advance(3000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    std::unique_ptr<KTWindow> window;
    // Reports a shadow and waits until the gateway holds it.
    void reportAndWait(const QJsonObject& reported) {
        report(reported, ++version);
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return heldVersion() == version; }));
    }
    QList<QJsonObject> starts() const { return queries(ActionTypeStart); }

    KOQuilOvenFunController* openMode(KOQuilOvenFunViewModel* catalogue, const QString& modeId) {
        EXPECT_TRUE(catalogue->setSelectedModeByModeId(modeId));
        auto* page = new KOQuilOvenFunController;
        page->setViewModel(catalogue);
        page->view()->resize(375, 812);
        return page;
    }
    // The mode page of modeId in front on a navigation stack that is the window's root, its opening
    // over; the window lets go of the stack as this ends, before the stack and the page go.
    struct ModeInFront {
        ModeInFront(ModesPagesTest& test, KOQuilOvenFunViewModel* catalogue, const QString& modeId)
            : window(test.window.get()) {
            window->setRootViewController(nav.get());
            page = test.openMode(catalogue, modeId);
            nav->pushViewController(page, false);
            test.clock->advance(1000);
            QCoreApplication::processEvents();
        }
        ~ModeInFront() { window->setRootViewController(nullptr); }
        ModeInFront(const ModeInFront&) = delete;
        ModeInFront& operator=(const ModeInFront&) = delete;
        KTWindow* window;
        std::unique_ptr<KONavigationController> nav =
            std::make_unique<KONavigationController>(new KTViewController);
        QPointer<KOQuilOvenFunController> page;
    };
    qint64 version = 100;
};

TEST_F(ModesPagesTest, StartSendsTheModesCommandAndHandsOverWhenTheOvenWorks) {
    reportAndWait(onlineReport());
    KOQuilOvenFunViewModel catalogue;
    std::unique_ptr<KOQuilOvenFunController> page(openMode(&catalogue, QStringLiteral("8")));
    auto bake = catalogue.curSelectedViewModel();
    bake->getModeSetViewModelByType(ModeSetTypeTemperature)->updateCurrentValue(QStringLiteral("180"));
    EXPECT_EQ(page->customNaviTitleLab()->text(), QStringLiteral("烘焙"));

    page->commitBtn()->click();
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return !starts().isEmpty(); }));
    const QJsonObject desired = starts().first().value("state").toObject().value("desired").toObject();
    QJsonObject control = desired.value("control").toObject();
    EXPECT_EQ(control.take("userMemberId").toString(), QStringLiteral("U7"));
    EXPECT_EQ(control.take("userMemberNickname").toString(), QStringLiteral("Chef"));
    EXPECT_EQ(control, *bake->getStartConfigOvenControlDict(false));
    EXPECT_EQ(control.value("upPipeTemp").toInt(), 180);
    EXPECT_EQ(control.value("preheatEnable").toInt(), 1);
    EXPECT_TRUE(page->isWaitControlSuccess());

    // The oven reports the programme running: the button takes the working look.
    auto running = onlineReport({{"ovenStatus", 1}, {"cookingStatus", 1}});
    running.insert("action", 4);
    running.insert("control", QJsonObject{{"recipeMenu", 8}});
    reportAndWait(running);
    EXPECT_FALSE(page->isWaitControlSuccess());
    EXPECT_FALSE(page->commitBtnMask()->isHidden());
    EXPECT_EQ(page->commitBtn()->text(), QStringLiteral("预热中"));
}

// While the oven works the start button says what it does ("烹饪中", under a pale veil), and a press
// on it still answers: it tells the person the oven is working and sends nothing. So it stays a Tab
// stop; started by Return, it keeps the focus and its ring as it turns into that state.
TEST_F(ModesPagesTest, WhileTheOvenWorksTheStartButtonStaysAStopThatSaysTheOvenIsWorking) {
    reportAndWait(onlineReport());
    KOQuilOvenFunViewModel catalogue;
    const ModeInFront shown(*this, &catalogue, QStringLiteral("8"));
    const QPointer<KOQuilOvenFunController>& page = shown.page;
    QApplication::setActiveWindow(window.get());
    QWidget* commit = page->commitBtn();
    QWidget* ring = KTKeyboard::of(window.get())->focusRing();
    const auto focusName = [] { return KTTestSupport::describe(QApplication::focusWidget()).toStdString(); };
    for (int i = 0; i < 30 && QApplication::focusWidget() != commit; ++i)
        KTTestSupport::pressKey(window.get(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), commit);
    KTTestSupport::pressKey(window.get(), Qt::Key_Return);
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return !starts().isEmpty(); }));

    auto cooking = onlineReport({{"ovenStatus", 1}, {"cookingStatus", 3}});
    cooking.insert("action", 4);
    cooking.insert("control", QJsonObject{{"recipeMenu", 8}});
    reportAndWait(cooking);
    clock->advance(1000);
    QCoreApplication::processEvents();
    ASSERT_EQ(page->commitBtn()->text(), QStringLiteral("烹饪中"));
    EXPECT_FALSE(page->commitBtnMask()->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), commit) << focusName();
    EXPECT_TRUE(commit->isVisible());
    EXPECT_TRUE(ring->isVisible() && KTTestSupport::ringMarks(ring, commit));

    const KTTestSupport::TabWalk walk = KTTestSupport::walkTabCycle(window.get());
    EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(std::any_of(walk.visited.begin(), walk.visited.end(),
                            [commit](const QPointer<QWidget>& w) { return w.data() == commit; }));
    for (int i = 0; i < 30 && QApplication::focusWidget() != commit; ++i)
        KTTestSupport::pressKey(window.get(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), commit);
    KTTestSupport::pressKey(window.get(), Qt::Key_Return);
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("烤箱工作中")});
    EXPECT_EQ(starts().size(), 1);
    // The tip takes no key: the button keeps the focus and its ring while it shows, and after.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), commit) << focusName();
    EXPECT_TRUE(ring->isVisible() && KTTestSupport::ringMarks(ring, commit));
    clock->advance(3000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(toastTexts().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), commit) << focusName();
    EXPECT_TRUE(ring->isVisible() && KTTestSupport::ringMarks(ring, commit));
}

// The tip "烤箱工作中" that a start on a working oven shows only tells: the first Escape, Alt+Left,
// mouse back button or click on the back arrow goes back from the mode page, as without it.
TEST_F(ModesPagesTest, TheWorkingTipTakesNoKeyAndTheFirstBackGoesBack) {
    auto working = onlineReport({{"ovenStatus", 1}, {"cookingStatus", 3}});
    working.insert("action", 4);
    working.insert("control", QJsonObject{{"recipeMenu", 8}});
    reportAndWait(working);
    KOQuilOvenFunViewModel catalogue;
    enum Way { Escape, AltLeft, MouseBack, ArrowClick };
    const struct {
        const char* name;
        Way way;
    } cases[] = {{"Escape", Escape},
                 {"Alt+Left", AltLeft},
                 {"mouse back button", MouseBack},
                 {"a click on the back arrow", ArrowClick}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ModeInFront shown(*this, &catalogue, QStringLiteral("8"));
        QApplication::setActiveWindow(window.get());
        KOButton* start = shown.page->commitBtn();
        const QPoint spot = start->mapTo(window.get(), start->rect().center());
        ASSERT_TRUE(isOrIsIn(window->childAt(spot), start));
        tapWindow(window.get(), spot);
        ASSERT_EQ(toastTexts(), QStringList{QStringLiteral("烤箱工作中")});
        QLabel* back = shown.page->backItem();
        const QPoint arrow = back->mapTo(window.get(), back->rect().center());
        // Under the finger, the back arrow, not the tip.
        EXPECT_TRUE(isOrIsIn(window->childAt(arrow), back));
        switch (c.way) {
        case Escape:
            KTTestSupport::pressBackKey(window.get(), KTTestSupport::BackEscape, arrow);
            break;
        case AltLeft:
            KTTestSupport::pressBackKey(window.get(), KTTestSupport::BackAltLeft, arrow);
            break;
        case MouseBack:
            KTTestSupport::pressBackKey(window.get(), KTTestSupport::BackMouseButton, arrow);
            break;
        case ArrowClick:
            tapWindow(window.get(), arrow);
            break;
        }
        clock->advance(1000);
        QCoreApplication::processEvents();
        EXPECT_NE(shown.nav->topViewController(), shown.page.data()) << "the first press went back";
        EXPECT_EQ(starts().size(), 0);
        clock->advance(3000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

TEST_F(ModesPagesTest, ChecksStopTheStartBeforeAnythingIsSent) {
    KOQuilOvenFunViewModel catalogue;
    std::unique_ptr<KOQuilOvenFunController> page(openMode(&catalogue, QStringLiteral("9")));
    struct Case {
        const char* name;
        QJsonObject device;
        QString alertTitle;
        QString alertMessage;
        QString toast;
    } cases[] = {
        {"door open", {{"door", 1}}, QStringLiteral("箱门未关闭，请先关闭箱门"), QString(), QString()},
        {"remote control off",
         {{"remoteControl", 1}},
         QStringLiteral("烤箱已禁止远程控制"),
         QStringLiteral("您无法对烤箱进行任何远程操作。可在烤箱的\"设置-远程控制\"中修改。"),
         QString()},
        {"probe overheated",
         {{"ovenStatus", 6}},
         QStringLiteral("食物探针过热"),
         QStringLiteral("为避免探针损坏，请佩戴手套拔出探针，待探针充分冷却后再进行烹饪。"),
         QString()},
        {"oven overheated",
         {{"ovenStatus", 7}},
         QStringLiteral("烤箱过热"),
         QStringLiteral("请勿遮挡烤箱四周通风孔，在烤箱冷却的过程中请不要拔掉插头。"),
         QString()},
        {"already working", {{"ovenStatus", 1}}, QString(), QString(), QStringLiteral("烤箱工作中")},
    };
    for (const auto& c : cases) {
        reportAndWait(onlineReport(c.device));
        page->commitBtnClick();
        if (c.alertTitle.isEmpty()) {
            EXPECT_TRUE(statusAlertTitles().isEmpty()) << c.name;
        } else {
            EXPECT_EQ(statusAlertTitles(), QStringList{c.alertTitle}) << c.name;
            EXPECT_EQ(statusAlertMessages(), QStringList{c.alertMessage}) << c.name;
        }
        if (c.toast.isEmpty())
            EXPECT_FALSE(toastTexts().contains(QStringLiteral("烤箱工作中"))) << c.name;
        else
            EXPECT_EQ(toastTexts(), QStringList{c.toast}) << c.name;
        if (!c.toast.isEmpty()) {
            // The working tip is the larger dark tip.
            KOProgressHUD* hud = KOProgressHUD::HUDForView(window.get());
            ASSERT_TRUE(hud) << c.name;
            EXPECT_EQ(hud->bezelColor(), QColor(0, 0, 0, 204));
            EXPECT_EQ(hud->label()->font().pointSizeF(), KTFont::regular(17).pointSizeF());
            EXPECT_EQ(hud->bezelView()->cornerRadius(), 8);
            EXPECT_EQ(hud->minSize(), QSizeF(150, 60));
        }
        EXPECT_FALSE(page->isWaitControlSuccess()) << c.name;
        clearCards();
    }
    // Probe on but not inserted, preheat off: the reminder, and nothing sent.
    reportAndWait(onlineReport({{"probeInsert", 0}}));
    auto extras = catalogue.curSelectedViewModel()->getModeSetViewModelByType(ModeSetTypeProbeTemp);
    extras->getMoreSetViewModelbyMoreSetType(MoreSetTypePreheat)->updateMoreSetIsEnable(false);
    extras->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe)->updateMoreSetIsEnable(true);
    page->commitBtnClick();
    ASSERT_TRUE(page->alertView());
    EXPECT_EQ(page->alertView()->titleLabel()->text(), QStringLiteral("请将食物探针插入烤箱内左侧接口"));
    EXPECT_EQ(page->alertViewTag(), 0);
    clock->advance(1000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(starts().isEmpty());
    EXPECT_FALSE(page->isWaitControlSuccess());

    // Inserted: the command carries the probe and no time; it is the only command the oven got.
    reportAndWait(onlineReport({{"probeInsert", 1}}));
    page->commitBtnClick();
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return !starts().isEmpty(); }));
    EXPECT_EQ(starts().size(), 1);
    const QJsonObject control = controlOf(starts().first());
    EXPECT_EQ(control.value("probeEnable").toInt(), 1);
    EXPECT_EQ(control.value("upPipeTime").toInt(), 0);
    EXPECT_EQ(control.value("probeTargetTemp").toInt(), 65);
}

// A self-clean that ends while the page is open: its report names no programme any more, and the
// start goes out and waits for the oven instead of sending the app to the oven tab on every tap.
TEST_F(ModesPagesTest, AModeStartsOnceASelfCleanHasEnded) {
    auto cleaning = onlineReport({{"ovenStatus", 1}, {"cookingStatus", 3}});
    cleaning.insert("control", QJsonObject{{"recipeMenu", 12}});
    reportAndWait(cleaning);
    KOQuilOvenFunViewModel catalogue;
    KOQuilOvenFunController* page = openMode(&catalogue, QStringLiteral("9"));
    auto* tabs = new KTTabBarController;
    tabs->setViewControllers(
        {new KONavigationController(new KTViewController), new KONavigationController(page),
         new KONavigationController(new KTViewController), new KONavigationController(new KTViewController)});
    tabs->setSelectedIndex(TabIndexModes);
    window->setRootViewController(tabs);
    int ovenSwitches = 0;
    QObject counter;
    QObject::connect(tabs, &KTTabBarController::selectedIndexChanged, &counter,
                     [&](int index) { ovenSwitches += index == TabIndexOven ? 1 : 0; });

    // Cleaning: the oven tab shows it, and the page refuses with its working tip.
    page->commitBtn()->click();
    EXPECT_EQ(ovenSwitches, 1);
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("烤箱工作中")});
    EXPECT_FALSE(page->isWaitControlSuccess());
    clearCards();
    tabs->setSelectedIndex(TabIndexModes);

    auto idle = onlineReport({{"cookingStatus", 0}});
    idle.insert("control", QJsonObject{{"recipeMenu", 0}});
    reportAndWait(idle);
    page->commitBtn()->click();
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return !starts().isEmpty(); }));
    EXPECT_EQ(starts().size(), 1);
    EXPECT_EQ(starts().first().value("version").toInteger(), version);
    EXPECT_EQ(ovenSwitches, 1);
    EXPECT_EQ(tabs->selectedIndex(), TabIndexModes);
    EXPECT_TRUE(page->isWaitControlSuccess());

    // The oven runs the mode: the page hands over as after any start.
    auto running = onlineReport({{"ovenStatus", 1}, {"cookingStatus", 1}});
    running.insert("action", 4);
    running.insert("control", QJsonObject{{"recipeMenu", 9}});
    reportAndWait(running);
    EXPECT_EQ(ovenSwitches, 2);
    EXPECT_FALSE(page->isWaitControlSuccess());
}

// An oven locked against the phone while it ran: the cooking card keeps its last working values,
// but the button looks as the report the start reads, and the alert a tap shows stays open.
TEST_F(ModesPagesTest, TheStartButtonLooksAsTheReportTheStartReads) {
    KOQuilOvenFunViewModel catalogue;
    std::unique_ptr<KOQuilOvenFunController> page(openMode(&catalogue, QStringLiteral("9")));
    auto running = onlineReport({{"ovenStatus", 1}, {"cookingStatus", 3}});
    running.insert("action", 4);
    running.insert("control", QJsonObject{{"recipeMenu", 9}});
    reportAndWait(running);
    EXPECT_FALSE(page->commitBtnMask()->isHidden());
    EXPECT_EQ(page->commitBtn()->text(), QStringLiteral("烹饪中"));

    auto locked = onlineReport({{"remoteControl", 1}});
    locked.insert("control", QJsonObject{{"recipeMenu", 0}});
    reportAndWait(locked);
    EXPECT_TRUE(page->commitBtnMask()->isHidden());

    page->commitBtn()->click();
    EXPECT_EQ(statusAlertTitles(), QStringList{QStringLiteral("烤箱已禁止远程控制")});
    EXPECT_TRUE(toastTexts().isEmpty());
    reportAndWait(locked);
    EXPECT_EQ(statusAlertTitles(), QStringList{QStringLiteral("烤箱已禁止远程控制")});
    EXPECT_TRUE(page->commitBtnMask()->isHidden());
    EXPECT_TRUE(starts().isEmpty());
}

// A cook runs to its end while the mode's page is open: while the oven works the button names
// what it does; once the oven is idle again the button is the mode's start once more, in words and
// in what a tap sends.
TEST_F(ModesPagesTest, OnceTheOvenIsIdleAgainTheButtonSaysStartAndStartsTheMode) {
    const struct {
        const char* name;
        QString modeId;
        QString startTitle;
    } cases[] = {
        {"roast", QStringLiteral("9"), QStringLiteral("开始烘烤")},
        {"reheat", QStringLiteral("3"), QStringLiteral("开始翻热")},
    };
    int sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reportAndWait(onlineReport());
        KOQuilOvenFunViewModel catalogue;
        KOQuilOvenFunController* page = openMode(&catalogue, c.modeId);
        window->setRootViewController(page);
        clock->advance(1000);
        QCoreApplication::processEvents();
        KOButton* start = page->commitBtn();
        EXPECT_EQ(start->text(), c.startTitle);

        // The oven runs the mode to its end and holds it there: the button says so.
        auto complete = onlineReport({{"ovenStatus", 1}, {"cookingStatus", 5}});
        complete.insert("action", 4);
        complete.insert("control", QJsonObject{{"recipeMenu", c.modeId.toInt()}});
        reportAndWait(complete);
        EXPECT_EQ(start->text(), QStringLiteral("烹饪完成"));
        EXPECT_FALSE(page->commitBtnMask()->isHidden());

        // The cook is over and the oven idles.
        auto idle = onlineReport({{"cookingStatus", 0}});
        idle.insert("action", 6);
        idle.insert("control", QJsonObject{{"recipeMenu", 0}});
        reportAndWait(idle);
        clock->advance(1000);
        QCoreApplication::processEvents();
        EXPECT_TRUE(page->commitBtnMask()->isHidden());
        const QPoint spot = start->mapTo(window.get(), start->rect().center());
        ASSERT_TRUE(isOrIsIn(window->childAt(spot), start));
        EXPECT_TRUE(start->isVisible());
        EXPECT_EQ(start->text(), c.startTitle) << "the button reads as what a tap does";

        tapWindow(window.get(), spot);
        ++sent;
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return starts().size() == sent; }));
        QJsonObject control = controlOf(starts().last());
        control.remove("userMemberId");
        control.remove("userMemberNickname");
        EXPECT_EQ(control, *catalogue.curSelectedViewModel()->getStartConfigOvenControlDict(false));
        EXPECT_EQ(control.value("recipeMenu").toInt(), c.modeId.toInt());
        // A later report of the same idle oven leaves the start as it is.
        reportAndWait(idle);
        EXPECT_EQ(start->text(), c.startTitle);
        window->setRootViewController(nullptr);
        clearCards();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ModesPagesTest, AStartWithTheLinkDownIsToldAndNotWaitedFor) {
    reportAndWait(onlineReport());
    KOQuilOvenFunViewModel catalogue;
    std::unique_ptr<KOQuilOvenFunController> page(openMode(&catalogue, QStringLiteral("9")));
    gateway->disConnectMQTTService();
    ASSERT_TRUE(KTTestSupport::waitUntil([] { return !KRVConnect::shared()->isDidConnect(); }));

    page->commitBtnClick();
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("网络连接失败")});
    EXPECT_FALSE(page->isWaitControlSuccess());
    EXPECT_TRUE(page->commitBtnMask()->isHidden());
    EXPECT_TRUE(starts().isEmpty());
}

TEST_F(ModesPagesTest, PreheatNoteCardStartsFromEitherButtonAndNotFromOutside) {
    reportAndWait(onlineReport());
    KOQuilOvenFunViewModel::updateHadShowNotePreheatWhileProbeInsert(false);
    KOQuilOvenFunViewModel catalogue;
    std::unique_ptr<KOQuilOvenFunController> page(openMode(&catalogue, QStringLiteral("8")));

    // A tap beside the card closes it and starts nothing.
    page->commitBtnClick();
    KONoteAlert* note = noteAlert();
    ASSERT_TRUE(note);
    EXPECT_EQ(note->msgLab()->text(), QStringLiteral("开启预热功能后请不要插入探针，\n否则会直接跳过预热"));
    QTest::mouseClick(note, Qt::LeftButton, {}, QPoint(4, 4));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(noteAlert());
    EXPECT_FALSE(page->isWaitControlSuccess());

    // "知道了" starts and stores nothing, so the card comes again.
    page->commitBtnClick();
    ASSERT_TRUE(noteAlert());
    noteAlert()->knowButton()->click();
    EXPECT_TRUE(page->isWaitControlSuccess());
    EXPECT_FALSE(KOQuilOvenFunViewModel::isHadShowNotePreheatWhileProbeInsert());
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return starts().size() == 1; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // "不再提醒" stores the flag and starts; later starts skip the card.
    page->commitBtnClick();
    ASSERT_TRUE(noteAlert());
    noteAlert()->noRemindButton()->click();
    EXPECT_TRUE(KOQuilOvenFunViewModel::isHadShowNotePreheatWhileProbeInsert());
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return starts().size() == 2; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    page->commitBtnClick();
    EXPECT_FALSE(noteAlert());
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return starts().size() == 3; }));
    // The tap beside the card sent nothing: the oven got exactly the three starts.
    EXPECT_EQ(starts().size(), 3);
}

// Both buttons of the preheat note go on with the start; a back key over it means "not this": it
// closes the note and nothing more. No start reaches the oven and the mode page stays, for each
// back key; Return still presses "知道了" and starts.
TEST_F(ModesPagesTest, TheBackKeysOverThePreheatNoteCloseItAndStartNothing) {
    reportAndWait(onlineReport());
    KOQuilOvenFunViewModel::updateHadShowNotePreheatWhileProbeInsert(false);
    KOQuilOvenFunViewModel catalogue;
    const ModeInFront shown(*this, &catalogue, QStringLiteral("8"));
    const QPointer<KOQuilOvenFunController>& page = shown.page;
    for (KTTestSupport::BackKey key : KTTestSupport::AllBackKeys) {
        SCOPED_TRACE(KTTestSupport::backKeyName(key));
        page->commitBtnClick();
        KONoteAlert* note = noteAlert();
        ASSERT_TRUE(note);
        clock->advance(1000);
        QCoreApplication::processEvents();
        const QPoint onCard = note->card()->geometry().center();
        KTTestSupport::pressBackKey(window.get(), key, onCard);
        clock->advance(1000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        EXPECT_FALSE(noteAlert());
        EXPECT_FALSE(page->isWaitControlSuccess());
        ASSERT_TRUE(page);
        EXPECT_EQ(shown.nav->topViewController(), page.data());
        QWidget* under = window->childAt(onCard);
        EXPECT_TRUE(under && page->view()->isAncestorOf(under)) << "the mode page is in front again";
    }
    page->commitBtnClick();
    ASSERT_TRUE(noteAlert());
    clock->advance(1000);
    QCoreApplication::processEvents();
    KTTestSupport::pressKey(window.get(), Qt::Key_Return);
    EXPECT_TRUE(page->isWaitControlSuccess());
    // The oven hears the one start of Return; one sent by a back key would have come before it.
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return !starts().isEmpty(); }));
    EXPECT_EQ(starts().size(), 1);
}

// A card that stands between the tap and the start (the preheat note, the too-hot warning) sends
// nothing prepared before it opened: confirmed after the oven changed, the start carries what the
// page shows then, in the oven's unit then, or is refused with the refusal's own words.
TEST_F(ModesPagesTest, ACardConfirmedAfterTheOvenChangedSendsWhatThePageShowsThen) {
    enum Card { PreheatNote, TooHotWarning };
    const struct {
        const char* name;
        Card card;
        QJsonObject change; // the oven's report while the card is open
        int sentTemp;       // the start's upPipeTemp, or 0: nothing goes out
        QString alertTitle; // ... and this status card says why
        bool offLink;       // ... or it goes to the oven tab: the oven is off the link
        bool faultBanner;   // ... or the fault banner
    } cases[] = {
        {"note, unit to °F", PreheatNote, {{"tempUnit", 1}}, 345, {}, {}, false},
        {"note, remote control off",
         PreheatNote,
         {{"remoteControl", 1}},
         0,
         QStringLiteral("烤箱已禁止远程控制"),
         {},
         false},
        {"note, fault", PreheatNote, {{"error", 196}}, 0, {}, {}, true},
        {"note, door opened",
         PreheatNote,
         {{"door", 1}},
         0,
         QStringLiteral("箱门未关闭，请先关闭箱门"),
         {},
         false},
        {"note, oven off the link", PreheatNote, {}, 0, {}, true, false},
        {"warning, remote control off",
         TooHotWarning,
         {{"remoteControl", 1}, {"ovenTemperature", 45}},
         0,
         QStringLiteral("烤箱已禁止远程控制"),
         {},
         false},
        {"warning, oven overheated",
         TooHotWarning,
         {{"ovenStatus", 7}, {"ovenTemperature", 45}},
         0,
         QStringLiteral("烤箱过热"),
         {},
         false},
        {"warning, oven off the link", TooHotWarning, {{"ovenTemperature", 45}}, 0, {}, true, false},
        {"warning, fault", TooHotWarning, {{"error", 196}, {"ovenTemperature", 45}}, 0, {}, {}, true},
        {"warning, unit to °F",
         TooHotWarning,
         {{"tempUnit", 1}, {"ovenTemperature", 113}},
         95,
         {},
         {},
         false},
    };
    KOUserInfo* session = KOUserInfo::userInfo();
    const KOOvenDeviceModelPtr record = session->currDeviceModel();
    ASSERT_TRUE(record);
    const auto restore = testRestoreOvenRecord(session, record);
    QList<int> expectedTemps;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The oven's record says it is on the link until the oven drops off it.
        record->setDevice_status(1);
        session->setCurrDeviceModel(record);
        const bool offLink = c.offLink;
        const bool note = c.card == PreheatNote;
        KOQuilOvenFunViewModel::updateHadShowNotePreheatWhileProbeInsert(!note);
        reportAndWait(onlineReport({{"ovenTemperature", note ? 20 : 45}}));
        KOQuilOvenFunViewModel catalogue;
        std::unique_ptr<KOQuilOvenFunController> page(
            openMode(&catalogue, note ? QStringLiteral("8") : QStringLiteral("6")));
        catalogue.curSelectedViewModel()
            ->getModeSetViewModelByType(ModeSetTypeTemperature)
            ->updateCurrentValue(note ? QStringLiteral("175") : QStringLiteral("35"));

        page->commitBtnClick();
        QPointer<KPAlertView> warning = page->alertView();
        if (note) {
            ASSERT_TRUE(noteAlert());
        } else {
            ASSERT_TRUE(warning && warning->destructiveButton());
        }

        if (offLink) {
            // The oven's own word that it left the link reaches its record.
            record->setDevice_status(0);
            session->setCurrDeviceModel(record);
        }
        reportAndWait(onlineReport(c.change));
        clock->advance(0);
        QCoreApplication::processEvents();
        if (note) {
            ASSERT_TRUE(noteAlert());
            noteAlert()->knowButton()->click();
        } else {
            ASSERT_TRUE(warning && !warning->isHidden());
            warning->destructiveButton()->click();
        }
        // The warning's button acts once the card has gone; a banner has grown in.
        clock->advance(1000);
        QCoreApplication::processEvents();
        const QStringList toasts = toastTexts();

        if (c.sentTemp) {
            expectedTemps << c.sentTemp;
            ASSERT_TRUE(KTTestSupport::waitUntil([&] { return starts().size() == expectedTemps.size(); }));
            // The row shows the number the oven got.
            EXPECT_EQ(catalogue.curSelectedViewModel()
                          ->getModeSetViewModelByType(ModeSetTypeTemperature)
                          ->currentValue(),
                      QString::number(c.sentTemp));
            EXPECT_TRUE(page->isWaitControlSuccess());
        } else {
            ASSERT_TRUE(gatewaySentinelPassed());
            EXPECT_EQ(starts().size(), expectedTemps.size()) << "nothing went out";
            EXPECT_FALSE(page->isWaitControlSuccess());
        }
        EXPECT_EQ(statusAlertTitles(), c.alertTitle.isEmpty() ? QStringList() : QStringList{c.alertTitle});
        // Off the link the start goes to the oven tab (none here), whose card says why: no tip.
        EXPECT_TRUE(toasts.isEmpty()) << toasts.join('|').toStdString();
        if (c.faultBanner) {
            ASSERT_TRUE(page->errorHud());
            EXPECT_TRUE(page->errorHud()->isVisibleTo(page->view()));
        }
        page.reset();
        clearCards();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Every start the oven got, in order: a refused start would stand before the sending case after
    // it.
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return starts().size() >= expectedTemps.size(); }));
    QList<int> sent;
    for (const QJsonObject& doc : starts())
        sent << controlOf(doc).value("upPipeTemp").toInt();
    EXPECT_EQ(sent, expectedTemps);
}

TEST_F(ModesPagesTest, ProofingWarningFollowsTheOvenAndClosesWhenItHasCooled) {
    reportAndWait(onlineReport({{"ovenTemperature", 40}}));
    KOQuilOvenFunViewModel catalogue;
    std::unique_ptr<KOQuilOvenFunController> page(openMode(&catalogue, QStringLiteral("6")));
    catalogue.curSelectedViewModel()
        ->getModeSetViewModelByType(ModeSetTypeTemperature)
        ->updateCurrentValue(QStringLiteral("35"));
    const auto message = [](int t) {
        return QStringLiteral(
                   "烤箱当前温度%1°C，高于您设置的发酵温度。建议打开箱门静置几分钟后再点击“开始发酵”")
            .arg(t);
    };

    page->commitBtnClick();
    QPointer<KPAlertView> warning = page->alertView();
    ASSERT_TRUE(warning);
    EXPECT_EQ(page->alertViewTag(), KOQuilOvenFunController::kProofAlertTag);
    EXPECT_EQ(warning->titleLabel()->text(), QStringLiteral("烤箱温度过高"));
    EXPECT_EQ(warning->messageLabel()->text(), message(40));
    reportAndWait(onlineReport({{"ovenTemperature", 41}}));
    EXPECT_EQ(warning->messageLabel()->text(), message(41));

    // Cooled to the set temperature: the warning closes by itself and nothing is started.
    reportAndWait(onlineReport({{"ovenTemperature", 35}}));
    clock->advance(1000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(warning.isNull() || warning->isHidden());
    EXPECT_FALSE(page->isWaitControlSuccess());

    // Warm again: "开始发酵" starts with the prepared values.
    reportAndWait(onlineReport({{"ovenTemperature", 44}}));
    page->commitBtnClick();
    warning = page->alertView();
    ASSERT_TRUE(warning);
    ASSERT_TRUE(warning->destructiveButton());
    EXPECT_EQ(warning->destructiveButton()->text(), QStringLiteral("开始发酵"));
    warning->destructiveButton()->click();
    clock->advance(1000);
    QCoreApplication::processEvents();
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return !starts().isEmpty(); }));
    EXPECT_EQ(starts().size(), 1);
    EXPECT_EQ(controlOf(starts().first()).value("upPipeTemp").toInt(), 35);
}

TEST_F(ModesPagesTest, RemotePreheatDisabledRefusesOnlyAPreheatingStart) {
    KOQuilOvenFunViewModel catalogue;
    std::unique_ptr<KOQuilOvenFunController> page(openMode(&catalogue, QStringLiteral("8")));
    const QString title = QStringLiteral("烤箱已禁止远程预热");

    // Preheat on, neither probe nor food: refused with its alert.
    reportAndWait(onlineReport({{"remoteControl", 2}}));
    page->commitBtnClick();
    EXPECT_EQ(statusAlertTitles(), QStringList{title});
    EXPECT_EQ(statusAlertMessages(),
              QStringList{QStringLiteral(
                  "您可以查看并改变烹饪设置，但无法远程启动预热。您可在烤箱的\"设置-远程控制\"中修改。")});
    EXPECT_FALSE(page->isWaitControlSuccess());
    clearCards();

    // With a probe inserted, or with food loaded, preheat is skipped and the start goes out.
    struct Case {
        const char* name;
        QJsonObject device;
    } cases[] = {{"probe inserted", {{"remoteControl", 2}, {"probeInsert", 1}}},
                 {"food loaded", {{"remoteControl", 2}, {"loadedFood", 1}}}};
    int sent = 0;
    for (const auto& c : cases) {
        reportAndWait(onlineReport(c.device));
        page->commitBtnClick();
        EXPECT_TRUE(statusAlertTitles().isEmpty()) << c.name;
        ++sent;
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return starts().size() == sent; })) << c.name;
        EXPECT_EQ(controlOf(starts().last()).value("preheatEnable").toInt(), 0) << c.name;
    }

    // Preheat switched off: the start goes out whatever the oven reports.
    reportAndWait(onlineReport({{"remoteControl", 2}}));
    catalogue.curSelectedViewModel()
        ->getModeSetViewModelByType(ModeSetTypeProbeTemp)
        ->getMoreSetViewModelbyMoreSetType(MoreSetTypePreheat)
        ->updateMoreSetIsEnable(false);
    page->commitBtnClick();
    EXPECT_TRUE(statusAlertTitles().isEmpty());
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return starts().size() == sent + 1; }));
    EXPECT_EQ(controlOf(starts().last()).value("preheatEnable").toInt(), 0);
    // The refused start never reached the oven.
    EXPECT_EQ(starts().size(), sent + 1);
}

TEST_F(ModesPagesTest, OvenUnitSwitchesTheCatalogueAndTheTitleFollows) {
    reportAndWait(onlineReport());
    KOQuilOvenFunViewModel catalogue;
    std::unique_ptr<KOQuilOvenFunController> page(openMode(&catalogue, QStringLiteral("9")));
    reportAndWait(onlineReport({{"tempUnit", 1}}));
    EXPECT_EQ(catalogue.tempType(), 1u);
    EXPECT_EQ(catalogue.curSelectedViewModel()->tempUnit(), QStringLiteral("F"));
    page->commitBtnClick();
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return !starts().isEmpty(); }));
    EXPECT_EQ(controlOf(starts().first()).value("upPipeTemp").toInt(), 375);
}

// When the oven changes its unit, the rows on the screen show the values the start then sends,
// converted, not the other unit's table defaults.
TEST_F(ModesPagesTest, AfterAUnitSwitchTheRowsShowWhatTheStartSends) {
    const struct {
        const char* name;
        QString modeId;
        int fromUnit;
        uint setType;    // the setting the user changed
        QString value;   // ... to this value
        bool probeOn;    // the probe switched on with that value as its target
        QString shown;   // what its row then shows in the new unit
        const char* key; // and what the start sends
        int sent;
    } cases[] = {
        {"bake 230 °C to °F", QStringLiteral("8"), 0, ModeSetTypeTemperature, QStringLiteral("230"), false,
         QStringLiteral("445"), "upPipeTemp", 445},
        {"proof probe 95 °F to °C", QStringLiteral("6"), 1, ModeSetTypeProbeTemp, QStringLiteral("95"), true,
         QStringLiteral("35"), "probeTargetTemp", 35},
    };
    int sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reportAndWait(onlineReport({{"tempUnit", c.fromUnit}, {"probeInsert", 1}}));
        KOQuilOvenFunViewModel catalogue;
        catalogue.switchToTempType(uint(c.fromUnit));
        ASSERT_TRUE(catalogue.setSelectedModeByModeId(c.modeId));
        auto* page = new KOQuilOvenFunController;
        page->setViewModel(&catalogue);
        window->setRootViewController(page);
        clock->advance(0);
        QCoreApplication::processEvents();
        auto set = catalogue.curSelectedViewModel()->getModeSetViewModelByType(c.setType);
        ASSERT_TRUE(set);
        set->updateCurrentValue(c.value);
        if (c.probeOn)
            set->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe)->updateMoreSetIsEnable(true);
        page->tableView()->reloadData();

        reportAndWait(onlineReport({{"tempUnit", 1 - c.fromUnit}, {"probeInsert", 1}}));
        clock->advance(0);
        QCoreApplication::processEvents();
        ASSERT_EQ(catalogue.tempType(), uint(1 - c.fromUnit));
        // The row of the setting, as the user sees it.
        const auto mode = catalogue.curSelectedViewModel();
        const int section = int(mode->modeSet().indexOf(mode->getModeSetViewModelByType(c.setType)));
        ASSERT_GE(section, 0);
        int row = 0;
        if (c.probeOn) {
            const auto extras = mode->modeSet().at(section);
            row = int(extras->moreSet().indexOf(extras->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe)));
        }
        auto* cell =
            qobject_cast<KOQuilOvenModeSetCell*>(page->tableView()->cellForRow(KTIndexPath(section, row)));
        ASSERT_TRUE(cell);
        const QPoint detail = cell->detailLab()->mapTo(window.get(), cell->detailLab()->rect().center());
        EXPECT_TRUE(isOrIsIn(window->childAt(detail), cell));
        EXPECT_TRUE(cell->detailLab()->isVisible());
        EXPECT_TRUE(
            QTextDocumentFragment::fromHtml(cell->detailLab()->text()).toPlainText().startsWith(c.shown))
            << cell->detailLab()->text().toStdString();
        if (c.probeOn) {
            EXPECT_FALSE(cell->moreImgView()->isVisible()) << "the probe is on: no arrow to switch it on";
        }

        page->commitBtnClick();
        ++sent;
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return starts().size() == sent; }));
        EXPECT_EQ(controlOf(starts().last()).value(c.key).toInt(), c.sent);
        window->setRootViewController(nullptr);
        clearCards();
    }
}

// The probe row tells what the start will send of the probe: its target while the start sends
// the probe on, and the arrow to switch it on (no target) while the start sends it off, whichever
// way the probe was last switched: its sheet, or the rotation turned on beside it.
TEST_F(ModesPagesTest, TheProbeRowShowsWhatTheStartSendsOfTheProbe) {
    reportAndWait(onlineReport({{"tempUnit", 1}}));
    KOQuilOvenFunViewModel catalogue;
    catalogue.switchToTempType(1);
    ASSERT_TRUE(catalogue.setSelectedModeByModeId(QStringLiteral("9")));
    auto* page = new KOQuilOvenFunController;
    page->setViewModel(&catalogue);
    window->setRootViewController(page);
    clock->advance(1000);
    QCoreApplication::processEvents();
    const auto mode = catalogue.curSelectedViewModel();
    const auto extras = mode->getModeSetViewModelByType(ModeSetTypeProbeTemp);
    ASSERT_TRUE(extras);
    const int section = int(mode->modeSet().indexOf(extras));
    const auto rowOf = [&](uint moreType) {
        return int(extras->moreSet().indexOf(extras->getMoreSetViewModelbyMoreSetType(moreType)));
    };
    const auto cellOf = [&](uint moreType) {
        return qobject_cast<KOQuilOvenModeSetCell*>(
            page->tableView()->cellForRow(KTIndexPath(section, rowOf(moreType))));
    };
    // What the probe row shows the user: the target it reads, or nothing beside the arrow.
    struct Shown {
        QString target;
        bool arrow = false;
    };
    const auto probeRow = [&]() {
        KOQuilOvenModeSetCell* cell = cellOf(MoreSetTypeProbe);
        Shown shown;
        if (!cell)
            return shown;
        if (cell->detailLab()->isVisible())
            shown.target =
                QTextDocumentFragment::fromHtml(cell->detailLab()->text()).toPlainText().remove('_');
        shown.arrow = cell->moreImgView()->isVisible();
        return shown;
    };
    const auto tapOn = [&](QWidget* w) {
        const QPoint spot = w->mapTo(window.get(), w->rect().center());
        EXPECT_TRUE(isOrIsIn(window->childAt(spot), w)) << "under the finger";
        tapWindow(window.get(), spot);
        clock->advance(1000);
        QCoreApplication::processEvents();
    };
    // Starts and compares the probe row with the document the oven receives.
    int sent = 0;
    const auto startAndCompare = [&](const char* step) {
        SCOPED_TRACE(step);
        const Shown shown = probeRow();
        clock->advance(1000);
        tapOn(page->commitBtn());
        ++sent;
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return starts().size() == sent; }));
        const QJsonObject control = controlOf(starts().last());
        if (control.value("probeEnable").toInt() == 1) {
            EXPECT_EQ(shown.target, QString::number(control.value("probeTargetTemp").toInt()) + "°F");
            EXPECT_FALSE(shown.arrow);
        } else {
            EXPECT_EQ(shown.target, QString()) << "a target the start does not send";
            EXPECT_TRUE(shown.arrow);
        }
        // The page stays for the next step: the oven never reports the start running.
        clearCards();
    };

    // The probe is set to 149 °F on its sheet.
    ASSERT_TRUE(cellOf(MoreSetTypeProbe));
    tapOn(cellOf(MoreSetTypeProbe));
    ASSERT_TRUE(page->popupSettingView());
    page->popupSettingView()->viewModel()->updateCurrentValue(QStringLiteral("149"));
    tapOn(page->popupSettingView()->commitBtn());
    ASSERT_EQ(page->popupSettingView(), nullptr);
    EXPECT_EQ(probeRow().target, QStringLiteral("149°F"));
    startAndCompare("probe set");
    EXPECT_EQ(controlOf(starts().last()).value("probeEnable").toInt(), 1);

    // The rotation goes on beside it, and so the probe goes off.
    KOQuilOvenModeSetCell* rotation = cellOf(MoreSetTypeRotate);
    ASSERT_TRUE(rotation);
    tapOn(rotation->switchBtn());
    EXPECT_TRUE(rotation->switchBtn()->isChecked());
    startAndCompare("rotation on");
    EXPECT_EQ(controlOf(starts().last()).value("probeEnable").toInt(), 0);

    // The probe on again from its row: the rotation goes off and the target is back.
    tapOn(cellOf(MoreSetTypeProbe));
    ASSERT_TRUE(page->popupSettingView());
    tapOn(page->popupSettingView()->commitBtn());
    // The table was reloaded: the rotation's row is looked up again.
    rotation = cellOf(MoreSetTypeRotate);
    ASSERT_TRUE(rotation);
    EXPECT_FALSE(rotation->switchBtn()->isChecked());
    startAndCompare("probe on again");
    EXPECT_EQ(controlOf(starts().last()).value("probeEnable").toInt(), 1);
    window->setRootViewController(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(ModesPagesTest, FaultBannerShowsOncePerCode) {
    KOQuilOvenMenuController tab;
    tab.view()->resize(375, 812);
    ASSERT_EQ(tab.collectionView()->numberOfItems(0), int(tab.viewModel()->modelArr().size()));
    for (int i = 0; i < 3; ++i)
        reportAndWait(onlineReport({{"error", 196}}));
    int banners = 0;
    for (QObject* child : tab.view()->children())
        banners += qobject_cast<KOStatusHud*>(child) ? 1 : 0;
    EXPECT_EQ(banners, 1);
    ASSERT_TRUE(tab.errorHud());
    reportAndWait(onlineReport({{"error", 0}}));
    clock->advance(1000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(!tab.errorHud() || tab.errorHud()->isDismissing());
}

// The banner's button on either page opens the fault page with the code the oven reports when
// it is tapped.
TEST_F(ModesPagesTest, TheFaultBannerOfTheTabAndOfTheModePageOpensTheFaultPage) {
    reportAndWait(onlineReport());
    KOQuilOvenFunViewModel catalogue;
    const struct {
        const char* name;
        std::function<KTViewController*()> make;
        std::function<KOStatusHud*(KTViewController*)> banner;
    } pages[] = {
        {"modes tab", [] { return new KOQuilOvenMenuController; },
         [](KTViewController* p) { return static_cast<KOQuilOvenMenuController*>(p)->errorHud(); }},
        {"mode page", [&] { return openMode(&catalogue, QStringLiteral("9")); },
         [](KTViewController* p) { return static_cast<KOQuilOvenFunController*>(p)->errorHud(); }},
    };
    for (const auto& entry : pages) {
        SCOPED_TRACE(entry.name);
        KTViewController* page = entry.make();
        auto* nav = new KONavigationController(page);
        window->setRootViewController(nav);
        page->view()->resize(375, 812);
        clock->advance(0);
        reportAndWait(onlineReport({{"error", 196}}));
        KOStatusHud* banner = entry.banner(page);
        ASSERT_TRUE(banner);
        EXPECT_EQ(banner->parentWidget(), page->view());
        reportAndWait(onlineReport({{"error", 197}})); // the code changes while the banner stays up
        ASSERT_TRUE(entry.banner(page));
        entry.banner(page)->optionBtn()->click();
        clock->advance(1000);
        KTViewController* fault = nav->topViewController();
        ASSERT_NE(fault, page);
        EXPECT_TRUE(KOPageFactory::isPageOfClass(fault, QStringLiteral("KOErrorDetailViewController")));
        EXPECT_EQ(fault->property("code").toLongLong(), 197);
        EXPECT_EQ(fault->property("domain").toString(), QStringLiteral("烤箱故障"));
        EXPECT_EQ(fault->title(), QStringLiteral("智能烤箱"));
        reportAndWait(onlineReport({{"error", 0}}));
        window->setRootViewController(nullptr);
        clock->advance(1000);
    }
}

// The fault banner on a mode page lies over the page under its top bar, as on the modes tab: the
// rows stay where the user's finger knows them, each under its own middle, also as the oven goes on
// reporting. Over an open sheet the banner stays under the sheet's backdrop, so a press where its
// "view details" lies reaches the sheet, not the fault page.
TEST_F(ModesPagesTest, TheFaultBannerLiesOverThePageAndStaysUnderAnOpenSheet) {
    reportAndWait(onlineReport());
    KOQuilOvenFunViewModel catalogue;
    auto* page = openMode(&catalogue, QStringLiteral("9"));
    auto* nav = new KONavigationController(page);
    window->setRootViewController(nav);
    page->view()->resize(375, 812);
    clock->advance(0);
    QCoreApplication::processEvents();
    const auto windowRect = [&](const QWidget* w) {
        return QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size());
    };
    const auto rows = [&] {
        QList<KTTableViewCell*> out;
        for (int section = 0; section < page->tableView()->numberOfSections(); ++section)
            for (int row = 0; row < page->tableView()->numberOfRows(section); ++row)
                if (KTTableViewCell* cell = page->tableView()->cellForRow(KTIndexPath(row, section));
                    cell && cell->isVisible() && cell->height() > 1)
                    out << cell;
        return out;
    };
    const auto rowRects = [&] {
        QList<QRect> out;
        for (const KTTableViewCell* row : rows())
            out << windowRect(row);
        return out;
    };
    const QList<QRect> before = rowRects();
    ASSERT_GE(before.size(), 2);

    reportAndWait(onlineReport({{"error", 196}}));
    clock->advance(300);
    KOStatusHud* banner = page->errorHud();
    ASSERT_TRUE(banner);
    ASSERT_TRUE(banner->isVisible());
    // Under the top bar, over the page: at the status bar's height + 55.
    const QRect card(page->view()->mapTo(window.get(), banner->cardGeometry().topLeft()),
                     banner->cardGeometry().size());
    EXPECT_EQ(card.top(), KTPhoneProfile::current().statusBarHeight + 55);
    for (const QJsonObject& next :
         {onlineReport({{"error", 196}}), onlineReport({{"error", 196}, {"ovenTemperature", 60}})}) {
        // The rows have not moved, and a press on a row's middle meets that row.
        EXPECT_EQ(rowRects(), before);
        for (KTTableViewCell* row : rows()) {
            QWidget* hit = window->childAt(windowRect(row).center());
            EXPECT_TRUE(hit == row || row->isAncestorOf(hit))
                << "row at " << windowRect(row).top() << " meets "
                << (hit ? hit->metaObject()->className() : "nothing");
        }
        // The banner's "view details" is under the finger.
        const QPoint details = page->errorHud()->optionBtn()->mapTo(
            window.get(), page->errorHud()->optionBtn()->rect().center());
        EXPECT_EQ(window->childAt(details), page->errorHud()->optionBtn());
        reportAndWait(next);
        clock->advance(300);
        ASSERT_EQ(page->errorHud(), banner);
    }

    // The fault clears; a sheet opens over the page and the oven reports a fault again: the new
    // banner lies under the sheet's backdrop.
    reportAndWait(onlineReport({{"error", 0}}));
    clock->advance(1000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(page->errorHud()) << "the banner is gone";
    KTTableViewCell* row = page->tableView()->cellForRow(KTIndexPath(0, 0));
    ASSERT_TRUE(row);
    tapWindow(window.get(), row->mapTo(window.get(), row->rect().center()));
    clock->advance(1000);
    ASSERT_TRUE(page->popupSettingView());
    reportAndWait(onlineReport({{"error", 197}}));
    clock->advance(300);
    ASSERT_TRUE(page->errorHud());
    ASSERT_TRUE(page->errorHud()->optionBtn()->isVisible());
    const QPoint details =
        page->errorHud()->optionBtn()->mapTo(window.get(), page->errorHud()->optionBtn()->rect().center());
    QWidget* pressed = window->childAt(details);
    EXPECT_TRUE(pressed && !page->errorHud()->isAncestorOf(pressed) && pressed != page->errorHud())
        << "a press on the sheet's backdrop reaches the banner";
    EXPECT_TRUE(pressed &&
                (page->popupSettingView()->isAncestorOf(pressed) || pressed == page->popupSettingView()));

    // The fault clears and the sheet closes: the rows are where they were.
    QWidget* commit = page->popupSettingView()->commitBtn();
    tapWindow(window.get(), commit->mapTo(window.get(), commit->rect().center()));
    clock->advance(1000);
    reportAndWait(onlineReport({{"error", 0}}));
    clock->advance(1000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(!page->errorHud() || page->errorHud()->isDismissing());
    EXPECT_EQ(rowRects(), before);
    window->setRootViewController(nullptr);
    clock->advance(1000);
}

// The real tab bar, the real modes tab and the real zoom: a mode started from its page hands the
// app over to the oven tab, and the tile it was opened from is back in the grid and opens the
// mode again, however often that is done.
TEST_F(ModesPagesTest, TheTileOfAStartedModeIsBackInTheGridAndOpensItAgain) {
    reportAndWait(onlineReport());
    auto* menu = new KOQuilOvenMenuController;
    auto* modesNav = new KONavigationController(menu);
    auto* tabs = new KTTabBarController;
    tabs->setViewControllers({new KONavigationController(new KTViewController), modesNav,
                              new KONavigationController(new KTViewController),
                              new KONavigationController(new KTViewController)});
    tabs->setSelectedIndex(TabIndexModes);
    window->setRootViewController(tabs);
    clock->advance(0);
    QCoreApplication::processEvents();

    const auto modes = menu->viewModel()->modelArr();
    qsizetype item = -1;
    for (qsizetype i = 0; i < modes.size(); ++i)
        if (modes.at(i)->modeName() == QStringLiteral("翻热"))
            item = i;
    ASSERT_GE(item, 0);
    const QString modeId = modes.at(item)->modeId();
    const KTIndexPath ip(0, int(item));
    KTCollectionView* grid = menu->collectionView();
    grid->scrollToItem(ip, KTCollectionView::ScrollPositionCenteredVertically, false);
    clock->advance(0);
    KTCollectionViewCell* tile = grid->cellForItem(ip);
    ASSERT_TRUE(tile);
    const QPoint spot = tile->mapTo(window.get(), tile->rect().center());

    // The first time the page is left by its own pop; then twice by a start, which hands over to
    // the oven tab and takes the page away without a zoom.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Open the mode from its tile; the zoom runs its whole course.
        tapWindow(window.get(), spot);
        clock->advance(1);
        clock->advance(0);
        EXPECT_TRUE(tile->isHidden()) << "the tile makes way for the zoom";
        clock->advance(KOZoomTransitionAnimator::kDurationMs + 50);
        QCoreApplication::processEvents();
        auto* page = qobject_cast<KOQuilOvenFunController*>(modesNav->topViewController());
        ASSERT_TRUE(page);
        EXPECT_FALSE(modesNav->isTransitioning());
        EXPECT_EQ(page->commitBtn()->text(), QStringLiteral("开始翻热"));
        // The grid still owns the tile it was opened from, shown in its place.
        EXPECT_EQ(grid->cellForItem(ip), tile);
        EXPECT_TRUE(grid->isAncestorOf(tile));
        EXPECT_FALSE(tile->isHidden());

        if (round == 0) {
            modesNav->popViewController(true);
            clock->advance(0);
            clock->advance(KOZoomTransitionAnimator::kDurationMs + 50);
        } else {
            page->commitBtn()->click();
            ASSERT_TRUE(KTTestSupport::waitUntil([&] { return starts().size() == round; }));
            auto running = onlineReport({{"ovenStatus", 1}, {"cookingStatus", 1}});
            running.insert("action", 4);
            running.insert("control", QJsonObject{{"recipeMenu", modeId.toInt()}});
            reportAndWait(running);
            clock->advance(1000);
            QCoreApplication::processEvents();
            EXPECT_EQ(tabs->selectedIndex(), TabIndexOven);

            // Back on the modes tab.
            reportAndWait(onlineReport());
            tabs->setSelectedIndex(TabIndexModes);
            clock->advance(1000);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        // The tile is in its place and a tap there opens the mode again.
        EXPECT_TRUE(menu->view()->isVisible());
        ASSERT_EQ(modesNav->viewControllers(), QList<KTViewController*>{menu});
        tile = grid->cellForItem(ip);
        ASSERT_TRUE(tile);
        EXPECT_TRUE(grid->isAncestorOf(tile));
        EXPECT_TRUE(tile->isVisible());
        EXPECT_EQ(tile->mapTo(window.get(), tile->rect().center()), spot);
        EXPECT_EQ(window->childAt(spot) == tile || tile->isAncestorOf(window->childAt(spot)), true);
    }
}

namespace {

// The app's four tabs with the real modes tab in the second; the others stand in empty.
struct ModesTabs {
    KOQuilOvenMenuController* menu = new KOQuilOvenMenuController;
    KONavigationController* modesNav = new KONavigationController(menu);
    KTTabBarController* tabs = new KTTabBarController;

    explicit ModesTabs(KTWindow* window) {
        tabs->setViewControllers({new KONavigationController(new KTViewController), modesNav,
                                  new KONavigationController(new KTViewController),
                                  new KONavigationController(new KTViewController)});
        tabs->setSelectedIndex(TabIndexModes);
        window->setRootViewController(tabs);
    }

    // Puts the oven tab, as the app has it, in the tab bar (its camera requests go nowhere) and
    // returns it.
    KOControlViewController* withOvenTab() {
        auto* ovenTab = new KOControlViewController;
        ovenTab->view()->resize(375, 812);
        ovenTab->funViewModel()->setVideoPullTransport(
            [](const std::shared_ptr<KOQuilVideoPullRequest>&,
               std::function<void(const KPNetworkResponse&)>) { return KTDisposable(); });
        auto all = tabs->viewControllers();
        all[TabIndexOven] = new KONavigationController(ovenTab);
        tabs->setViewControllers(all);
        tabs->setSelectedIndex(TabIndexModes);
        return ovenTab;
    }
};

} // namespace

// The oven's word that it is offline reaches the app through the oven's record (its reports just
// stop). The start and the oven tab read the record alike: a start the page lets go out never
// lands the user on a tab showing the oven disconnected, and one the record refuses sends
// nothing and takes the user to the oven tab, whose card says why and stays.
TEST_F(ModesPagesTest, TheStartAndTheOvenTabReadTheOvenRecordAlike) {
    reportAndWait(onlineReport());
    KOUserInfo* session = KOUserInfo::userInfo();
    const KOOvenDeviceModelPtr record = session->currDeviceModel();
    ASSERT_TRUE(record);
    const auto restore = testRestoreOvenRecord(session, record);
    for (const TestOvenRecordCase& c : kTestOvenRecordCases) {
        SCOPED_TRACE(c.name);
        // The app stands on an online oven's report and record before the record changes, as
        // when an oven drops off the link.
        record->setDevice_status(1);
        session->setDeviceModel(record);
        session->setCurrDeviceModel(record);
        ModesTabs app(window.get());
        // The oven tab as the app has it; its camera requests go nowhere.
        KOControlViewController* ovenTab = app.withOvenTab();
        clock->advance(0);
        QCoreApplication::processEvents();
        record->setDevice_status(c.status);
        session->setDeviceModel(c.hasRecord ? record : nullptr);
        session->setCurrDeviceModel(c.hasRecord ? record : nullptr);
        QPointer<KOQuilOvenFunController> page = openMode(app.menu->viewModel(), QStringLiteral("9"));
        app.modesNav->pushViewController(page, false);
        clock->advance(1000);
        QCoreApplication::processEvents();
        KOButton* start = page->commitBtn();
        const QPoint spot = start->mapTo(window.get(), start->rect().center());
        ASSERT_TRUE(isOrIsIn(window->childAt(spot), start));
        tapWindow(window.get(), spot);
        // No tip that comes and goes: what the user reads stays.
        EXPECT_EQ(toastTexts(), QStringList{});
        // Where the user looks 1.5 s after the tap.
        clock->advance(1500);
        QCoreApplication::processEvents();
        ASSERT_TRUE(gatewaySentinelPassed());
        if (c.offLink) {
            // The start hands over to the oven tab, whose card says the oven is off the link, and
            // nothing goes out.
            EXPECT_TRUE(starts().isEmpty());
            EXPECT_TRUE(!page || !page->isWaitControlSuccess());
            EXPECT_EQ(app.tabs->selectedIndex(), TabIndexOven);
            EXPECT_EQ(app.modesNav->topViewController(), app.menu);
            KOWaitingView* card = ovenTab->waitingView();
            ASSERT_TRUE(card->isVisible());
            const auto* top = card->topLabel();
            EXPECT_EQ(top->text(), QStringLiteral("烤箱已断开"));
            EXPECT_EQ(window->childAt(top->mapTo(window.get(), top->rect().center())), top);
        } else {
            ASSERT_EQ(starts().size(), 1);
            EXPECT_EQ(controlOf(starts().first()).value("userMemberId"), QJsonValue("U7"));
            EXPECT_EQ(app.tabs->selectedIndex(), TabIndexModes);
            EXPECT_EQ(app.modesNav->topViewController(), page);
            EXPECT_TRUE(page->isWaitControlSuccess());
            app.tabs->setSelectedIndex(TabIndexOven);
        }
        // What the user meets on the oven tab.
        clock->advance(1000);
        QCoreApplication::processEvents();
        KOWaitingView* card = ovenTab->waitingView();
        ASSERT_TRUE(card);
        ASSERT_TRUE(card->isVisible());
        EXPECT_EQ(card->topLabel()->text(),
                  c.offLink ? QStringLiteral("烤箱已断开") : QStringLiteral("准备烹饪！"));
        window->setRootViewController(nullptr);
        clock->advance(1000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        oven->clear();
    }
}

// A quick second tap on a tile lands while the mode's page zooms in: it opens nothing on the
// page, whose rows take taps again once it stands.
TEST_F(ModesPagesTest, TapsWhileTheModeZoomsInOpenNoSheet) {
    reportAndWait(onlineReport());
    ModesTabs app(window.get());
    clock->advance(0);
    QCoreApplication::processEvents();
    const auto modes = app.menu->viewModel()->modelArr();
    qsizetype item = 0;
    while (item < modes.size() && modes.at(item)->modeName() != QStringLiteral("烘烤"))
        ++item;
    ASSERT_LT(item, modes.size());
    app.menu->collectionView()->scrollToItem(KTIndexPath(0, int(item)),
                                             KTCollectionView::ScrollPositionCenteredVertically, false);
    clock->advance(0);
    KTCollectionViewCell* tile = app.menu->collectionView()->cellForItem(KTIndexPath(0, int(item)));
    ASSERT_TRUE(tile);
    const QPoint spot = tile->mapTo(window.get(), tile->rect().center());
    tapWindow(window.get(), spot);
    clock->advance(1);
    clock->advance(0);
    auto* page = qobject_cast<KOQuilOvenFunController*>(app.modesNav->topViewController());
    ASSERT_TRUE(page);
    ASSERT_TRUE(app.modesNav->isTransitioning());
    // The first row where it stands once the page is in place.
    KTTableViewCell* row = page->tableView()->cellForRow(KTIndexPath(0, 0));
    ASSERT_TRUE(row);
    const QPoint rowSpot = page->view()->mapTo(window.get(), page->view()->rect().topLeft()) +
                           row->mapTo(page->view(), row->rect().center());
    for (int step = 0; step < 5; ++step) {
        clock->advance(50);
        QCoreApplication::processEvents();
        tapWindow(window.get(), spot);
        tapWindow(window.get(), rowSpot);
    }
    clock->advance(KOZoomTransitionAnimator::kDurationMs + 50);
    QCoreApplication::processEvents();
    ASSERT_FALSE(app.modesNav->isTransitioning());
    EXPECT_FALSE(page->popupSettingView());
    EXPECT_TRUE(page->view()->findChildren<KOPopupSettingView*>().isEmpty());

    // The page in place: the row under the finger is the row, and a tap opens its sheet.
    row = page->tableView()->cellForRow(KTIndexPath(0, 0));
    ASSERT_TRUE(isOrIsIn(window->childAt(rowSpot), row));
    tapWindow(window.get(), rowSpot);
    clock->advance(600);
    ASSERT_TRUE(page->popupSettingView());
    EXPECT_TRUE(page->popupSettingView()->isVisible());
    page->popupSettingView()->cancel();
    clock->advance(1000);
    window->setRootViewController(nullptr);
    clock->advance(1000);
}

// While the oven works, an open value sheet lies over the whole page: its dimmed backdrop over the
// top bar, its OK button under the finger and free of the start bar's veil, also after the next
// report. The back gesture's picture lies over the page's bars in the same way.
TEST_F(ModesPagesTest, WhileTheOvenWorksASheetAndTheBackGestureLieOverThePagesBars) {
    auto running = onlineReport({{"ovenStatus", 1}, {"cookingStatus", 1}});
    running.insert("action", 4);
    running.insert("control", QJsonObject{{"recipeMenu", 9}});
    reportAndWait(running);
    KOQuilOvenFunViewModel catalogue;
    KOQuilOvenFunController* page = openMode(&catalogue, QStringLiteral("7"));
    window->setRootViewController(new KONavigationController(page));
    clock->advance(1000);
    QCoreApplication::processEvents();
    ASSERT_TRUE(page->commitBtnMask()->isVisible());
    QLabel* back = page->backItem();
    const QPoint backSpot = back->mapTo(window.get(), back->rect().center());
    ASSERT_TRUE(isOrIsIn(window->childAt(backSpot), back));

    KTTableViewCell* row = page->tableView()->cellForRow(KTIndexPath(0, 0));
    ASSERT_TRUE(row);
    tapWindow(window.get(), row->mapTo(window.get(), row->rect().center()));
    clock->advance(600);
    QPointer<KOPopupSettingView> sheet = page->popupSettingView();
    ASSERT_TRUE(sheet);
    for (const char* moment : {"opened", "after the next report"}) {
        SCOPED_TRACE(moment);
        QCoreApplication::processEvents();
        EXPECT_TRUE(isOrIsIn(window->childAt(backSpot), sheet)) << "the top bar is under the backdrop";
        KOButton* ok = sheet->commitBtn();
        const QPoint okSpot = ok->mapTo(window.get(), ok->rect().center());
        EXPECT_TRUE(isOrIsIn(window->childAt(okSpot), ok));
        EXPECT_TRUE(stackedAbove(sheet, page->commitBtnMask()));
        // What the eye meets at the OK button is the button's own colour, not a whitened one.
        const QImage screen = window->grab().toImage();
        const QImage button = ok->grab().toImage();
        const qreal dpr = screen.devicePixelRatio();
        EXPECT_EQ(QColor(screen.pixel(okSpot * dpr)).rgb(),
                  QColor(button.pixel(ok->rect().center() * button.devicePixelRatio())).rgb());
        reportAndWait(running);
    }
    sheet->cancel();
    clock->advance(1000);
    QCoreApplication::processEvents();

    page->edgePanGesture(0, KTGestureRecognizer::StateBegan);
    page->edgePanGesture(37.5, KTGestureRecognizer::StateChanged);
    reportAndWait(running);
    QCoreApplication::processEvents();
    ASSERT_TRUE(page->snapView());
    // Over the bar's back arrow the finger meets the shrunken picture or the blurred tab around it.
    QWidget* under = window->childAt(backSpot);
    EXPECT_FALSE(isOrIsIn(under, back->parentWidget())) << "the page's top bar stands over the picture";
    EXPECT_TRUE(stackedAbove(page->snapView(), page->commitBtnMask()));
    page->edgePanGesture(37.5, KTGestureRecognizer::StateEnded);
    clock->advance(1000);
    window->setRootViewController(nullptr);
    clock->advance(1000);
}

TEST(ModesTabTest, BannerShiftFollowsTheScroll) {
    EXPECT_DOUBLE_EQ(KOQuilOvenMenuController::errorHudShift(10), 10);
    EXPECT_DOUBLE_EQ(KOQuilOvenMenuController::errorHudShift(40), 16);
    EXPECT_NEAR(KOQuilOvenMenuController::errorHudShift(-20), -12.36, 1e-9);
}

TEST(ModesTabTest, TilesShowEveryModeWithTheThemePictures) {
    KTUserDefaults::standard().removeObject(QStringLiteral("KOAppThemeImage"));
    KOQuilOvenMenuController tab;
    tab.view()->resize(375, 812);
    tab.view()->show();
    QCoreApplication::processEvents();
    const auto modes = tab.viewModel()->modelArr();
    ASSERT_FALSE(modes.isEmpty());
    auto* first = qobject_cast<KOQuilOvenFunMenuCell*>(tab.collectionView()->cellForItem(KTIndexPath(0, 0)));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->nameLab()->text(), modes.first()->modeName());
    EXPECT_EQ(first->imageName(), modes.first()->imageUrl() + QStringLiteral("_n_new"));
    EXPECT_NEAR(first->width(), 165, 0.5);
    EXPECT_NEAR(first->height(), 110, 0.5);

    KTUserDefaults::standard().setObject(QStringLiteral("KOAppThemeImage"), QStringLiteral("0"));
    KTNotificationCenter::defaultCenter().post(QStringLiteral("KOAppThemeImage"));
    QCoreApplication::processEvents();
    first = qobject_cast<KOQuilOvenFunMenuCell*>(tab.collectionView()->cellForItem(KTIndexPath(0, 0)));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->imageName(), modes.first()->imageUrl() + QStringLiteral("_n"));
    KTUserDefaults::standard().removeObject(QStringLiteral("KOAppThemeImage"));
}

TEST(ModeDetailTest, TableRowsCornersAndNote) {
    KOQuilOvenFunViewModel catalogue;
    ASSERT_TRUE(catalogue.setSelectedModeByModeId(QStringLiteral("9")));
    KOQuilOvenFunController page;
    page.setViewModel(&catalogue);
    page.view()->resize(375, 812);
    KTTableView* table = page.tableView();
    ASSERT_EQ(page.numberOfSections(table), 3);
    EXPECT_EQ(page.numberOfRows(table, 2), 4);
    const unsigned expected[] = {1, 0, 0, 2};
    for (int row = 0; row < 4; ++row) {
        auto* cell = static_cast<KOQuilOvenModeSetCell*>(page.cellForRow(table, KTIndexPath(2, row)));
        EXPECT_EQ(cell->cellCornerType(), expected[row]) << row;
    }
    EXPECT_TRUE(table->isScrollEnabled());

    // Keep warm: nothing to adjust, so the note fills the page and nothing scrolls.
    ASSERT_TRUE(catalogue.setSelectedModeByModeId(QStringLiteral("4")));
    EXPECT_EQ(page.numberOfSections(table), 2);
    EXPECT_EQ(page.numberOfRows(table, 0), 0);
    EXPECT_FALSE(table->isScrollEnabled());
    std::unique_ptr<QWidget> footer(page.viewForFooter(table, 1));
    ASSERT_TRUE(footer);
    EXPECT_GT(page.heightForFooter(table, 1), 48);
}

// An extra that cannot be set keeps its row in the table, out of sight: Tab never reaches its
// switch, so no key can flip it.
TEST(ModeDetailTest, ARowThatCannotBeSetIsHiddenAndTabNeverReachesItsSwitch) {
    KOQuilOvenFunViewModel catalogue;
    // Air fry: its first extra cannot be set; of the other two, one is switched.
    ASSERT_TRUE(catalogue.setSelectedModeByModeId(QStringLiteral("1")));
    KOQuilOvenFunController page;
    page.setViewModel(&catalogue);
    page.view()->resize(375, 812);
    page.view()->show();
    QApplication::setActiveWindow(page.view());
    QCoreApplication::processEvents();
    KTTableView* table = page.tableView();
    const auto sets = catalogue.curSelectedViewModel()->modeSet();
    int section = -1;
    for (int i = 0; i < sets.size(); ++i)
        if (sets[i]->type() == ModeSetTypeProbeTemp)
            section = i;
    ASSERT_GE(section, 0);
    const auto extras = sets[section]->moreSet();
    ASSERT_EQ(table->numberOfRows(section), extras.size());
    QList<QWidget*> settable;
    QList<QWidget*> unsettable;
    for (int row = 0; row < extras.size(); ++row) {
        auto* cell = qobject_cast<KOQuilOvenModeSetCell*>(table->cellForRow(KTIndexPath(section, row)));
        ASSERT_TRUE(cell) << row;
        EXPECT_EQ(cell->isVisible(), extras[row]->canControlled()) << row;
        // The probe's row shows its target in place of a switch.
        // A switch row is one stop: the row, whose keys toggle its switch.
        if (!extras[row]->canControlled())
            unsettable << cell->switchBtn() << cell;
        else if (cell->switchBtn()->isVisibleTo(cell))
            settable << cell;
    }
    ASSERT_EQ(unsettable.size(), 2);
    ASSERT_EQ(settable.size(), 1);
    ASSERT_TRUE(unsettable.first()->isVisibleTo(unsettable.first()->parentWidget()));

    // From the table, round the whole page more than once.
    table->setFocus(Qt::TabFocusReason);
    QSet<QWidget*> reached;
    for (int i = 0; i < 40; ++i) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus) << i;
        reached.insert(focus);
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    for (QWidget* row : settable) {
        EXPECT_TRUE(reached.contains(row));
        EXPECT_FALSE(reached.contains(qobject_cast<KOQuilOvenModeSetCell*>(row)->switchBtn()));
    }
    for (QWidget* hidden : unsettable)
        EXPECT_FALSE(reached.contains(hidden));
}

// The shipped roast with its oven temperature choosable from 30, so that a probe target can lie
// above the lowest oven temperature.
void writeLowRoastTables(const QString& dir) {
    for (const char* unit : {"C", "F"}) {
        const QString name = QStringLiteral("KOQuil_Property_List_%1.plist").arg(QLatin1String(unit));
        QVariantList modes = KTPropertyList::fromFile(QStringLiteral(":/plists/") + name).toList();
        for (QVariant& m : modes) {
            QVariantMap mode = m.toMap();
            QVariantList sets = mode.value("modeSet").toList();
            for (QVariant& set : sets) {
                QVariantMap s = set.toMap();
                if (s.value("type") == "2")
                    s.insert("minRealValue", "30");
                set = s;
            }
            mode.insert("modeSet", sets);
            m = mode;
        }
        QFile f(QDir(dir).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(KTPropertyList::toXml(modes));
    }
}

TEST(ModeDetailTest, SheetEditsACopyAndRefusesBelowTheProbeTarget) {
    auto clock = KTManualScheduler::installNew();
    QTemporaryDir dir;
    writeLowRoastTables(dir.path());
    KOQuilOvenFunViewModel::setTableDirectory(dir.path());
    KOQuilOvenFunViewModel catalogue;
    KOQuilOvenFunViewModel::setTableDirectory(QString());
    ASSERT_TRUE(catalogue.setSelectedModeByModeId(QStringLiteral("9")));
    KTWindow window;
    KOQuilOvenFunController page;
    page.setViewModel(&catalogue);
    window.setRootViewController(&page);
    window.resize(375, 812);
    auto mode = catalogue.curSelectedViewModel();
    auto extras = mode->getModeSetViewModelByType(ModeSetTypeProbeTemp);
    auto temp = mode->getModeSetViewModelByType(ModeSetTypeTemperature);

    // The probe row opens its sheet with the probe on; OK turns it on with the target.
    page.didSelectRow(page.tableView(), KTIndexPath(2, 2));
    ASSERT_TRUE(page.popupSettingView());
    EXPECT_TRUE(
        page.popupSettingView()->viewModel()->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe)->enable());
    EXPECT_FALSE(extras->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe)->enable());
    page.popupSettingView()->viewModel()->updateCurrentValue(QStringLiteral("70"));
    page.popupSettingView()->commitCallBack();
    EXPECT_EQ(page.popupSettingView(), nullptr);
    EXPECT_TRUE(extras->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe)->enable());
    EXPECT_FALSE(extras->getMoreSetViewModelbyMoreSetType(MoreSetTypeRotate)->enable());
    EXPECT_EQ(extras->currentValue(), QStringLiteral("70"));

    // The temperature sheet refuses an oven temperature below the probe target and stays open.
    page.didSelectRow(page.tableView(), KTIndexPath(0, 0));
    ASSERT_TRUE(page.popupSettingView());
    QPointer<KOPopupSettingView> sheet = page.popupSettingView();
    sheet->viewModel()->updateCurrentValue(QStringLiteral("50"));
    temp->updateCurrentValue(QStringLiteral("190"));
    sheet->commitCallBack();
    EXPECT_EQ(page.popupSettingView(), sheet.data());
    EXPECT_EQ(temp->currentValue(), QStringLiteral("190"));
    sheet->viewModel()->updateCurrentValue(QStringLiteral("200"));
    sheet->commitCallBack();
    EXPECT_EQ(page.popupSettingView(), nullptr);
    EXPECT_EQ(temp->currentValue(), QStringLiteral("200"));

    // Cancelling leaves the live value alone.
    page.didSelectRow(page.tableView(), KTIndexPath(1, 0));
    sheet = page.popupSettingView();
    ASSERT_TRUE(sheet);
    sheet->viewModel()->updateCurrentValue(QStringLiteral("600"));
    sheet->cancel();
    EXPECT_EQ(page.popupSettingView(), nullptr);
    EXPECT_EQ(mode->getModeSetViewModelByType(ModeSetTypeTime)->currentValue(), QStringLiteral("3600"));
    clock->advance(1000);
    window.setRootViewController(nullptr);
    KTScheduler::install(nullptr);
}

// The oven reports the other unit while the probe sheet is open, so the selection moves to the
// roast of the other unit's list: OK turns the probe on there and that mode's rotation off, and
// its rows show it.
// The tip that refuses an oven temperature below the probe's target shows while the sheet stays
// open, so it stands where it covers none of the sheet: not its title, not its wheel, not its OK.
TEST(ModeDetailTest, TheProbeTargetTipCoversNothingOfTheOpenSheet) {
    auto clock = KTManualScheduler::installNew();
    const auto restoreLanguage = qScopeGuard([] { KTLocalization::setLanguage(QStringLiteral("zh_CN")); });
    for (const QString& language :
         {QStringLiteral("zh_CN"), QStringLiteral("en_US"), QStringLiteral("es_US")}) {
        SCOPED_TRACE(language.toStdString());
        KTLocalization::setLanguage(language);
        KOQuilOvenFunViewModel catalogue;
        // Proofing: its oven temperatures reach below the probe targets it offers.
        ASSERT_TRUE(catalogue.setSelectedModeByModeId(QStringLiteral("6")));
        KTWindow window;
        window.resize(375, 812);
        window.makeKeyAndVisible();
        KOWindowCate::setMainWindow(&window);
        auto* page = new KOQuilOvenFunController;
        page->setViewModel(&catalogue);
        window.setRootViewController(page);
        clock->advance(1000);
        QCoreApplication::processEvents();
        auto mode = catalogue.curSelectedViewModel();
        auto extras = mode->getModeSetViewModelByType(ModeSetTypeProbeTemp);
        extras->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe)->updateMoreSetIsEnable(true);
        extras->updateCurrentValue(QStringLiteral("40"));

        // The oven temperature's sheet, turned below the target and confirmed.
        const int section =
            int(mode->modeSet().indexOf(mode->getModeSetViewModelByType(ModeSetTypeTemperature)));
        KTTableViewCell* row = page->tableView()->cellForRow(KTIndexPath(section, 0));
        ASSERT_TRUE(row);
        tapWindow(&window, row->mapTo(&window, row->rect().center()));
        clock->advance(1000);
        QCoreApplication::processEvents();
        QPointer<KOPopupSettingView> sheet = page->popupSettingView();
        ASSERT_TRUE(sheet);
        sheet->viewModel()->updateCurrentValue(QStringLiteral("35"));
        KOButton* ok = sheet->commitBtn();
        tapWindow(&window, ok->mapTo(&window, ok->rect().center()));
        clock->advance(300);
        QCoreApplication::processEvents();
        ASSERT_EQ(page->popupSettingView(), sheet.data()) << "the sheet stays open with the tip";

        KOProgressHUD* tip = nullptr;
        for (KOProgressHUD* hud : window.findChildren<KOProgressHUD*>())
            if (hud->isVisible())
                tip = hud;
        ASSERT_TRUE(tip);
        EXPECT_TRUE(
            tip->label()->text().startsWith(KOLocalized(QStringLiteral("不可低于当前设置的探针温度"))));
        EXPECT_EQ(KTTestSupport::cutOf(tip->label()), "");
        QWidget* panel = tip->bezelView();
        for (QWidget* part : QList<QWidget*>{sheet->titleLabel(), sheet->pickerView(), ok}) {
            SCOPED_TRACE(part->objectName().toStdString());
            ASSERT_TRUE(part->isVisible());
            EXPECT_EQ(KTTestSupport::overlapOf(panel, part), "");
        }
        const QRect panelInWindow(panel->mapTo(&window, QPoint(0, 0)), panel->size());
        EXPECT_LE(panelInWindow.bottom(), sheet->contentView()->mapTo(&window, QPoint(0, 0)).y())
            << "over the dimmed page above the sheet";
        EXPECT_GE(panelInWindow.top(), 0);

        clock->advance(3000);
        sheet->cancel();
        clock->advance(1000);
        window.setRootViewController(nullptr);
        KOWindowCate::setMainWindow(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    KTScheduler::install(nullptr);
}

TEST(ModeDetailTest, AProbeSheetAcceptedAfterAUnitSwitchTurnsTheRotationOff) {
    auto clock = KTManualScheduler::installNew();
    KOQuilOvenFunViewModel catalogue;
    ASSERT_TRUE(catalogue.setSelectedModeByModeId(QStringLiteral("9")));
    KTWindow window;
    KOQuilOvenFunController page;
    page.setViewModel(&catalogue);
    window.setRootViewController(&page);
    window.resize(375, 812);
    const auto extrasOfSelected = [&] {
        return catalogue.curSelectedViewModel()->getModeSetViewModelByType(ModeSetTypeProbeTemp);
    };
    const int section = int(catalogue.curSelectedViewModel()->modeSet().indexOf(extrasOfSelected()));
    const auto rowOf = [&](uint kind) {
        return int(extrasOfSelected()->moreSet().indexOf(
            extrasOfSelected()->getMoreSetViewModelbyMoreSetType(kind)));
    };
    ASSERT_GE(section, 0);
    ASSERT_GE(rowOf(MoreSetTypeProbe), 0);
    ASSERT_GE(rowOf(MoreSetTypeRotate), 0);
    const auto celsius = catalogue.curSelectedViewModel();
    extrasOfSelected()->getMoreSetViewModelbyMoreSetType(MoreSetTypeRotate)->updateMoreSetIsEnable(true);
    ASSERT_FALSE(extrasOfSelected()->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe)->enable());

    page.didSelectRow(page.tableView(), KTIndexPath(section, rowOf(MoreSetTypeProbe)));
    ASSERT_TRUE(page.popupSettingView());
    page.updateSmartShadow(KRVShadowSnapshot(QJsonObject{{"device_status", 1},
                                                         {"device", QJsonObject{{"tempUnit", 1}}},
                                                         {"control", QJsonObject{}},
                                                         {"action", 0}}));
    ASSERT_NE(catalogue.curSelectedViewModel(), celsius);
    ASSERT_EQ(catalogue.curSelectedViewModel()->tempUnit(), QStringLiteral("F"));
    const auto extras = extrasOfSelected();
    ASSERT_TRUE(extras->getMoreSetViewModelbyMoreSetType(MoreSetTypeRotate)->enable());
    ASSERT_TRUE(page.popupSettingView());
    page.popupSettingView()->commitCallBack();
    EXPECT_EQ(page.popupSettingView(), nullptr);
    EXPECT_TRUE(extras->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe)->enable());
    EXPECT_FALSE(extras->getMoreSetViewModelbyMoreSetType(MoreSetTypeRotate)->enable());
    auto* rotation = static_cast<KOQuilOvenModeSetCell*>(
        page.cellForRow(page.tableView(), KTIndexPath(section, rowOf(MoreSetTypeRotate))));
    EXPECT_EQ(rotation->moreViewModel(), extras->getMoreSetViewModelbyMoreSetType(MoreSetTypeRotate));
    EXPECT_FALSE(rotation->switchBtn()->isChecked());
    clock->advance(1000);
    window.setRootViewController(nullptr);
    KTScheduler::install(nullptr);
}

} // namespace

namespace {

TEST(ModeDetailTest, BackGestureShrinksOnePictureOfThePageAndSpringsBackOrPops) {
    auto clock = KTManualScheduler::installNew();
    KTWindow window;
    window.resize(375, 812);
    auto* tab = new KOQuilOvenMenuController;
    auto* nav = new KONavigationController(tab);
    auto* tabs = new KTTabBarController;
    tabs->setTabBar(new QWidget);
    tabs->setViewControllers({nav});
    window.setRootViewController(tabs);
    window.show();
    auto* page = new KOQuilOvenFunController;
    page->setViewModel(tab->viewModel());
    QImage modesPicture(375, 812, QImage::Format_ARGB32);
    modesPicture.fill(Qt::darkGreen);
    page->setBgImage(modesPicture);
    nav->pushViewController(page, false);
    clock->advance(1000);
    QCoreApplication::processEvents();
    ASSERT_EQ(nav->viewControllers().size(), 2);
    // 0.1 s after appearing the tab bar is parked just below the screen.
    const int barHeight = KTPhoneProfile::current().tabBarTotalHeight();
    EXPECT_EQ(tabs->tabBar()->geometry(), QRect(0, 812 + barHeight, 375, barHeight));
    EXPECT_FALSE(page->bgView()->isVisibleTo(page->view()));
    EXPECT_FALSE(page->visualEffectView()->isVisibleTo(page->view()));

    page->edgePanGesture(0, KTGestureRecognizer::StateBegan);
    QPointer<KTSnapshotView> snap = page->snapView();
    ASSERT_TRUE(snap);
    EXPECT_EQ(snap->geometry(), page->view()->rect());
    EXPECT_TRUE(page->bgView()->isVisibleTo(page->view()));
    EXPECT_TRUE(page->visualEffectView()->isVisibleTo(page->view()));
    // The picture shows the page as it was: its start button's colour, not the modes tab's
    // picture that the gesture put behind it.
    const QImage picture = snap->pixmap().toImage();
    const QPoint button = page->commitBtn()->mapTo(page->view(), page->commitBtn()->rect().center());
    const qreal dpr = snap->pixmap().devicePixelRatio();
    EXPECT_EQ(QColor(picture.pixel(button * dpr)).rgb(), QColor(255, 63, 0).rgb());
    const qint64 pictureKey = snap->pixmap().cacheKey();

    page->edgePanGesture(37.5, KTGestureRecognizer::StateChanged);
    EXPECT_NEAR(page->progress(), 0.9, 1e-9);
    EXPECT_NEAR(KTView::transform(snap).m11(), 0.9, 1e-9);
    EXPECT_NEAR(KTView::transform(snap).m22(), 0.9, 1e-9);
    EXPECT_NEAR(snap->cornerRadius(), 12, 1e-6);
    EXPECT_NEAR(KTView::alpha(page->backItem()), 0.6, 1e-6);
    page->edgePanGesture(60, KTGestureRecognizer::StateChanged);
    // One picture for the whole gesture: moves scale it, they do not take it again.
    EXPECT_EQ(page->snapView(), snap.data());
    EXPECT_EQ(snap->pixmap().cacheKey(), pictureKey);
    page->edgePanGesture(-50, KTGestureRecognizer::StateChanged);
    EXPECT_DOUBLE_EQ(page->progress(), 1.0);

    // Released short of the end: everything springs back in 0.3 s.
    page->edgePanGesture(37.5, KTGestureRecognizer::StateChanged);
    page->edgePanGesture(37.5, KTGestureRecognizer::StateEnded);
    EXPECT_DOUBLE_EQ(page->progress(), 1.0);
    clock->advance(150);
    EXPECT_TRUE(page->bgView()->isVisibleTo(page->view()));
    EXPECT_GT(KTView::alpha(page->backItem()), 0.6);
    EXPECT_LT(KTView::alpha(page->backItem()), 1.0);
    clock->advance(200);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(snap.isNull());
    EXPECT_DOUBLE_EQ(KTView::alpha(page->backItem()), 1.0);
    EXPECT_TRUE(KTView::transform(page->view()).isIdentity());
    EXPECT_FALSE(page->bgView()->isVisibleTo(page->view()));
    EXPECT_FALSE(page->visualEffectView()->isVisibleTo(page->view()));
    EXPECT_EQ(nav->viewControllers().size(), 2);

    // A new pull while the page is still springing back takes a fresh picture of the page alone:
    // the shrunken picture of the previous pull is neither kept nor drawn into it.
    page->edgePanGesture(0, KTGestureRecognizer::StateBegan);
    page->edgePanGesture(37.5, KTGestureRecognizer::StateChanged);
    page->edgePanGesture(37.5, KTGestureRecognizer::StateEnded);
    clock->advance(150);
    QPointer<KTSnapshotView> springing = page->snapView();
    ASSERT_TRUE(springing);
    page->edgePanGesture(0, KTGestureRecognizer::StateBegan);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(springing.isNull());
    ASSERT_TRUE(page->snapView());
    EXPECT_EQ(page->view()->findChildren<KTSnapshotView*>().size(), 1);
    EXPECT_DOUBLE_EQ(KTView::alpha(page->backItem()), 1.0);
    // Just above the start button's bottom edge: in a picture with the shrunken one drawn into it
    // the button would stand higher and this point would show the bar.
    const QImage fresh = page->snapView()->pixmap().toImage();
    const QRect startButton(page->commitBtn()->mapTo(page->view(), QPoint(0, 0)), page->commitBtn()->size());
    const QPoint nearBottom(startButton.center().x(), startButton.bottom() - 3);
    EXPECT_EQ(QColor(fresh.pixel(nearBottom * page->snapView()->pixmap().devicePixelRatio())).rgb(),
              QColor(255, 63, 0).rgb());
    // Past a fifth of the width the page pops while the finger is still down.
    page->edgePanGesture(80, KTGestureRecognizer::StateChanged);
    EXPECT_DOUBLE_EQ(KTView::alpha(page->backItem()), 0.2);
    EXPECT_NEAR(KTView::transform(page->view()).m11(), 0.8, 1e-9);
    EXPECT_FALSE(page->bgView()->isVisibleTo(page->view()));
    clock->advance(1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(nav->viewControllers().size(), 1);
    window.setRootViewController(nullptr);
    delete tabs;
    KTScheduler::install(nullptr);
}

TEST(ModeDetailTest, TableRunsUnderBothBarsWithItsContentBetweenThem) {
    struct Case {
        const char* name;
        KTPhoneProfile profile;
    } cases[] = {{"375", KTPhoneProfile::phone375()}, {"414", KTPhoneProfile::phone414()}};
    const KTPhoneProfile previous = KTPhoneProfile::current();
    for (const auto& c : cases) {
        KTPhoneProfile::setCurrent(c.profile);
        const int status = c.profile.statusBarHeight;
        KOQuilOvenFunViewModel catalogue;
        ASSERT_TRUE(catalogue.setSelectedModeByModeId(QStringLiteral("9")));
        KOQuilOvenFunController page;
        page.setViewModel(&catalogue);
        page.view()->resize(c.profile.width, c.profile.height);
        page.view()->show();
        QCoreApplication::processEvents();
        KTTableView* table = page.tableView();
        EXPECT_EQ(table->geometry(), page.view()->rect()) << c.name;
        EXPECT_EQ(page.tableContentInset(), QMargins(0, status + 75, 0, 140)) << c.name;
        // The first row starts 20 below the top bar (status bar + 55).
        EXPECT_EQ(table->rectForRow(KTIndexPath(0, 0)).top(), status + 75) << c.name;
        // Scrolled to the end, the last row and its 48-pt footer end 140 above the bottom, clear of
        // the start button's bar.
        table->setContentOffset(table->maximumContentOffset());
        const QRect last = table->rectForRow(KTIndexPath(2, 3));
        const double lastBottomOnScreen = last.bottom() + 1 - table->contentOffset().y();
        if (table->contentSize().height() > table->height())
            EXPECT_NEAR(lastBottomOnScreen + 48 + 140, c.profile.height, 1) << c.name;
        else
            EXPECT_LE(lastBottomOnScreen + 48 + 140, c.profile.height) << c.name;
        const int bar = 38 + c.profile.tabBarTotalHeight();
        EXPECT_LE(lastBottomOnScreen, c.profile.height - bar) << c.name;

        // Nothing to adjust: the note's footer fills the space between the two insets.
        ASSERT_TRUE(catalogue.setSelectedModeByModeId(QStringLiteral("4")));
        EXPECT_DOUBLE_EQ(page.heightForFooter(table, 1), c.profile.height - (status + 75) - 140) << c.name;
    }
    KTPhoneProfile::setCurrent(previous);
}

} // namespace

namespace {

// What the screen shows of the window once the paints it has asked for are done: the window's
// backing store, painted region by region as on a real display (a grab of the widgets would draw
// everything afresh and hide what the screen never got).
QImage screenPicture(QWidget* window) {
    QCoreApplication::processEvents();
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(window, &request);
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The share of the picture's pixels within `tolerance` of the reference in every channel.
double sameShare(const QImage& picture, const QImage& reference, int tolerance = 0) {
    if (picture.size() != reference.size() || picture.isNull())
        return 0;
    qint64 same = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            same += qAbs(qRed(a[x]) - qRed(b[x])) <= tolerance &&
                    qAbs(qGreen(a[x]) - qGreen(b[x])) <= tolerance &&
                    qAbs(qBlue(a[x]) - qBlue(b[x])) <= tolerance;
    }
    return double(same) / (qint64(picture.width()) * picture.height());
}

// How far the picture is from the reference: the mean difference of their channels (0 the same).
double distance(const QImage& picture, const QImage& reference) {
    qint64 sum = 0;
    for (int y = 0; y < reference.height(); ++y)
        for (int x = 0; x < reference.width(); ++x) {
            const QRgb a = picture.pixel(x, y), b = reference.pixel(x, y);
            sum += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
        }
    return double(sum) / (3.0 * reference.width() * reference.height());
}

// The window drawn afresh from its widgets, as the screen should show it.
QImage freshPicture(QWidget* window) {
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// The zoom as the screen shows it, frame by frame: going in, the page grows out of the tile, a
// little more of it in place every frame; going back it shrinks into the tile while the tile
// fades in, and the modes tab is whole again at the end. Every frame on the screen is the one the
// widgets draw, with no trace of earlier frames.
TEST_F(ModesPagesTest, TheZoomGrowsAndShrinksOnTheScreenFrameByFrame) {
    reportAndWait(onlineReport());
    ModesTabs app(window.get());
    clock->advance(0);
    QCoreApplication::processEvents();
    const auto modes = app.menu->viewModel()->modelArr();
    qsizetype item = 0;
    while (item < modes.size() && modes.at(item)->modeName() != QStringLiteral("烘烤"))
        ++item;
    ASSERT_LT(item, modes.size());
    const KTIndexPath ip(0, int(item));
    app.menu->collectionView()->scrollToItem(ip, KTCollectionView::ScrollPositionCenteredVertically, false);
    clock->advance(0);
    KTCollectionViewCell* tile = app.menu->collectionView()->cellForItem(ip);
    ASSERT_TRUE(tile);
    const QRect tileArea(tile->mapTo(window.get(), QPoint(0, 0)), tile->size());
    const QPoint spot = tileArea.center();
    const QImage tab = screenPicture(window.get());
    const double tileShare = double(tile->width() * tile->height()) / (window->width() * window->height());
    // Blending (alpha, smooth scaling) may round a channel differently from one drawing to the next.
    const int blending = 3;
    auto expectScreenIsFresh = [&](const QImage& frame, const QString& what) {
        EXPECT_GT(sameShare(frame, freshPicture(window.get()), blending), 0.995)
            << what.toStdString() << ": the screen shows what the widgets draw";
    };

    // Going in; the page as it stands once in place is the reference.
    tapWindow(window.get(), spot);
    clock->advance(1);
    clock->advance(0);
    QList<QImage> pushFrames;
    for (int at = 50; at < KOZoomTransitionAnimator::kDurationMs; at += 50) {
        clock->advance(50);
        pushFrames << screenPicture(window.get());
        expectScreenIsFresh(pushFrames.last(), QStringLiteral("in at %1 ms").arg(at));
    }
    clock->advance(1000);
    ASSERT_FALSE(app.modesNav->isTransitioning());
    auto* page = dynamic_cast<KOQuilOvenFunController*>(app.modesNav->topViewController());
    ASSERT_TRUE(page);
    const QImage pageShown = screenPicture(window.get());
    EXPECT_EQ(sameShare(pageShown, freshPicture(window.get())), 1.0) << "the page in place is whole";
    QWidget* under = window->childAt(spot);
    EXPECT_TRUE(under && under->isVisible() && isOrIsIn(under, page->view()))
        << "the page takes the tile's place";
    QList<double> grown;
    for (const QImage& frame : std::as_const(pushFrames))
        grown << sameShare(frame, pageShown);
    SCOPED_TRACE(::testing::PrintToString(grown));
    for (qsizetype i = 2; i < grown.size(); ++i)
        EXPECT_GT(grown.at(i), grown.at(i - 1) + 0.02) << "frame " << i << ": the page grows";
    EXPECT_LT(grown.at(2), 0.9) << "half way in, the page is not yet in place";

    // Going back; the page shrinks towards its tile, the tile fades in, the tab comes back whole.
    app.modesNav->popViewController(true);
    clock->advance(0);
    QList<double> left, tileBack;
    for (int at = 50; at < KOZoomTransitionAnimator::kDurationMs; at += 50) {
        clock->advance(50);
        const QImage frame = screenPicture(window.get());
        expectScreenIsFresh(frame, QStringLiteral("back at %1 ms").arg(at));
        left << sameShare(frame, pageShown);
        tileBack << distance(frame.copy(tileArea), tab.copy(tileArea));
    }
    SCOPED_TRACE(::testing::PrintToString(left));
    SCOPED_TRACE(::testing::PrintToString(tileBack));
    // Late in the way back the page fades out over the tab, so the measure holds for the first
    // frames.
    for (qsizetype i = 1; i < 3; ++i)
        EXPECT_LT(left.at(i), left.at(i - 1) - 0.02) << "frame " << i << ": the page shrinks";
    EXPECT_LT(left.at(2), 0.9) << "half way back, the page is no longer whole";
    EXPECT_GT(left.at(2), tileShare) << "half way back, more than the tile is still page";
    for (qsizetype i = 2; i < tileBack.size(); ++i)
        EXPECT_LT(tileBack.at(i), tileBack.at(i - 1)) << "frame " << i << ": the tile fades in";
    EXPECT_LT(tileBack.last(), tileBack.at(1) / 2) << "late on the way back, the tile is mostly there";
    clock->advance(1000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(app.modesNav->isTransitioning());
    EXPECT_EQ(sameShare(screenPicture(window.get()), tab), 1.0) << "the modes tab is whole again";
    under = window->childAt(spot);
    EXPECT_TRUE(under && under->isVisible() && isOrIsIn(under, tile)) << "the tile is back under the finger";
    window->setRootViewController(nullptr);
    clock->advance(1000);
}

// The mode page's arrow and its pull both take it back to the modes tab; so do Escape, the mouse's
// back button and Alt+Left, with the tab in view and under the pointer again.
// A sheet opened from a row of the mode page by the keyboard gives the focus back to that row, with
// its ring, as it closes by OK or by Escape: the new value rebuilds the rows (other cells then
// show them), and the sheet slides in and out as it does on screen, a frame at a time.
TEST(ModeDetailTest, ClosingASheetGivesTheFocusBackToTheRowThatOpenedIt) {
    auto clock = KTManualScheduler::installNew();
    KOQuilOvenFunViewModel catalogue;
    ASSERT_TRUE(catalogue.setSelectedModeByModeId(QStringLiteral("8")));
    KTWindow window;
    KOQuilOvenFunController page;
    page.setViewModel(&catalogue);
    window.setRootViewController(&page);
    window.resize(375, 812);
    window.show();
    QApplication::setActiveWindow(&window);
    const auto frames = [&clock](int ms) {
        for (int t = 0; t < ms; t += 16) {
            clock->advance(16);
            QApplication::processEvents();
        }
    };
    frames(500);
    QWidget* ring = KTKeyboard::of(&window)->focusRing();
    const auto focusedRow = []() -> KOQuilOvenModeSetCell* {
        return qobject_cast<KOQuilOvenModeSetCell*>(QApplication::focusWidget());
    };
    struct Case {
        const char* row;
        Qt::Key close;
    } cases[] = {{"温度", Qt::Key_Return},     {"温度", Qt::Key_Escape},     {"烹饪时间", Qt::Key_Escape},
                 {"烹饪时间", Qt::Key_Return}, {"食物探针", Qt::Key_Escape}, {"食物探针", Qt::Key_Return}};
    for (const Case& c : cases) {
        const QString name = KOLocalized(QString::fromUtf8(c.row));
        SCOPED_TRACE(name.toStdString() + (c.close == Qt::Key_Return ? " OK" : " Escape"));
        for (int i = 0; i < 20 && !(focusedRow() && focusedRow()->nameLab()->text() == name); ++i)
            KTTestSupport::pressKey(&window, Qt::Key_Tab);
        KOQuilOvenModeSetCell* opener = focusedRow();
        ASSERT_TRUE(opener && opener->nameLab()->text() == name);
        const KTIndexPath row = opener->indexPath();
        KTTestSupport::pressKey(&window, Qt::Key_Return);
        frames(700);
        ASSERT_TRUE(page.popupSettingView());
        if (c.close == Qt::Key_Return)
            KTTestSupport::pressKey(&window, Qt::Key_Down);
        frames(300);
        KTTestSupport::pressKey(&window, c.close);
        frames(700);
        EXPECT_EQ(page.popupSettingView(), nullptr);
        KOQuilOvenModeSetCell* back = focusedRow();
        ASSERT_TRUE(back) << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
        EXPECT_EQ(back->nameLab()->text(), name);
        EXPECT_EQ(back->indexPath(), row);
        EXPECT_TRUE(back->isVisible() && KTTestSupport::isOnTop(back));
        EXPECT_TRUE(ring->isVisible() && KTTestSupport::ringMarks(ring, back));
    }
    frames(1000);
    window.setRootViewController(nullptr);
    KTScheduler::install(nullptr);
}

// The modes tab alone in a tab bar on a window, on a manual clock; taken down in order.
struct ModesTabOnScreen {
    ModesTabOnScreen() {
        window.resize(375, 812);
        tabs->setTabBar(new QWidget);
        tabs->setViewControllers({nav});
        window.setRootViewController(tabs);
        window.show();
    }
    ~ModesTabOnScreen() {
        window.setRootViewController(nullptr);
        delete tabs;
        KTScheduler::install(nullptr);
    }
    std::shared_ptr<KTManualScheduler> clock = KTManualScheduler::installNew();
    KTWindow window;
    KOQuilOvenMenuController* tab = new KOQuilOvenMenuController;
    KONavigationController* nav = new KONavigationController(tab);
    KTTabBarController* tabs = new KTTabBarController;
};

TEST(ModeDetailTest, TheBackKeysLeaveThePageAsItsArrowDoes) {
    for (KTTestSupport::BackKey key : KTTestSupport::AllBackKeys) {
        SCOPED_TRACE(KTTestSupport::backKeyName(key));
        ModesTabOnScreen screen;
        const auto& clock = screen.clock;
        KTWindow& window = screen.window;
        KOQuilOvenMenuController* tab = screen.tab;
        KONavigationController* nav = screen.nav;
        QPointer<KOQuilOvenFunController> page = new KOQuilOvenFunController;
        page->setViewModel(tab->viewModel());
        nav->pushViewController(page, false);
        clock->advance(1000);
        QCoreApplication::processEvents();
        const QPoint at = window.rect().center();
        QWidget* under = window.childAt(at);
        ASSERT_TRUE(under && page->view()->isAncestorOf(under));
        KTTestSupport::pressBackKey(&window, key, at);
        clock->advance(1000);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(page.isNull());
        EXPECT_EQ(nav->viewControllers().size(), 1);
        QWidget* now = window.childAt(at);
        EXPECT_TRUE(now && tab->view()->isAncestorOf(now));
    }
}

// Each visit to a mode page starts where the first did: left from its start button and opened
// again, the page never offers that button to the next Return.
TEST(ModeDetailTest, AModePageOpenedAgainStartsOnItsFirstStopNotOnItsStartButton) {
    ModesTabOnScreen screen;
    const auto& clock = screen.clock;
    KTWindow& window = screen.window;
    KOQuilOvenMenuController* tab = screen.tab;
    KONavigationController* nav = screen.nav;
    QApplication::setActiveWindow(&window);
    const auto step = [&clock] {
        clock->advance(1000);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    step();
    // The keyboard in use: a Tab on the modes tab.
    KTTestSupport::pressKey(&window, Qt::Key_Tab);
    const auto stop = [](QWidget* w) {
        if (auto* row = qobject_cast<KOQuilOvenModeSetCell*>(w))
            return row->nameLab()->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            return button->text();
        return KTTestSupport::describe(w);
    };
    QString firstStop;
    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE("visit " + std::to_string(visit));
        QPointer<KOQuilOvenFunController> page = new KOQuilOvenFunController;
        page->setViewModel(tab->viewModel());
        nav->pushViewController(page, true);
        step();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && page->view()->isAncestorOf(focus))
            << KTTestSupport::describe(focus).toStdString();
        EXPECT_NE(focus, page->commitBtn());
        EXPECT_TRUE(focus->isVisible());
        if (visit == 1)
            firstStop = stop(focus);
        EXPECT_EQ(stop(focus), firstStop);
        for (int i = 0; i < 30 && QApplication::focusWidget() != page->commitBtn(); ++i)
            KTTestSupport::pressKey(&window, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), page->commitBtn());
        KTTestSupport::pressKey(&window, Qt::Key_Escape);
        step();
        EXPECT_TRUE(page.isNull());
    }
}

// The arrow at the top left is a stop of the page's Tab cycle like every control a finger reaches,
// it is what a finger at its centre presses, and Return on it leaves the page.
TEST(ModeDetailTest, TabReachesTheBackArrowAndReturnOnItLeavesThePage) {
    ModesTabOnScreen screen;
    const auto& clock = screen.clock;
    KTWindow& window = screen.window;
    KOQuilOvenMenuController* tab = screen.tab;
    KONavigationController* nav = screen.nav;
    QApplication::setActiveWindow(&window);
    QPointer<KOQuilOvenFunController> page = new KOQuilOvenFunController;
    page->setViewModel(tab->viewModel());
    nav->pushViewController(page, false);
    clock->advance(1000);
    QCoreApplication::processEvents();
    auto* arrow = page->view()->findChild<QWidget*>(QStringLiteral("modeBack"));
    ASSERT_TRUE(arrow && arrow->isVisible());
    const QPoint centre = arrow->mapTo(&window, arrow->rect().center());
    QWidget* under = QApplication::widgetAt(window.mapToGlobal(centre));
    EXPECT_TRUE(under && (under == arrow || arrow->isAncestorOf(under)))
        << KTTestSupport::describe(under).toStdString();

    const KTTestSupport::TabWalk walk = KTTestSupport::walkTabCycle(&window);
    EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(std::any_of(walk.visited.begin(), walk.visited.end(),
                            [arrow](const QPointer<QWidget>& w) { return w.data() == arrow; }));
    for (int i = 0; i < 30 && QApplication::focusWidget() != arrow; ++i)
        KTTestSupport::pressKey(&window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), arrow);
    EXPECT_TRUE(KTTestSupport::ringMarks(KTKeyboard::of(&window)->focusRing(), arrow));
    KTTestSupport::pressKey(&window, Qt::Key_Return);
    clock->advance(1000);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(nav->viewControllers().size(), 1);
    QWidget* now = window.childAt(window.rect().center());
    EXPECT_TRUE(now && tab->view()->isAncestorOf(now));
}

// A first bake started by keys alone from a mode page, with the oven tab never opened before:
// Return on "开始烘焙", then on the probe note's "知道了" where the note comes. The oven takes it up
// and the app hands over to the oven tab, where the focus and its ring are on the cook's "烹饪设置"
// (never on a title above it), and so again at the next start.
TEST_F(ModesPagesTest, AStartByKeysLandsOnTheCooksSettingsOnTheOvenTab) {
    for (const bool note : {true, false}) {
        SCOPED_TRACE(note ? "through the probe note" : "without the note");
        reportAndWait(onlineReport());
        ModesTabs app(window.get());
        KOControlViewController* ovenTab = app.withOvenTab();
        clock->advance(1000);
        QCoreApplication::processEvents();
        QApplication::setActiveWindow(window.get());
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE(start == 1 ? "first start" : "second start");
            KOQuilOvenFunViewModel::updateHadShowNotePreheatWhileProbeInsert(!note);
            QPointer<KOQuilOvenFunController> page = openMode(app.menu->viewModel(), QStringLiteral("8"));
            app.modesNav->pushViewController(page, false);
            clock->advance(1000);
            QCoreApplication::processEvents();
            for (int i = 0; i < 30 && QApplication::focusWidget() != page->commitBtn(); ++i)
                KTTestSupport::pressKey(window.get(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), page->commitBtn());
            KTTestSupport::pressKey(window.get(), Qt::Key_Return);
            if (note) {
                ASSERT_TRUE(noteAlert());
                clock->advance(1000);
                QCoreApplication::processEvents();
                KTTestSupport::pressKey(window.get(), Qt::Key_Return);
            }
            ASSERT_TRUE(KTTestSupport::waitUntil([&] { return starts().size() == start; }));
            // The oven answers while the note still fades out.
            auto running = onlineReport({{"ovenStatus", 1}, {"cookingStatus", 1}});
            running.insert("action", 4);
            running.insert("control", QJsonObject{{"recipeMenu", 8}});
            reportAndWait(running);
            for (int t = 0; t < 1500; t += 16) {
                clock->advance(16);
                QCoreApplication::processEvents();
            }
            ASSERT_EQ(app.tabs->selectedIndex(), TabIndexOven);
            EXPECT_FALSE(noteAlert());
            QWidget* settings = ovenTab->cookingView()->cookSettingBtn();
            ASSERT_TRUE(settings->isVisible() && KTTestSupport::isOnTop(settings));
            EXPECT_EQ(QApplication::focusWidget(), settings)
                << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
            QWidget* ring = KTKeyboard::of(window.get())->focusRing();
            EXPECT_TRUE(ring->isVisible() && KTTestSupport::ringMarks(ring, settings));
            // The oven is done; the person goes back to the modes for the next start.
            reportAndWait(onlineReport());
            app.tabs->setSelectedIndex(TabIndexModes);
            clock->advance(1000);
            QCoreApplication::processEvents();
        }
        window->setRootViewController(nullptr);
        clock->advance(1000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        oven->clear();
    }
}
