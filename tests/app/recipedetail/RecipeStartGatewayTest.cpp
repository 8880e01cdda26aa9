#include "GatewayFixture.h"

#include "modes/KOQuilOvenFunViewModel.h"
#include "modes/KOQuilVideoPullRequest.h"
#include "oven/KOControlViewController.h"
#include "oven/KOWaitingView.h"
#include "recipedetail/KOMenuDetailController.h"
#include "session/KOLoginUtil.h"
#include "session/KOOvenDeviceModel.h"
#include "session/KOUserInfo.h"
#include "shell/ComponentLaunch.h"
#include "widgets/KOStatusAlert.h"
#include <TestOvenRecordStates.h>

#include <KPNetworkURLRequest.h>
#include <KTButton.h>
#include <KTLabel.h>
#include <KTLocalization.h>
#include <KTNotificationCenter.h>
#include <KTWindow.h>
#include <TestOvenTabs.h>
#include <TestRequestSender.h>

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QScopeGuard>
#include <QTest>

using KTTestSupport::waitUntil;

namespace {

QString steps(int cookTime, bool probe) {
    return QString::fromUtf8(QJsonDocument(QJsonArray{QJsonObject{{"position", 1},
                                                                  {"opts", QJsonObject{{"cookTime", cookTime},
                                                                                       {"probeEnable", probe},
                                                                                       {"ovenTemp", 200},
                                                                                       {"cookMode", 1}}}}})
                                 .toJson(QJsonDocument::Compact));
}

QJsonObject recipe(bool probe) {
    QJsonArray programmes;
    for (const char* w : {"300", "500"})
        programmes.append(QJsonObject{{"id", QStringLiteral("p%1").arg(w)},
                                      {"weight", w},
                                      {"code", steps(600, probe)},
                                      {"control_step", steps(600, probe)},
                                      {"weightUnit", "g"}});
    return QJsonObject{
        {"code", 0},
        {"data", QJsonObject{{"id", "20001"},
                             {"name", "烤红薯"},
                             {"lang", "zh_CN"},
                             {"setings",
                              QJsonArray{QJsonObject{{"fieldName", "weight"},
                                                     {"paramName", "食材重量"},
                                                     {"value", QJsonArray{QJsonObject{{"value", "300"}},
                                                                          QJsonObject{{"value", "500"}}}}}}},
                             {"control_steps", programmes}}}};
}

QJsonObject idle(int loadedFood, int probe = 0) {
    return QJsonObject{{"action", 0},
                       {"device", QJsonObject{{"ovenStatus", 0},
                                              {"cookingStatus", 0},
                                              {"loadedFood", loadedFood},
                                              {"probeInsert", probe}}},
                       {"control", QJsonObject{{"recipeMenu", 0}}}};
}

// The recipe detail page on a session whose gateway talks to an oven peer on a real broker.
class RecipeStartGateway : public GatewayFixture {
protected:
    void SetUp() override {
        GatewayFixture::SetUp();
        if (HasFatalFailure())
            return;
        KTLocalization::setLanguage(QStringLiteral("zh_CN"));
        ComponentLaunch::shareLaunch()->setNetworkStatus(2);
        KTNotificationCenter::defaultCenter().post(KOLoginUtil::CheckVersionFinishNotification);
        ASSERT_TRUE(connectAndSync());
        window.makeKeyAndVisible();
        ovenTabs = std::make_unique<TestOvenTabs>(window);
    }

    std::unique_ptr<KOMenuDetailController> openPage(bool probe) {
        auto page = std::make_unique<KOMenuDetailController>(&sender);
        page->setCookId(QStringLiteral("20001"));
        page->view()->resize(375, 812);
        EXPECT_TRUE(sender.answer(KPNetworkResponse(1, KPNetworkURLRequest(),
                                                    QJsonDocument(recipe(probe)).toJson(), 200, QString())));
        return page;
    }

    // Answers the pages' detail loads; outlives every page a test opens.
    TestRequestSender sender;
    // The shell's tabs on the key window: a page that sees its start running moves the app to the
    // oven tab.
    KTWindow window;
    std::unique_ptr<TestOvenTabs> ovenTabs;

    // Ready alerts ("烤箱已就绪") on screen.
    static int readyAlerts() {
        int n = 0;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* alert = qobject_cast<KOStatusAlert*>(w))
                n += alert->titleLabel()->text() == QStringLiteral("烤箱已就绪") ? 1 : 0;
        return n;
    }

    // The start documents (action 4) the oven received.
    QList<QJsonObject> starts() const { return queries(4); }
    static QJsonObject controlOf(const QJsonObject& doc) {
        return doc.value("state").toObject().value("desired").toObject().value("control").toObject();
    }
};

} // namespace

TEST_F(RecipeStartGateway, StartReachesTheOvenAndItsRunningReportLeavesThePage) {
    report(idle(1), 5);
    ASSERT_TRUE(waitUntil([&] { return heldVersion() == 5; }));
    auto page = openPage(false);
    page->viewModel()->pickerSettingItem(0, 0, 1); // 500
    ASSERT_TRUE(page->commitBtn()->isEnabled());
    page->commitBtn()->click();
    ASSERT_TRUE(waitUntil([&] { return !starts().isEmpty(); }));
    const QJsonObject doc = starts().first();
    EXPECT_EQ(doc.value("version").toInteger(), 5);
    QJsonObject control = controlOf(doc);
    EXPECT_EQ(control.value("userMemberId"), QJsonValue("U7"));
    EXPECT_EQ(control.value("userMemberNickname"), QJsonValue("Chef"));
    EXPECT_FALSE(control.contains("recipeCookingStatus")); // the food is in
    control.remove("userMemberId");
    control.remove("userMemberNickname");
    // The 500 g programme, the one chosen, not the one an earlier read had left behind.
    QFile golden(QStringLiteral(RECIPES_GOLDEN_DIR "/recipe_start_published_500g.json"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(golden.readAll()).object(), control);
    // A quick second tap is swallowed by the button.
    page->commitBtn()->click();
    EXPECT_TRUE(page->isClickedCookBtn());
    EXPECT_EQ(ovenTabs->ovenSwitches(), 0);

    // Taking the programme and waiting for food is not yet running.
    QJsonObject waiting = idle(1);
    waiting.insert("device", QJsonObject{{"ovenStatus", 1}, {"cookingStatus", 10}, {"loadedFood", 1}});
    waiting.insert("control", QJsonObject{{"recipeMenu", 10}});
    report(waiting, 6);
    ASSERT_TRUE(waitUntil([&] { return heldVersion() == 6; }));
    EXPECT_EQ(ovenTabs->ovenSwitches(), 0);
    EXPECT_TRUE(page->isClickedCookBtn());

    QJsonObject running = waiting;
    running.insert("device", QJsonObject{{"ovenStatus", 1}, {"cookingStatus", 1}, {"loadedFood", 1}});
    report(running, 7);
    ASSERT_TRUE(waitUntil([&] { return ovenTabs->ovenSwitches() > 0; }));
    EXPECT_FALSE(page->isClickedCookBtn());
    EXPECT_EQ(page->commitBtn()->title(), QStringLiteral("预热中"));
    EXPECT_EQ(starts().size(), 1);
}

// The app knows an oven is off the link from the oven's record before any report says it. The
// recipe's start and the oven tab read the record alike: a start that goes out never lands the
// user on a tab showing the oven disconnected, and one that goes to the oven tab sends nothing
// and lands on a tab that says why.
TEST_F(RecipeStartGateway, TheStartAndTheOvenTabReadTheOvenRecordAlike) {
    report(idle(1), 5);
    ASSERT_TRUE(waitUntil([&] { return heldVersion() == 5; }));
    KOUserInfo* session = KOUserInfo::userInfo();
    const KOOvenDeviceModelPtr record = session->currDeviceModel();
    ASSERT_TRUE(record);
    const auto restore = testRestoreOvenRecord(session, record);
    for (const TestOvenRecordCase& c : kTestOvenRecordCases) {
        SCOPED_TRACE(c.name);
        // The oven tab, standing on an online oven's report and record before the record
        // changes, as when an oven drops off the link.
        record->setDevice_status(1);
        session->setDeviceModel(record);
        session->setCurrDeviceModel(record);
        KOControlViewController ovenTab;
        ovenTab.view()->resize(375, 812);
        ovenTab.funViewModel()->setVideoPullTransport(
            [](const std::shared_ptr<KOQuilVideoPullRequest>&,
               std::function<void(const KPNetworkResponse&)>) { return KTDisposable(); });
        ovenTab.view()->show();
        QApplication::processEvents();
        record->setDevice_status(c.status);
        session->setDeviceModel(c.hasRecord ? record : nullptr);
        session->setCurrDeviceModel(c.hasRecord ? record : nullptr);
        oven->clear();
        const int switches = ovenTabs->ovenSwitches();
        auto page = openPage(false);
        page->view()->show();
        QApplication::processEvents();
        KTButton* start = page->commitBtn();
        ASSERT_TRUE(start->isEnabled());
        const QPoint spot = start->mapTo(page->view(), start->rect().center());
        QWidget* pressed = page->view()->childAt(spot);
        ASSERT_TRUE(pressed && (pressed == start || start->isAncestorOf(pressed)));
        QTest::mouseClick(pressed, Qt::LeftButton, {}, pressed->mapFrom(page->view(), spot));
        ASSERT_TRUE(gatewaySentinelPassed());
        EXPECT_EQ(starts().size(), c.offLink ? 0 : 1);
        EXPECT_EQ(ovenTabs->ovenSwitches() - switches, c.offLink ? 1 : 0);

        KOWaitingView* card = ovenTab.waitingView();
        ASSERT_TRUE(card);
        EXPECT_TRUE(card->isVisible());
        EXPECT_EQ(card->topLabel()->text(),
                  c.offLink ? QStringLiteral("烤箱已断开") : QStringLiteral("准备烹饪！"));
    }
}

TEST_F(RecipeStartGateway, WithoutAShadowTheTapOnlyGoesToTheOvenTab) {
    ASSERT_EQ(heldVersion(), -1);
    auto page = openPage(false);
    const int alerts = readyAlerts();
    page->commitBtn()->click();
    EXPECT_EQ(ovenTabs->ovenSwitches(), 1); // once, and that ends the tap
    EXPECT_FALSE(page->isClickedCookBtn());
    EXPECT_EQ(readyAlerts(), alerts);
    // A later round trip through the broker shows that nothing was sent before it.
    report(idle(0), 2);
    ASSERT_TRUE(waitUntil([&] { return heldVersion() == 2; }));
    EXPECT_TRUE(starts().isEmpty());
}

TEST_F(RecipeStartGateway, TheReadyAlertFollowsOnlyAStartThatWentOut) {
    report(idle(0), 3);
    ASSERT_TRUE(waitUntil([&] { return heldVersion() == 3; }));
    auto page = openPage(false);
    gateway->disConnectMQTTService();
    ASSERT_TRUE(waitUntil([&] { return !gateway->isConnectedSucc(); }));
    const int alerts = readyAlerts();
    page->commitBtn()->click();
    EXPECT_EQ(readyAlerts(), alerts);
    EXPECT_FALSE(page->isClickedCookBtn()); // nothing to wait for
    EXPECT_EQ(ovenTabs->ovenSwitches(), 0);

    ASSERT_TRUE(connectAndSync());
    clock->advance(600); // past the button's half second
    page->commitBtn()->click();
    ASSERT_TRUE(waitUntil([&] { return !starts().isEmpty(); }));
    EXPECT_EQ(readyAlerts(), alerts + 1);
    EXPECT_TRUE(page->isClickedCookBtn());
    EXPECT_EQ(controlOf(starts().first()).value("recipeCookingStatus"), QJsonValue(10));
}

TEST_F(RecipeStartGateway, NoFoodStartsAndWaitsWhileABusyOvenRefuses) {
    report(idle(0), 3);
    ASSERT_TRUE(waitUntil([&] { return heldVersion() == 3; }));
    auto page = openPage(true); // needs the probe, but the no-food path does not ask for it
    page->commitBtn()->click();
    ASSERT_TRUE(waitUntil([&] { return !starts().isEmpty(); }));
    EXPECT_EQ(controlOf(starts().first()).value("recipeCookingStatus"), QJsonValue(10));

    // A working oven: nothing more is sent.
    QJsonObject working = idle(1);
    working.insert("action", 4);
    report(working, 4);
    ASSERT_TRUE(waitUntil([&] { return heldVersion() == 4; }));
    auto second = openPage(false);
    second->commitBtn()->click();
    ASSERT_TRUE(gatewaySentinelPassed());
    EXPECT_EQ(starts().size(), 1);
}

// A self-clean that ends while the page is open: its report names no programme any more, and the
// start goes out instead of sending the app to the oven tab on every tap.
TEST_F(RecipeStartGateway, ARecipeStartsOnceASelfCleanHasEnded) {
    QJsonObject cleaning = idle(1);
    cleaning.insert("device", QJsonObject{{"ovenStatus", 1}, {"cookingStatus", 3}, {"loadedFood", 1}});
    cleaning.insert("control", QJsonObject{{"recipeMenu", 12}});
    report(cleaning, 3);
    ASSERT_TRUE(waitUntil([&] { return heldVersion() == 3; }));
    auto page = openPage(false);
    page->commitBtn()->click();
    EXPECT_EQ(ovenTabs->ovenSwitches(), 1); // cleaning: the oven tab shows it

    report(idle(1), 4);
    ASSERT_TRUE(waitUntil([&] { return heldVersion() == 4; }));
    clock->advance(600); // past the button's half second
    page->commitBtn()->click();
    ASSERT_TRUE(waitUntil([&] { return !starts().isEmpty(); }));
    EXPECT_EQ(ovenTabs->ovenSwitches(), 1);
    EXPECT_TRUE(page->isClickedCookBtn());
    ASSERT_EQ(starts().size(), 1);
    EXPECT_EQ(starts().first().value("version").toInteger(), 4);
    EXPECT_EQ(controlOf(starts().first()).value("recipeMenu"), QJsonValue(10));
}
