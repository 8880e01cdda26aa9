// The oven tab's changes to a running programme, from the page buttons, the cook-setting panel
// and the change sheets to what a real broker carries to a peer playing the oven. The expected
// documents are in golden/change_commands.json; and the status page's temperature-list query.
#include "../cooking/CookingTestSupport.h"
#include "../devicelink/GatewayFixture.h"

#include "cooking/KOCookingViewModel.h"
#include "modes/KOQuilOvenFunViewModel.h"
#include "oven/KOControlCookSetting.h"
#include "oven/KOStatusViewModel.h"
#include "session/KOLoginUtil.h"
#include "settingsheets/KOCookSettingControl.h"
#include "settingsheets/KOModeSetPickerView.h"
#include "settingsheets/KOModifyCookStatusView.h"
#include "settingsheets/KOQuilOvenModeSetCell.h"
#include "shadow/KOControlViewModel.h"
#include "shell/ComponentLaunch.h"
#include "widgets/KOProgressHUD.h"
#include <KTBoxView.h>
#include <TestTextCheck.h>

#include <KTLocalization.h>
#include <KTPropertyList.h>
#include <KTViewController.h>
#include <KTWindow.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

namespace {

// Maps each change's name to the document expected for it. A file that can't be opened fails the
// expectation here and gives an empty object, because a function that returns a value can't use
// ASSERT.
QJsonObject goldenDocuments() {
    QFile f(KTTestSupport::sourceDir() + QStringLiteral("/tests/app/oven/golden/change_commands.json"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(f.readAll()).object();
}

// A test step goes in a fixed order: running() puts the oven in a state, an action on setting
// follows, and nextCommand() or expectNothingSent() reads what reached the oven. Both of those
// clear the oven's record, so steps can follow one another within a test.
class ChangeCommandsTest : public GatewayFixture {
public:
    void SetUp() override {
        GatewayFixture::SetUp();
        ComponentLaunch::shareLaunch()->setNetworkStatus(NetworkStatusWiFi);
        // The app's version check has finished: received shadows are let in.
        KTNotificationCenter::defaultCenter().post(KOLoginUtil::CheckVersionFinishNotification);
        window.resize(375, 812);
        // The page must be the window's root before a test acts: sheets open from the page, and
        // tipText() looks for the tip on this window.
        window.setRootViewController(&page);
        // The cooking card's model, as the card makes it.
        card.setUserTimer(true);
        ASSERT_TRUE(connectAndSync());
        // Drops what connecting and syncing brought to the oven, so a test counts only its own
        // messages.
        oven->clear();
    }
    void TearDown() override {
        // The sheet and panel are closed and the clock moved on while the page is still the
        // window's root, so their closing runs before the page is taken away.
        setting.closeChangeSheet();
        setting.closePanel();
        clock->advance(1000);
        window.setRootViewController(nullptr);
        GatewayFixture::TearDown();
    }

    // The oven reports a programme; the tab's two view models take it as the page hands it on.
    void running(const QJsonObject& device, const QJsonObject& control) {
        // Device and control fields given by the caller go into the shadow. Its own version is
        // removed because report() gets the version separately, one higher than the last report's.
        QJsonObject reported = ovenShadow(device, control);
        reported.remove("version");
        report(reported, ++version);
        // The report travels through the broker, so the gateway has to hold this very version
        // before its shadow is read. Otherwise the view models would get the previous programme. A
        // failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(KTTestSupport::waitUntil([&] { return heldVersion() == version; }));
        // Nothing in the fixture passes shadows on to the view models, so both are handed the same
        // one. An open change sheet is left alone, which lets a test change the oven's state
        // underneath it.
        state.updateSmartOvenShadow(gateway->smartOvenShadow().value());
        card.updateSmartOvenShadow(gateway->smartOvenShadow().value());
    }
    // Documents the oven received that change or end a programme.
    QList<QJsonObject> commands() const {
        // The result is grouped by action number, not by arrival: a message with action 4 comes
        // before one with action 6 even if it arrived later. The temperature-list query has action
        // 2 and is not counted.
        QList<QJsonObject> out;
        for (int action : {4, 5, 6})
            out << queries(action);
        return out;
    }
    // Waits for the first command and expects it to be the only one, so a change that is sent
    // twice fails here. On a timeout it returns an empty object, after the failed expectation.
    QJsonObject nextCommand() {
        EXPECT_TRUE(KTTestSupport::waitUntil([&] { return !commands().isEmpty(); }));
        const auto all = commands();
        EXPECT_EQ(all.size(), 1);
        // Cleared even after a failure, so that the next step does not count this step's commands
        // again.
        oven->clear();
        return all.isEmpty() ? QJsonObject() : all.first();
    }
    // Nothing went out for what happened before: a Done sent now is the first command to arrive.
    void expectNothingSent(const char* what) {
        // Silence can't be waited for, so tag 6 sends a Done as a marker. A stray command sent
        // earlier shows up either as the first document, which then differs from Done, or as a
        // second one, which breaks the count in nextCommand().
        setting.showCookSettingView(6);
        const QJsonObject doc = nextCommand();
        // Only the state is compared, because the version follows the running counter and can't
        // match a stored document.
        EXPECT_EQ(doc.value("state").toObject(), golden.value("done").toObject().value("state").toObject())
            << what;
    }
    // Picks a row of the panel by its type, as the panel reports it.
    void pick(uint type, const char* value = nullptr) {
        // Goes straight to the handler without opening the panel, so no closing time has to pass.
        // The value stands for the row's setting, such as "0" for hot air; without one the row's
        // default value stays unset.
        auto row = std::make_shared<KOCookSettingModel>();
        row->settingType = type;
        if (value)
            row->settingDefaultValue = QString::fromUtf8(value);
        setting.cookSettingSelected(row);
    }
    // Turns the open change sheet's wheels to a value and confirms it; the completion runs once the
    // sheet has gone.
    void confirm(const char* value) {
        // A sheet must already be open, and the value must be one the wheel offers, in the form
        // the oven uses: "900" for a time reported as 1800 before. If either is missing, nothing
        // is confirmed.
        KOModifyCookStatusView* sheet = setting.modifyCookStatusView();
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(sheet->setPickView()->selectValue(QString::fromUtf8(value)));
        // Makes sure the wheel's choice has reached the sheet's view model before OK is clicked,
        // so a wrong document later is not down to the wheel.
        ASSERT_EQ(sheet->viewModel()->currentValue(), QString::fromUtf8(value));
        sheet->clickOkBtn();
        clock->advance(600);
    }
    // Finds a row by its setting type, not its position. The panel has to be open; a type it
    // doesn't show gives null, which callers must check.
    KOCookSettingTableViewCell* panelCell(uint type) {
        for (auto* cell : setting.cookSettingControl()->cells())
            if (cell->model() && cell->model()->settingType == type)
                return cell;
        return nullptr;
    }
    // Gives an empty string when no tip is on the window, so comparing with an expected text also
    // proves that a tip is there.
    QString tipText() {
        KOProgressHUD* hud = KOProgressHUD::HUDForView(&window);
        return hud && hud->label() ? hud->label()->text() : QString();
    }

    // Raised before each report, so the first one in a test goes out as 101. Versions must keep
    // rising, since running() waits for the exact number.
    qint64 version = 100;
    QJsonObject golden = goldenDocuments();
    KTWindow window;
    KTViewController page;
    KOControlViewModel state;
    KOCookingViewModel card;
    KOQuilOvenFunViewModel catalogue;
    // Holds pointers to the page and the three view models, so it must stay declared after them:
    // members are built in this order and destroyed in reverse.
    KOControlCookSetting setting{&page, &state, &card, &catalogue, KRVMqttMsgService::share()};
};

// Each case reports a state, makes one change and compares the one command that arrives. Many
// changes appear twice, while cooking (status 3) and after the time ran out (status 7), because
// each has its own expected document.
TEST_F(ChangeCommandsTest, EveryChangeCarriesTheDocumentOfItsTable) {
    using Self = std::remove_pointer_t<decltype(this)>;
    const QJsonObject cooking{{"cookingStatus", 3}};
    const QJsonObject ranOut{{"cookingStatus", 7}};
    // The golden field is both the key of the expected document and the name shown in a failure.
    // The device and control fields are the oven's report before the change.
    struct Case {
        const char* golden;
        QJsonObject device;
        QJsonObject control;
        std::function<void(Self*)> act;
    } cases[] = {
        {"done", cooking, {{"recipeMenu", 8}}, [](Self* t) { t->setting.showCookSettingView(6); }},
        {"continue, probe on",
         {{"cookingStatus", 5}},
         {{"recipeMenu", 9}, {"probeEnable", 1}, {"probeTargetTemp", 65}},
         [](Self* t) { t->setting.showCookSettingView(7); }},
        {"continue, probe off",
         {{"cookingStatus", 5}},
         {{"recipeMenu", 9}},
         [](Self* t) { t->setting.showCookSettingView(7); }},
        {"keep warm",
         {{"cookingStatus", 5}},
         {{"recipeMenu", 8}},
         [](Self* t) { t->setting.showCookSettingView(8); }},
        {"cancel cooking",
         cooking,
         {{"recipeMenu", 8}},
         [](Self* t) {
             // The panel's first row, tapped: the panel closes, then reports it.
             t->setting.showCookSettingView(9);
             t->setting.cookSettingControl()->didSelectRow(0);
             t->clock->advance(300);
         }},
        {"hot air off",
         cooking,
         {{"recipeMenu", 8}, {"hotWindEnable", 1}},
         [](Self* t) {
             t->setting.showCookSettingView(9);
             KOCookSettingTableViewCell* cell = t->panelCell(CookSettingTypeHotWind);
             ASSERT_TRUE(cell);
             // The switch has to start on, as reported by hotWindEnable 1, so that the click turns
             // hot air off. A failed ASSERT only leaves the lambda, and nextCommand() then times
             // out.
             ASSERT_TRUE(cell->switchBtn()->isChecked());
             cell->switchBtn()->click();
         }},
        {"hot air row tapped, on",
         cooking,
         {{"recipeMenu", 9}, {"hotWindEnable", 1}},
         [](Self* t) {
             t->setting.showCookSettingView(9);
             // Taps the row itself instead of its switch, by position: 3 is the hot air row in
             // this mode. The row is reported only after the panel has closed, hence the 300 on
             // the clock.
             t->setting.cookSettingControl()->didSelectRow(3);
             t->clock->advance(300);
         }},
        {"hot air off after the time ran out, probe on and in",
         {{"cookingStatus", 7}, {"probeInsert", 1}},
         {{"recipeMenu", 8}, {"hotWindEnable", 1}, {"probeEnable", 1}},
         [](Self* t) { t->pick(CookSettingTypeHotWind, "0"); }},
        {"probe off",
         {{"cookingStatus", 3}, {"probeInsert", 1}},
         {{"recipeMenu", 8}, {"probeEnable", 1}, {"probeTargetTemp", 65}},
         [](Self* t) {
             t->setting.showCookSettingView(9);
             KOCookSettingTableViewCell* cell = t->panelCell(CookSettingTypeProbe);
             ASSERT_TRUE(cell);
             ASSERT_TRUE(cell->switchBtn()->isChecked());
             cell->switchBtn()->click();
         }},
        {"broil power",
         cooking,
         {{"recipeMenu", 7}, {"recipeGear", 1}},
         [](Self* t) {
             // The temperature setting stands for different things by mode. Here its sheet offers
             // power levels, so gear 1 becomes "2"; slow cook uses it for its gear and toast for
             // its level.
             t->pick(CookSettingTypeTemperature);
             t->confirm("2");
         }},
        {"broil power after the time ran out, probe on, out",
         ranOut,
         {{"recipeMenu", 7}, {"recipeGear", 3}, {"probeEnable", 1}, {"probeTargetTemp", 60}},
         [](Self* t) {
             t->pick(CookSettingTypeTemperature);
             t->confirm("2");
         }},
        {"slow-cook gear",
         cooking,
         {{"recipeMenu", 2}, {"recipeGear", 1}, {"upPipeTemp", 90}},
         [](Self* t) {
             t->pick(CookSettingTypeTemperature);
             t->confirm("2");
         }},
        {"slow-cook gear after the time ran out, probe on and in",
         {{"cookingStatus", 7}, {"probeInsert", 1}},
         {{"recipeMenu", 2},
          {"recipeGear", 1},
          {"upPipeTemp", 90},
          {"probeEnable", 1},
          {"probeTargetTemp", 60}},
         [](Self* t) {
             t->pick(CookSettingTypeTemperature);
             t->confirm("2");
         }},
        {"toast level",
         cooking,
         {{"recipeMenu", 11}, {"recipeGear", 4}},
         [](Self* t) {
             t->pick(CookSettingTypeTemperature);
             t->confirm("3");
         }},
        {"toast level after the time ran out",
         ranOut,
         {{"recipeMenu", 11}, {"recipeGear", 4}},
         [](Self* t) {
             t->pick(CookSettingTypeTemperature);
             t->confirm("3");
         }},
        {"temperature while cooking",
         cooking,
         {{"recipeMenu", 8}, {"upPipeTemp", 180}},
         [](Self* t) {
             t->setting.showCookSettingView(9);
             t->setting.cookSettingControl()->didSelectRow(1);
             // The temperature sheet opens only once the panel has closed. Without this step
             // confirm() would find no sheet.
             t->clock->advance(300);
             t->confirm("200");
         }},
        {"temperature while preheating",
         {{"cookingStatus", 9}},
         {{"recipeMenu", 8}, {"upPipeTemp", 180}},
         [](Self* t) {
             // The same pick and the same value as in the cooking case, from 180 to 200; only the
             // reported status differs. Any difference in the document therefore comes from the
             // status.
             t->pick(CookSettingTypeTemperature);
             t->confirm("200");
         }},
        {"temperature after the preheat",
         {{"cookingStatus", 2}},
         {{"recipeMenu", 8}, {"upPipeTemp", 180}},
         [](Self* t) {
             t->pick(CookSettingTypeTemperature);
             t->confirm("200");
         }},
        {"temperature after the time ran out",
         ranOut,
         {{"recipeMenu", 9}, {"upPipeTemp", 180}},
         [](Self* t) {
             t->pick(CookSettingTypeTemperature);
             t->confirm("200");
         }},
        {"time",
         cooking,
         {{"recipeMenu", 8}, {"upPipeTime", 1800}},
         [](Self* t) {
             t->pick(CookSettingTypeTime);
             t->confirm("900");
         }},
        {"time after it ran out",
         ranOut,
         {{"recipeMenu", 8}, {"upPipeTime", 1800}},
         [](Self* t) {
             t->pick(CookSettingTypeTime);
             t->confirm("900");
         }},
        {"probe target, probe off before",
         cooking,
         {{"recipeMenu", 1}, {"upPipeTemp", 200}},
         [](Self* t) {
             // The probe was not enabled before, so this case covers a target set from nothing.
             // The next one changes an existing target from 65 to 70.
             t->pick(CookSettingTypeProbe);
             t->confirm("70");
         }},
        {"probe target, probe on before",
         {{"cookingStatus", 3}, {"probeInsert", 1}},
         {{"recipeMenu", 1}, {"upPipeTemp", 200}, {"probeEnable", 1}, {"probeTargetTemp", 65}},
         [](Self* t) {
             t->pick(CookSettingTypeProbe);
             t->confirm("70");
         }},
        {"probe target after the time ran out",
         ranOut,
         {{"recipeMenu", 3}, {"upPipeTemp", 150}},
         [](Self* t) {
             t->pick(CookSettingTypeProbe);
             t->confirm("70");
         }},
    };
    QStringList covered;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        running(c.device, c.control);
        c.act(this);
        const QJsonObject doc = nextCommand();
        // A missing key would read as an empty object, and an empty state in the command would
        // then match it. The name must exist before the states are compared.
        ASSERT_TRUE(golden.contains(QString::fromUtf8(c.golden)));
        EXPECT_EQ(doc.value("state").toObject(),
                  golden.value(QString::fromUtf8(c.golden)).toObject().value("state").toObject());
        // The command must carry the version of the report it was based on, so the first case
        // expects 101 and the second 102.
        EXPECT_EQ(doc.value("version").toInteger(), version) << "the version of the shadow held";
        covered << QString::fromUtf8(c.golden);
        clock->advance(1000); // the panel closes behind a switch
    }
    // The check in the other direction: a document in the golden file that no case above produces
    // fails the test.
    for (const QString& name : golden.keys())
        EXPECT_TRUE(covered.contains(name)) << name.toStdString();
}

// Every refusal ends with expectNothingSent(), which also empties the oven's record for the next
// one. Where a sheet is involved, the state is changed between opening and confirming, so the
// check at confirmation is what gets tested.
TEST_F(ChangeCommandsTest, ChangesTheTableRefusesSendNothing) {
    const QJsonObject cooking{{"cookingStatus", 3}};

    // Broil power confirmed after the oven reported completion.
    running(cooking, {{"recipeMenu", 7}, {"recipeGear", 1}});
    pick(CookSettingTypeTemperature);
    running({{"cookingStatus", 5}}, {{"recipeMenu", 7}, {"recipeGear", 1}});
    confirm("3");
    expectNothingSent("broil after completion");

    // A sheet opened in bake and confirmed after the oven switched to roast.
    running(cooking, {{"recipeMenu", 8}, {"upPipeTemp", 180}});
    pick(CookSettingTypeTemperature);
    // The temperature stays at 180 in both reports, so the mode, 8 then 9, is the only thing that
    // changed under the open sheet.
    running(cooking, {{"recipeMenu", 9}, {"upPipeTemp", 180}});
    confirm("200");
    expectNothingSent("mode changed under the sheet");

    // A probe target in slow cook with no probe in.
    running({{"cookingStatus", 3}, {"probeInsert", 1}}, {{"recipeMenu", 2}, {"upPipeTemp", 90}});
    pick(CookSettingTypeProbe);
    // Proves that the sheet did open with the probe in, so the silence afterwards comes from the
    // refusal and not from a missing sheet.
    ASSERT_TRUE(setting.modifyCookStatusView());
    running({{"cookingStatus", 3}, {"probeInsert", 0}}, {{"recipeMenu", 2}, {"upPipeTemp", 90}});
    confirm("60");
    expectNothingSent("slow cook without the probe");

    // Continue while not complete, or with an overheated oven; other tags.
    running(cooking, {{"recipeMenu", 8}});
    setting.showCookSettingView(7);
    // Status 5 is the one from which continue is sent in the table test. What differs here is
    // ovenStatus, 7 and then 6, and each value must refuse on its own.
    running({{"cookingStatus", 5}, {"ovenStatus", 7}}, {{"recipeMenu", 8}});
    setting.showCookSettingView(7);
    running({{"cookingStatus", 5}, {"ovenStatus", 6}}, {{"recipeMenu", 8}});
    setting.showCookSettingView(7);
    // Tags 6 to 9 are the ones that act in the table test; 5 and 10 lie just outside them. One
    // marker covers all seven calls of this block.
    for (int tag : {0, 5, 10, -1})
        setting.showCookSettingView(tag);
    expectNothingSent("continue refused, unknown tags");

    // A mode the catalogue does not offer, and a setting the mode lacks: no sheet.
    running(cooking, {{"recipeMenu", 12}});
    pick(CookSettingTypeTemperature);
    // This also needs the sheets of the earlier steps to be gone, since one left over would be
    // returned here.
    EXPECT_EQ(setting.modifyCookStatusView(), nullptr);
    running(cooking, {{"recipeMenu", 4}});
    pick(CookSettingTypeProbe);
    EXPECT_EQ(setting.modifyCookStatusView(), nullptr);
    expectNothingSent("no sheet");

    // Dehydrating's extras carry no probe switch: no target to send, and no target of 0 either.
    running(cooking, {{"recipeMenu", 5}, {"upPipeTemp", 80}});
    pick(CookSettingTypeProbe);
    // Unlike in the two steps before, a sheet does open here, as confirm() insists on one. The
    // refusal comes only when the value is confirmed.
    confirm("60");
    expectNothingSent("a probe setting without its switch");
}

// The same open sheet first refuses a value below the target, with a tip and no command, and then
// accepts one that is not below it.
TEST_F(ChangeCommandsTest, OvenTemperatureBelowTheProbeTargetIsRefusedWithATip) {
    // Dehydrating reaches down to 40 °C (105 °F): temperatures on both sides of the target.
    struct Case {
        // Both rows use the same target, 60 °C being 140 °F. In Celsius "60" equals the target, so
        // equality has to be accepted; in Fahrenheit "145" lies above it. The programme starts 10
        // degrees over the target, at 70 and 150.
        int unit;
        int target;
        const char* low;
        const char* ok;
        const char* tail;
    } cases[] = {{0, 60, "55", "60", "60°C"}, {1, 140, "130", "145", "140°F"}};
    // On screen, where the tip and the sheet are drawn as the user sees them.
    window.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        running({{"cookingStatus", 3}, {"tempUnit", c.unit}}, {{"recipeMenu", 5},
                                                               {"upPipeTemp", c.target + 10},
                                                               {"probeEnable", 1},
                                                               {"probeTargetTemp", c.target}});
        // The catalogue is not fed by running(), so its unit has to be switched separately to
        // match the reported tempUnit.
        catalogue.switchToTempType(uint(c.unit));
        pick(CookSettingTypeTemperature);
        // A QPointer turns null if the sheet is deleted, so the check after OK can tell a closed
        // sheet without touching a dangling pointer.
        QPointer<KOModifyCookStatusView> sheet = setting.modifyCookStatusView();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->title(), KOLocalized(QStringLiteral("烘干温度")));
        ASSERT_TRUE(sheet->setPickView()->selectValue(QString::fromUtf8(c.low)));
        sheet->clickOkBtn();
        clock->advance(600);
        ASSERT_TRUE(sheet) << "the sheet stays open";
        EXPECT_FALSE(sheet->isDismissing());
        // The tip names the probe target with its unit, for example 60°C, and not the refused 55.
        const QString expected =
            KOLocalized(QStringLiteral("不可低于当前设置的探针温度")) + QString::fromUtf8(c.tail);
        EXPECT_EQ(tipText(), expected);
        KOProgressHUD* hud = KOProgressHUD::HUDForView(&window);
        ASSERT_TRUE(hud);
        EXPECT_EQ(hud->bezelColor(), QColor(59, 60, 63));
        // The tip covers neither the sheet's title nor the refused value on the wheel.
        QWidget* panel = hud->bezelView();
        EXPECT_EQ(KTTestSupport::overlapOf(panel, sheet->titleLabel()), "");
        const QRectF panelRect(panel->mapTo(&window, QPoint(0, 0)), panel->size());
        QRectF chosen;
        // The same digits may be drawn elsewhere in the window, so only text drawn by a widget
        // inside the sheet counts.
        for (const KTTestSupport::DrawnText& d : KTTestSupport::drawnTexts(&window))
            if (d.text.trimmed() == QString::fromUtf8(c.low) && d.widget && sheet->isAncestorOf(d.widget))
                chosen = d.ink;
        // Needed before the next check: a null rectangle intersects nothing, so a value that was
        // not found would pass as uncovered.
        ASSERT_FALSE(chosen.isNull()) << "the refused value is on the wheel";
        EXPECT_FALSE(panelRect.intersects(chosen)) << "the tip lies over the refused value";
        // This sees only what has arrived so far. A refused value that came later would still fail
        // below, as a second command or a wrong upPipeTemp.
        EXPECT_TRUE(commands().isEmpty());

        ASSERT_TRUE(sheet->setPickView()->selectValue(QString::fromUtf8(c.ok)));
        sheet->clickOkBtn();
        clock->advance(600);
        const QJsonObject control =
            nextCommand().value("state").toObject().value("desired").toObject().value("control").toObject();
        EXPECT_EQ(control.value("upPipeTemp").toInt(), QByteArray(c.ok).toInt());
        EXPECT_EQ(control.value("optType").toInt(), 1);
        // Lets the sheet and tip of this unit run out before the next case looks for its own on
        // the same window.
        clock->advance(2000);
    }
}

TEST_F(ChangeCommandsTest, ACommandTheLinkCannotSendIsToldAndNotSentLater) {
    running({{"cookingStatus", 3}}, {{"recipeMenu", 8}});
    EXPECT_TRUE(gateway->controlSmartOven(QJsonObject{{"optType", 0}}, 6)) << "connected: it went out";
    // Takes the first command off the oven's record, so that the later check for an empty record
    // is about the dropped one.
    nextCommand();

    gateway->disConnectMQTTService();
    // The link is not taken to be down as soon as the call returns; a command sent too early might
    // still get through.
    ASSERT_TRUE(KTTestSupport::waitUntil([] { return !KRVConnect::shared()->isDidConnect(); }));
    EXPECT_FALSE(gateway->controlSmartOven(QJsonObject{{"optType", 0}}, 6));
    bool sent = true;
    // Wraps the real sender to record its result. The original is copied into the capture before
    // the assignment, so the wrapper does not call itself. The variable sent is a local held by
    // reference, so setting must not send after this test's body ends.
    setting.sendControl = [&, original = setting.sendControl](const QJsonObject& control, int action) {
        sent = original(control, action);
        return sent;
    };
    setting.showCookSettingView(6);
    // The variable started as true, so false proves that the wrapper ran and that the gateway
    // turned the command down.
    EXPECT_FALSE(sent);
    EXPECT_EQ(tipText(), KOLocalized(QStringLiteral("网络连接失败")));

    // Back on line: the dropped command does not come late.
    ASSERT_TRUE(connectAndSync());
    EXPECT_TRUE(commands().isEmpty());
    setting.showCookSettingView(6);
    EXPECT_TRUE(sent);
    // A late command would be the same Done, so its contents could not give it away; the count of
    // one in nextCommand() does.
    EXPECT_EQ(nextCommand().value("state").toObject(),
              golden.value("done").toObject().value("state").toObject());
}

// The status page's temperature-list query, from a view model without a sender of its own, goes
// through the gateway: dropped while the link is down and not sent when it is back, sent to the oven
// while it is up, and the oven's answer reaches the page.
TEST_F(ChangeCommandsTest, TheStatusPagesQueryGoesThroughTheGatewayOnlyWhileConnected) {
    KOStatusViewModel status;
    gateway->disConnectMQTTService();
    ASSERT_TRUE(KTTestSupport::waitUntil([] { return !KRVConnect::shared()->isDidConnect(); }));
    // The command accepts the call even with the link down. It must also have finished afterwards,
    // not stay busy, or the second execute could not run.
    EXPECT_TRUE(status.queryTempListCommand().execute(QVariant()));
    EXPECT_FALSE(status.queryTempListCommand().executing().value());

    ASSERT_TRUE(connectAndSync());
    ASSERT_TRUE(status.queryTempListCommand().execute(QVariant()));
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return !queries(2).isEmpty(); }));
    // Only the query made on line reached the oven, the one made off line came neither before nor
    // after it.
    ASSERT_TRUE(ovenSentinelPassed());
    EXPECT_EQ(queries(2).size(), 1);
    EXPECT_EQ(queries(2).first().value("did").toString(), QString::fromLatin1(kDid));

    const QJsonObject list{{"ovenTempList", QJsonArray{QJsonObject{{"timestamp", 1}, {"temp", 180}}}}};
    // Plays the oven's answer, with the query's action number and a fresh version. The page must
    // hold the whole tempList object, including its inner ovenTempList key.
    report(QJsonObject{{"action", 2}, {"tempList", list}}, ++version);
    ASSERT_TRUE(KTTestSupport::waitUntil([&] { return status.tempList.value().has_value(); }));
    EXPECT_EQ(status.tempList.value(), list);
}

// Keep warm from tables whose first keep-warm mode lacks its time: a tip, and nothing sent (not
// an empty command, and not the second keep-warm mode either).
TEST_F(ChangeCommandsTest, KeepWarmWithoutAStartCommandSendsNothing) {
    QTemporaryDir dir;
    // The C and F tables get the same contents, so the unit makes no difference to the outcome.
    for (const char* unit : {"C", "F"}) {
        const QString name = QStringLiteral("KOQuil_Property_List_%1.plist").arg(QLatin1String(unit));
        const QVariantMap temperature{{"type", "2"},          {"minRealValue", "70"}, {"maxRealValue", "70"},
                                      {"defaultValue", "70"}, {"unitValue", "1"},     {"canControlled", "0"}};
        const QVariantMap time{
            {"type", "3"},       {"minRealValue", "7200"}, {"maxRealValue", "7200"}, {"defaultValue", "7200"},
            {"unitValue", "60"}, {"canControlled", "0"}};
        const QVariantList modes{
            QVariantMap{{"modeName", "保温"},
                        {"modeId", "4"},
                        {"canControlled", "1"},
                        {"modeSet", QVariantList{temperature}}},
            QVariantMap{{"modeName", "保温"},
                        {"modeId", "4"},
                        {"canControlled", "1"},
                        {"modeSet", QVariantList{temperature, time}}},
        };
        // The file closes at the end of each pass, so both tables are fully written before the
        // view model below is built.
        QFile f(QDir(dir.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(KTPropertyList::toXml(modes));
    }
    // The directory belongs to the class, not to one object, so only broken is built between these
    // two calls. The fixture's own catalogue was built earlier.
    KOQuilOvenFunViewModel::setTableDirectory(dir.path());
    KOQuilOvenFunViewModel broken;
    KOQuilOvenFunViewModel::setTableDirectory(QString());
    // Shows that the written table was read with both its modes, so the missing command can't be
    // put down to an empty catalogue.
    ASSERT_EQ(broken.modelArr().size(), 2);
    KOControlCookSetting keepWarm(&page, &state, &card, &broken, gateway);

    // The same state from which the table test sends a keep-warm command; here only the catalogue
    // differs.
    running({{"cookingStatus", 5}}, {{"recipeMenu", 8}});
    keepWarm.showCookSettingView(8);
    EXPECT_EQ(tipText(), KOLocalized(QStringLiteral("操作失败，请重试!")));
    // The marker goes out through the fixture's setting with its normal catalogue, not through
    // keepWarm.
    expectNothingSent("keep warm without a start command");
}

} // namespace
