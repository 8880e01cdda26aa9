/*
 * Checks the recipe detail page from the cloud's answer to the command that starts the oven. A
 * canned recipe answer goes through a test request sender into the view model, which turns it into
 * sections, a weight and grade choice and a resolved programme. The start decision then takes that
 * programme with an oven state, a network value and the raw answer, and says whether to send,
 * redirect, show something or do nothing. The later tests drive the real page with shadow reports
 * and clicks. Language, current oven, network value and scheduler are process-wide state, so what
 * one test sets can reach the next.
 */
#include "cooking/KOCookingViewModel.h"
#include "recipedetail/KOMenuDetailController.h"
#include "recipedetail/KOMenuDetailViewModel.h"
#include "recipedetail/KOMenuStartFlow.h"
#include "session/KONetworkStatus.h"
#include "session/KOOvenDeviceModel.h"
#include "session/KOUserInfo.h"
#include "shadow/KOShadowStatus.h"
#include "widgets/KOProgressHUD.h"
#include "widgets/KOStatusAlert.h"
#include "widgets/KPAlertView.h"
#include "widgets/KPTipsUtil.h"

#include <KPNetworkConfigure.h>
#include <KPNetworkURLRequest.h>
#include <KTBoxView.h>
#include <KTButton.h>
#include <KTFont.h>
#include <KTLocalization.h>
#include <KTManualScheduler.h>
#include <KTTabBarController.h>
#include <KTWindow.h>
#include <TestOvenTabs.h>
#include <TestRequestSender.h>
#include <TestSupport.h>

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Gives a step list as compact JSON text, since a programme carries its steps as a string and not
// as a nested array. The list has one step, whose opts object is where the cook time, preheat and
// probe flags are read from. steps(600, false, true) is thus a 600 cook time without preheat that
// needs the probe.
QString steps(int cookTime, bool preheat = false, bool probe = false) {
    return QString::fromUtf8(
        QJsonDocument(QJsonArray{QJsonObject{{"position", 1},
                                             {"opts", QJsonObject{{"cookTime", cookTime},
                                                                  {"preHeatEnable", preheat},
                                                                  {"probeEnable", probe},
                                                                  {"ovenTemp", 200},
                                                                  {"cookMode", 1}}}}})
            .toJson(QJsonDocument::Compact));
}

// Three weights and two doneness grades, one programme per pair (the grades' sort keys reverse
// their numeric order), two tools and four steps.
QJsonObject wingsAnswer() {
    // The index n fixes everything the tests look for: p0 is (300, 3), p1 (300, 5), p2 (500, 3),
    // p3 (500, 5), p4 (800, 3) and p5 (800, 5). Reordering either loop would shift the ids and
    // indexes that the tests below expect.
    QJsonArray programmes;
    int n = 0;
    for (const char* w : {"300", "500", "800"}) {
        for (const auto& [grade, sort] : {std::pair{"3", "2"}, std::pair{"5", "1"}}) {
            // Each programme gets its own cook time, 1200 for p0 up to 1500 for p5, so a wrong
            // pick shows in the options as well as in the id. Only p0 preheats, which the button
            // title tests rely on.
            const QString s = steps(1200 + 60 * n, n == 0);
            programmes.append(QJsonObject{{"id", QStringLiteral("p%1").arg(n)},
                                          {"weight", w},
                                          {"fireGrade", grade},
                                          {"fireGradeSort", sort},
                                          {"code", s},
                                          {"control_step", s},
                                          {"hasProbe", "0"}});
            ++n;
        }
    }
    QJsonArray cookSteps;
    for (int i = 1; i <= 4; ++i)
        cookSteps.append(QJsonObject{{"position", i}, {"content", QStringLiteral("第%1步").arg(i)}});
    // The weights are listed as 800, 300, 500 on purpose out of order, so a test can tell sorted
    // settings from settings kept as received. Numbers such as cook_time and favorite are strings
    // here, while code is a number.
    const QJsonObject data{
        {"id", "10001"},
        {"name", "蜜汁烤鸡翅"},
        {"lang", "zh_CN"},
        {"app_pic_url", KTTestSupport::refusingServer() + QStringLiteral("/wings.svg")},
        {"cook_time", "1200"},
        {"prepare_time", "900"},
        {"food_weight", "2"},
        {"favorite", "1"},
        {"description", "好吃"},
        {"setings",
         QJsonArray{
             QJsonObject{{"fieldName", "weight"},
                         {"paramName", "食材重量"},
                         {"value", QJsonArray{QJsonObject{{"value", "800"}, {"unit", "g"}},
                                              QJsonObject{{"value", "300"}, {"unit", "g"}},
                                              QJsonObject{{"value", "500"}, {"unit", "g"}}}}},
             QJsonObject{{"fieldName", "fireGrade"},
                         {"paramName", "熟度"},
                         {"value", QJsonArray{QJsonObject{{"value", "3"}}, QJsonObject{{"value", "5"}}}}}}},
        {"control_steps", programmes},
        {"cook_step", cookSteps},
        {"food_material", QJsonArray{QJsonObject{{"note", "鸡翅中"}, {"title", "500g"}}}},
        {"container_info", QJsonArray{QJsonObject{{"name", "烤盘"}}, QJsonObject{{"name", "锡纸"}}}}};
    return QJsonObject{{"code", 0}, {"msg", "请求成功"}, {"data", data}};
}

// Wraps a JSON body as the network response that a TestRequestSender hands back. The request
// inside is an empty one, so nothing in these tests can depend on it.
KPNetworkResponse answer(const QJsonObject& body) {
    return KPNetworkResponse(1, KPNetworkURLRequest(), QJsonDocument(body).toJson(QJsonDocument::Compact),
                             200, QString());
}

// What one run of the load command gave. Both fields start empty, so a test can tell a value from
// an error, and either from a command that reported nothing.
struct Loaded {
    std::optional<QJsonObject> value;
    std::optional<KTError> error;
};

// Loads recipe "10001" on vm, answers the request with r through sender and reports what the
// load gave.
// The wings recipe's page on a key window whose root is the shell's tab bar, its load answered.
struct WingsDetailPage {
    // The steps build on each other: the tab bar needs the window, the page needs the sender and
    // the recipe id, and the answer can only be given once the page has asked for it. gtest's
    // ASSERT macros cannot be used in a constructor, so the result is kept in loaded and each test
    // asserts it first.
    WingsDetailPage() {
        window.makeKeyAndVisible();
        tabs = std::make_unique<TestOvenTabs>(window);
        page = std::make_unique<KOMenuDetailController>(&sender);
        page->setCookId(QStringLiteral("10001"));
        page->view()->resize(375, 812);
        loaded = sender.answer(answer(wingsAnswer()));
    }
    // Members are destroyed in reverse order, so the page goes first, then the tabs, the window
    // and last the sender. The page holds a pointer to the sender and the tabs a reference to the
    // window, so keep the sender and window declared before them.
    TestRequestSender sender;
    KTWindow window;
    std::unique_ptr<TestOvenTabs> tabs;
    std::unique_ptr<KOMenuDetailController> page;
    // What sender.answer() returned; it stays false if the constructor could not deliver the
    // recipe.
    bool loaded = false;
};

// Subscribes before it executes, so neither a value nor an error can slip past, then answers the
// pending request at once and returns what arrived. It can be called again on the same view model,
// which is how the failure test checks what survives a failed load.
Loaded load(KOMenuDetailViewModel& vm, TestRequestSender& sender, const KPNetworkResponse& r) {
    Loaded out;
    // The subscriptions write into out by reference. The bag is declared after out and so is
    // destroyed before it.
    KTDisposeBag bag;
    bag += vm.recipepackageCommand().values().subscribe([&](const QJsonObject& v) { out.value = v; });
    bag += vm.recipepackageCommand().errors().subscribe([&](const KTError& e) { out.error = e; });
    vm.recipepackageCommand().execute(QVariantMap{{QStringLiteral("id"), QStringLiteral("10001")}});
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function must return
    // one.
    EXPECT_TRUE(sender.answer(r));
    return out;
}

// The section titles in display order. Comparing the whole list checks the order as well as which
// sections are missing.
QStringList titles(const KOMenuDetailViewModel& vm) {
    QStringList out;
    for (const auto& s : vm.sections())
        out << s.title;
    return out;
}

// Gives every test Chinese texts and a current oven. Both live outside the fixture object, so they
// are set again before each test, whatever the one before left behind.
class RecipeDetail : public ::testing::Test {
protected:
    void SetUp() override {
        KTLocalization::setLanguage(QStringLiteral("zh_CN"));
        // A bound oven that the device list gave as online: the record does not hold a start back.
        auto device = std::make_shared<KOOvenDeviceModel>();
        device->setDid(QStringLiteral("KRV-D1"));
        device->setDevice_status(1);
        KOUserInfo::userInfo()->setCurrDeviceModel(device);
    }
    // The session outlives the test, so the device is taken out again and no later test finds an
    // oven it did not set up.
    void TearDown() override { KOUserInfo::userInfo()->setCurrDeviceModel(nullptr); }
};

} // namespace

// Before any load only the ingredients and steps sections exist, each with a single "no data" row.
// The weight, grade and tools sections appear only once an answer brings them.
TEST_F(RecipeDetail, FreshViewModelShowsPlaceholdersAndNoProgramme) {
    TestRequestSender sender;
    KOMenuDetailViewModel vm(&sender);
    EXPECT_EQ(titles(vm), (QStringList{QStringLiteral("食材清单"), QStringLiteral("烹饪步骤")}));
    for (const auto& s : vm.sections()) {
        // first() on an empty list is undefined, so the size is asserted and not just expected.
        ASSERT_EQ(s.items.size(), 1);
        EXPECT_EQ(s.items.first().cellType, MenuDetailCellTypeNoData);
        EXPECT_EQ(s.items.first().title, QStringLiteral("暂无数据"));
    }
    EXPECT_FALSE(vm.optsModel().has_value());
}

// Walks one good answer through the view model: sections, the first choice, the programme it
// resolves to, and then two picks that change it.
TEST_F(RecipeDetail, LoadBuildsSectionsAndTheInitialChoice) {
    TestRequestSender sender;
    KOMenuDetailViewModel vm(&sender);
    const Loaded r = load(vm, sender, answer(wingsAnswer()));
    ASSERT_TRUE(r.value.has_value());
    EXPECT_EQ(vm.name, QStringLiteral("蜜汁烤鸡翅"));
    EXPECT_TRUE(vm.favoriteOn());
    EXPECT_EQ(titles(vm),
              (QStringList{QStringLiteral("食材重量"), QStringLiteral("烘烤等级"), QStringLiteral("食材清单"),
                           QStringLiteral("烹饪工具"), QStringLiteral("烹饪步骤")}));
    const auto& weight = vm.sections()[0].items.first();
    EXPECT_EQ(weight.settings, (QStringList{"300", "500", "800"})); // numeric order
    EXPECT_EQ(weight.unit, QStringLiteral("g"));
    EXPECT_EQ(vm.sections()[0].subTitle, QStringLiteral("g")); // the first value as received
    // The grades take the programmes' sort keys: 5 (key 1) before 3 (key 2).
    const auto& grade = vm.sections()[1].items.first();
    EXPECT_EQ(grade.settings, (QStringList{"5", "3"}));
    // The selected index counts in the sorted list. The first choice is that of p0, (300, 3), and
    // grade 3 stands second in {"5", "3"}, so the index is 1 although 3 came first in the answer.
    EXPECT_EQ(grade.selectSettingsIndex, 1);
    EXPECT_EQ(vm.weight(), QStringLiteral("300"));
    EXPECT_EQ(vm.fireGradeLable(), QStringLiteral("3"));
    // All tools share one row, joined by the language's list mark, so the section has a single
    // item for the two tools.
    EXPECT_EQ(vm.sections()[3].items.first().title, QStringLiteral("烤盘、锡纸"));
    QStringList stepTitles;
    for (const auto& item : vm.sections()[4].items)
        stepTitles << item.title;
    EXPECT_EQ(stepTitles, (QStringList{"烹饪步骤1/4", "烹饪步骤2/4", "烹饪步骤3/4", "烹饪步骤4/4"}));
    // The chosen value and unit of each setting, each followed by a space. The grade has no unit,
    // which gives "300 g 3 " with a space at the end.
    EXPECT_EQ(vm.selectedSettingsText(), QStringLiteral("300 g 3 "));

    // The options are read before preferenceIndex() here and after each pick below, so the index
    // is checked against the choice just made.
    auto opts = vm.optsModel();
    ASSERT_TRUE(opts.has_value());
    EXPECT_EQ(vm.preferenceIndex(), 0);
    EXPECT_TRUE(opts->preHeatEnable);
    // Picking 800 g keeps the grade: the programme (800, 3) is the fifth.
    vm.pickerSettingItem(0, 0, 2);
    opts = vm.optsModel();
    ASSERT_TRUE(opts.has_value());
    EXPECT_EQ(vm.preferenceIndex(), 4);
    EXPECT_EQ(vm.cookParamsIndex(), QStringLiteral("p4"));
    // The fifth programme was built with n = 4, so its cook time is 1200 + 240 = 1440.
    EXPECT_EQ(opts->cookTime, 1200 + 60 * 4);
    vm.pickerSettingItem(1, 0, 0); // grade 5
    // The result is dropped on purpose; the call only resolves the new choice, (800, 5), before
    // the index is read. That pair is p5, hence 5.
    vm.optsModel();
    EXPECT_EQ(vm.preferenceIndex(), 5);
}

// The tools the cloud names in the person's language are listed as that language lists things.
TEST_F(RecipeDetail, ToolsAreListedAsTheLanguageListsThem) {
    // The tool names are the same Latin words in every case, so the separator is the only thing
    // that can differ: the ideographic comma for both Chinese variants, a comma and a space for
    // English and Spanish.
    const struct {
        const char* language;
        const char* expected;
    } cases[] = {{"zh_CN", "Bandeja、Papel"},
                 {"zh_TW", "Bandeja、Papel"},
                 {"en_US", "Bandeja, Papel"},
                 {"es_US", "Bandeja, Papel"}};
    for (const auto& c : cases) {
        // The language is set before the view model exists and before the answer is turned into
        // sections, so the joined text is built in that language.
        KTLocalization::setLanguage(QString::fromLatin1(c.language));
        TestRequestSender sender;
        KOMenuDetailViewModel vm(&sender);
        QJsonObject body = wingsAnswer();
        // QJsonObject is a value, so data is a copy. The edited copy has to be put back into body,
        // or the change would be lost.
        QJsonObject data = body.value("data").toObject();
        data.insert("container_info",
                    QJsonArray{QJsonObject{{"name", "Bandeja"}}, QJsonObject{{"name", "Papel"}}});
        body.insert("data", data);
        ASSERT_TRUE(load(vm, sender, answer(body)).value.has_value()) << c.language;
        // Guards the access to index 3. With weight and grade sections in front, the tools come
        // fourth, after the ingredients.
        ASSERT_GE(vm.sections().size(), 4) << c.language;
        EXPECT_EQ(vm.sections()[3].items.first().title, QString::fromUtf8(c.expected)) << c.language;
    }
    // Puts the fixture's language back at the normal end. If an ASSERT leaves the loop early, the
    // next test's SetUp does the same.
    KTLocalization::setLanguage(QStringLiteral("zh_CN"));
}

// First a recipe that offers nothing to choose, then a failed load on the same view model, which
// must report an error and keep what the first load showed.
TEST_F(RecipeDetail, ProgrammesWithoutAChoiceAndFailures) {
    TestRequestSender sender;
    KOMenuDetailViewModel vm(&sender);
    QJsonObject body = wingsAnswer();
    QJsonObject data = body.value("data").toObject();
    data.remove("setings");
    data.remove("container_info");
    // A JSON null in place of the ingredient list must act like a missing one: the section stays
    // and shows its "no data" row. The tools section has no such placeholder and disappears.
    data.insert("food_material", QJsonValue());
    // This programme has neither weight nor grade, and only control_step, not code. With no
    // settings to match it against, the single programme is taken as it is, at index 0 and with
    // its cook time of 5400.
    data.insert("control_steps", QJsonArray{QJsonObject{{"id", "only"}, {"control_step", steps(5400)}}});
    body.insert("data", data);
    ASSERT_TRUE(load(vm, sender, answer(body)).value.has_value());
    EXPECT_EQ(titles(vm), (QStringList{QStringLiteral("食材清单"), QStringLiteral("烹饪步骤")}));
    EXPECT_EQ(vm.sections()[0].items.first().cellType, MenuDetailCellTypeNoData);
    auto opts = vm.optsModel();
    ASSERT_TRUE(opts.has_value());
    EXPECT_EQ(opts->cookTime, 5400);
    EXPECT_EQ(vm.preferenceIndex(), 0);
    EXPECT_EQ(vm.selectedSettingsText(), QString());

    // A response that carries a network error along with a JSON body. The load reports the app's
    // own network error, 4001, and not the 9 from the body.
    const Loaded failed = load(vm, sender,
                               KPNetworkResponse(1, KPNetworkURLRequest(), QByteArray("{\"code\":9}"),
                                                 KPNetworkError(QString(), 0), QString()));
    ASSERT_TRUE(failed.error.has_value());
    EXPECT_EQ(failed.error->domain, QStringLiteral("网络错误"));
    EXPECT_EQ(failed.error->code, 4001);
    EXPECT_EQ(vm.name, QStringLiteral("蜜汁烤鸡翅")); // kept
}

// A step list whose first step carries no options object is no programme: no options, and the
// start on a loaded oven ends without sending anything.
TEST_F(RecipeDetail, AFirstStepWithoutOptionsGivesNoProgramme) {
    struct Case {
        const char* name;
        QJsonArray steps;
    };
    // The last case shows that options are looked for in the first step only: a cook time in step
    // 2 does not make the list a programme.
    const Case cases[] = {
        {"no opts", QJsonArray{QJsonObject{{"position", 1}}}},
        {"opts not an object", QJsonArray{QJsonObject{{"position", 1}, {"opts", "200"}}}},
        {"only a later step has opts",
         QJsonArray{QJsonObject{{"position", 1}},
                    QJsonObject{{"position", 2}, {"opts", QJsonObject{{"cookTime", 600}}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QString::fromUtf8(QJsonDocument(c.steps).toJson(QJsonDocument::Compact));
        EXPECT_FALSE(KOMenuOptsModel::fromStepListText(text).has_value());
        TestRequestSender sender;
        KOMenuDetailViewModel vm(&sender);
        QJsonObject body = wingsAnswer();
        QJsonObject data = body.value("data").toObject();
        // Without settings the lone programme needs no match, so its broken step list is the only
        // thing that can stop the start.
        data.remove("setings");
        data.insert("control_steps", QJsonArray{QJsonObject{{"id", "only"}, {"control_step", text}}});
        body.insert("data", data);
        ASSERT_TRUE(load(vm, sender, answer(body)).value.has_value());
        EXPECT_FALSE(vm.optsModel().has_value());
        // Online and loaded, so the oven itself gives no reason to redirect, show a tip or raise
        // an alert. An empty decision can then only come from the programme.
        KOMenuOvenState oven;
        oven.device_status_value = 1;
        oven.loadedFoodValue = 1;
        const KOMenuStartDecision d = KOMenuStartFlow::decide(oven, 2, body, vm.resolveProgramme());
        EXPECT_FALSE(d.send);
        EXPECT_FALSE(d.redirect);
        EXPECT_FALSE(d.probePrompt);
        EXPECT_TRUE(d.tip.isEmpty());
        EXPECT_TRUE(d.alertTitle.isEmpty());
        EXPECT_TRUE(d.control.isEmpty());
    }
}

// A table of oven states against the decision they lead to, followed by the probe cases, which
// need a recipe of their own. Several rows set two obstacles at once to fix which of them wins.
TEST_F(RecipeDetail, StartDecisionSaysWhatIsSentAndWhatIsShown) {
    TestRequestSender sender;
    KOMenuDetailViewModel vm(&sender);
    const QJsonObject datasource = wingsAnswer();
    load(vm, sender, answer(datasource));
    // Position 1 of the sorted weights is 500. With the grade still 3 the pair is p2, at index 2,
    // and that is the id the sent command must carry below.
    vm.pickerSettingItem(0, 0, 1); // 500 g, grade 3: the third programme
    const KOMenuProgrammeChoice chosen = vm.resolveProgramme();
    ASSERT_TRUE(chosen.matched);
    ASSERT_EQ(chosen.index, 2);
    // A default choice has matched false and stands for a selection that no programme fits.
    KOMenuProgrammeChoice unmatched;
    // The base state for every row: online, food inside, all else at its default. A row changes
    // only what it is about.
    KOMenuOvenState ready;
    ready.device_status_value = 1;
    ready.loadedFoodValue = 1;
    // The defaults describe a decision that does nothing, so each helper below sets just the part
    // it expects. All the other fields are still compared, which catches a decision that shows a
    // tip and also sends.
    struct Expect {
        bool redirect = false;
        QString tip;
        QString alert;
        bool readyAlert = false;
        bool probePrompt = false;
        // What goes to the gateway: nothing, or the chosen programme with or without the
        // status that makes the oven wait for food.
        enum { Nothing, Start, StartAndWaitForFood } sent = Nothing;
    };
    auto nothing = [] { return Expect(); };
    auto redirect = [] {
        Expect e;
        e.redirect = true;
        return e;
    };
    auto tip = [](const QString& text) {
        Expect e;
        e.tip = text;
        return e;
    };
    auto alert = [](const QString& title) {
        Expect e;
        e.alert = title;
        return e;
    };
    // Sending and the ready alert go together: the alert is expected exactly when the oven is told
    // to wait for food.
    auto start = [](bool waitForFood) {
        Expect e;
        e.sent = waitForFood ? Expect::StartAndWaitForFood : Expect::Start;
        e.readyAlert = waitForFood;
        return e;
    };
    // One row: change edits a copy of the ready state, network is the value handed to decide(),
    // and matched picks between the chosen and the unmatched programme.
    struct Case {
        const char* name;
        std::function<void(KOMenuOvenState&)> change;
        int network;
        bool matched;
        Expect expect;
    };
    // The rows with two obstacles show the order of the checks. With the network at 0 and a fault
    // set, the redirect wins; with remote control off and the door open, the remote control alert
    // wins over the door alert. In the last row the missing programme wins over the missing food,
    // so no ready alert shows.
    const Case cases[] = {
        {"ready with food", [](auto&) {}, 2, true, start(false)},
        // A redirect ends the tap: the page has left, nothing may start behind it.
        {"no shadow yet", [](auto& o) { o = KOMenuOvenState(); }, 2, true, redirect()},
        {"offline network and fault", [](auto& o) { o.errorValue = 193; }, 0, true, redirect()},
        {"network unknown", [](auto&) {}, -1, true, redirect()},
        {"cleaning", [](auto& o) { o.recipeMenuValue = 12; }, 2, true, redirect()},
        {"upgrading", [](auto& o) { o.ovenStatusValue = 2; }, 2, true, redirect()},
        {"first boot setup", [](auto& o) { o.ovenStatusValue = 4; }, 2, true, redirect()},
        {"unavailable", [](auto& o) { o.ovenStatusValue = 5; }, 2, true, redirect()},
        {"working", [](auto& o) { o.ovenStatusValue = 1; }, 2, true, tip(QStringLiteral("烤箱工作中"))},
        {"idle after a start", [](auto& o) { o.actionValue = 4; }, 2, true,
         tip(QStringLiteral("烤箱工作中"))},
        {"remote off and door open", [](auto& o) { o.remoteControlValue = 1, o.doorValue = 1; }, 2, true,
         alert(QStringLiteral("烤箱已禁止远程控制"))},
        {"status 7 is the oven", [](auto& o) { o.ovenStatusValue = 7; }, 2, true,
         alert(QStringLiteral("烤箱过热"))},
        {"status 6 is the probe", [](auto& o) { o.ovenStatusValue = 6; }, 2, true,
         alert(QStringLiteral("食物探针过热"))},
        {"door open", [](auto& o) { o.doorValue = 1; }, 2, true,
         alert(QStringLiteral("箱门未关闭，请先关闭箱门"))},
        {"no food", [](auto& o) { o.loadedFoodValue = 0; }, 2, true, start(true)},
        // Nothing fits the choice: no programme of another weight is started.
        {"no programme for the choice", [](auto&) {}, 2, false, nothing()},
        {"no programme for the choice, no food", [](auto& o) { o.loadedFoodValue = 0; }, 2, false, nothing()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy per row, so no change carries over into the next one.
        KOMenuOvenState oven = ready;
        c.change(oven);
        const KOMenuStartDecision d =
            KOMenuStartFlow::decide(oven, c.network, datasource, c.matched ? chosen : unmatched);
        EXPECT_EQ(d.redirect, c.expect.redirect);
        EXPECT_EQ(d.tip, c.expect.tip);
        EXPECT_EQ(d.alertTitle, c.expect.alert);
        EXPECT_EQ(d.readyAlert, c.expect.readyAlert);
        EXPECT_EQ(d.probePrompt, c.expect.probePrompt);
        EXPECT_EQ(d.send, c.expect.sent != Expect::Nothing);
        // When nothing is sent, the command must be empty too, and there is nothing further to
        // compare.
        if (c.expect.sent == Expect::Nothing) {
            EXPECT_TRUE(d.control.isEmpty());
            continue;
        }
        // The command carries the recipe with its programme list cut down to the chosen one: of
        // six programmes only p2 is left. The oven therefore gets no list from which it could take
        // another.
        const QJsonObject ctrl = d.control.value("recipeCtrl").toObject();
        const QJsonArray programmes = ctrl.value("control_steps").toArray();
        ASSERT_EQ(programmes.size(), 1);
        EXPECT_EQ(programmes.first().toObject().value("id"), QJsonValue("p2"));
        EXPECT_EQ(d.control.value("recipeMenu"), QJsonValue(10));
        // value() gives Undefined for a key that is not there, so a plain start must leave
        // recipeCookingStatus out altogether and not send it as null or 0.
        EXPECT_EQ(d.control.value("recipeCookingStatus"), c.expect.sent == Expect::StartAndWaitForFood
                                                              ? QJsonValue(10)
                                                              : QJsonValue(QJsonValue::Undefined));
    }
    // The overheat texts keep their advice.
    KOMenuOvenState hot = ready;
    hot.ovenStatusValue = 6;
    EXPECT_EQ(KOMenuStartFlow::decide(hot, 2, datasource, chosen).alertMessage,
              QStringLiteral("为避免探针损坏，请佩戴手套拔出探针，待探针充分冷却后再进行烹饪。"));

    // A programme that needs the probe: refused while it is out, but not on the no-food path.
    QJsonObject probeBody = datasource;
    QJsonObject data = probeBody.value("data").toObject();
    // With the settings removed, the single probe programme matches without a pick.
    data.remove("setings");
    data.insert("control_steps",
                QJsonArray{QJsonObject{{"id", "p"}, {"control_step", steps(600, false, true)}}});
    probeBody.insert("data", data);
    KOMenuDetailViewModel probeVm(&sender);
    load(probeVm, sender, answer(probeBody));
    const KOMenuProgrammeChoice probe = probeVm.resolveProgramme();
    ASSERT_TRUE(probe.matched);
    // The ready state says nothing of an inserted probe, so the decision asks for it and holds the
    // command back.
    KOMenuStartDecision d = KOMenuStartFlow::decide(ready, 2, probeBody, probe);
    EXPECT_TRUE(d.probePrompt);
    EXPECT_FALSE(d.send);
    KOMenuOvenState inserted = ready;
    inserted.probeInsertValue = 1;
    d = KOMenuStartFlow::decide(inserted, 2, probeBody, probe);
    EXPECT_TRUE(d.send);
    EXPECT_FALSE(d.control.contains("recipeCookingStatus"));
    // Without food the command goes out even though the probe is not in, because the oven then
    // waits for food first.
    KOMenuOvenState empty = ready;
    empty.loadedFoodValue = 0;
    d = KOMenuStartFlow::decide(empty, 2, probeBody, probe);
    EXPECT_FALSE(d.probePrompt);
    EXPECT_TRUE(d.send);
    // Nothing usable to start: no command and no ready alert (a bare start would carry no recipe).
    d = KOMenuStartFlow::decide(empty, 2, QJsonObject{{"code", 0}}, probe);
    EXPECT_FALSE(d.send);
    EXPECT_FALSE(d.readyAlert);
    EXPECT_TRUE(KOShadowStatus::confirmsStart(12));
    EXPECT_FALSE(KOShadowStatus::confirmsStart(10));
}

TEST_F(RecipeDetail, TheProgrammeIsResolvedOnceAndAMissingMatchStartsNothing) {
    TestRequestSender sender;
    KOMenuDetailViewModel vm(&sender);
    QJsonObject body = wingsAnswer();
    QJsonObject data = body.value("data").toObject();
    // 800 g has no programme of grade 5.
    QJsonArray programmes = data.value("control_steps").toArray();
    // Index 5 is p5, the pair (800, 5). Being the last entry, it can go without shifting the
    // indexes of the others.
    programmes.removeAt(5);
    data.insert("control_steps", programmes);
    body.insert("data", data);
    load(vm, sender, answer(body));
    vm.pickerSettingItem(0, 0, 2); // 800 g
    // resolveProgramme() returns match, index and options together. A start works from this one
    // result and needs no second lookup that might disagree with it.
    KOMenuProgrammeChoice choice = vm.resolveProgramme();
    ASSERT_TRUE(choice.matched);
    EXPECT_EQ(choice.index, 4);
    EXPECT_EQ(vm.preferenceIndex(), 4);
    vm.pickerSettingItem(1, 0, 0); // grade 5: nothing for 800 g
    choice = vm.resolveProgramme();
    EXPECT_FALSE(choice.matched);
    EXPECT_FALSE(choice.opts.has_value());
    EXPECT_EQ(vm.preferenceIndex(), 4); // left as it was, but a start no longer reads it
    KOMenuOvenState oven;
    oven.device_status_value = 1;
    oven.loadedFoodValue = 1;
    EXPECT_FALSE(KOMenuStartFlow::decide(oven, 2, body, choice).send);
    // Back to 300 g, grade 5: the resolution itself names the second programme, whatever an
    // earlier read left in preferenceIndex.
    vm.pickerSettingItem(0, 0, 0);
    choice = vm.resolveProgramme();
    ASSERT_TRUE(choice.matched);
    EXPECT_EQ(choice.index, 1);
    // decide() is given the choice itself, so the command names index 1, p1, and not the 4 that
    // the earlier pick had left.
    const KOMenuStartDecision d = KOMenuStartFlow::decide(oven, 2, body, choice);
    ASSERT_TRUE(d.send);
    EXPECT_EQ(d.control.value("recipeCtrl")
                  .toObject()
                  .value("control_steps")
                  .toArray()
                  .first()
                  .toObject()
                  .value("id"),
              QJsonValue("p1"));
}

// Compares the complete start command with a stored document, which also catches keys that the
// field by field checks in the decision test do not look at.
TEST_F(RecipeDetail, StartCommandMatchesTheGoldenDocument) {
    TestRequestSender sender;
    KOMenuDetailViewModel vm(&sender);
    const QJsonObject datasource = wingsAnswer();
    load(vm, sender, answer(datasource));
    vm.pickerSettingItem(0, 0, 1); // 500 g
    // Only the online status is set. The food value stays at its default, so the stored document
    // is the command for that state.
    KOMenuOvenState oven;
    oven.device_status_value = 1;
    const KOMenuStartDecision d = KOMenuStartFlow::decide(oven, 2, datasource, vm.resolveProgramme());
    ASSERT_TRUE(d.send);
    // RECIPES_GOLDEN_DIR has to be a string literal, as it is joined to the file name at compile
    // time.
    QFile golden(QStringLiteral(RECIPES_GOLDEN_DIR "/recipe_start_wings_500g.json"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << "missing golden file";
    // JSON objects are compared by content, so key order and spacing in the file do not matter,
    // but a key too many or too few fails. A change to wingsAnswer() that reaches the command
    // needs the stored file changed with it.
    EXPECT_EQ(QJsonDocument::fromJson(golden.readAll()).object(), d.control);
}

// Feeds reports to the page and reads back the state that a start would be decided on. No recipe
// is loaded, so this checks the reading of reports alone.
TEST_F(RecipeDetail, PageReadsTheOvenThroughTheSharedShadowModel) {
    KOMenuDetailController page;
    page.view()->resize(375, 812);
    // A report without "device_status": the shared model reads it as 0 (not online), like every
    // other page, and the start button keeps its ready look.
    page.updateSmartShadow(QJsonObject{{"device", QJsonObject{{"cookingStatus", 0}, {"loadedFood", 1}}},
                                       {"control", QJsonObject{{"recipeMenu", 0}}}});
    EXPECT_EQ(page.ovenState().device_status_value, 0);
    // The shared model must hold a real 0 and not an empty optional, so that a report without the
    // field counts as a known "not online".
    EXPECT_EQ(page.cookingViewModel()->device_status_value.value(), std::optional<qint64>(0));
    // The fields sit at different depths: status and action at the top level, the door under
    // "device" and the programme under "control".
    page.updateSmartShadow(QJsonObject{{"device_status", 1},
                                       {"action", 4},
                                       {"device", QJsonObject{{"ovenStatus", 0}, {"door", 1}}},
                                       {"control", QJsonObject{{"recipeMenu", 10}}}});
    // All of it must arrive in one update, replacing the 0 that the first report left for the
    // device status.
    EXPECT_EQ(page.ovenState().device_status_value, 1);
    EXPECT_EQ(page.ovenState().actionValue, 4);
    EXPECT_EQ(page.ovenState().doorValue, 1);
    EXPECT_EQ(page.ovenState().recipeMenuValue, 10);
    // A self-clean has ended: the start reads the report's "no programme", not the last one the
    // cooking card keeps naming.
    page.updateSmartShadow(QJsonObject{{"device_status", 1},
                                       {"device", QJsonObject{{"ovenStatus", 1}, {"cookingStatus", 3}}},
                                       {"control", QJsonObject{{"recipeMenu", 12}}}});
    EXPECT_EQ(page.ovenState().recipeMenuValue, 12);
    page.updateSmartShadow(QJsonObject{{"device_status", 1},
                                       {"device", QJsonObject{{"ovenStatus", 0}, {"cookingStatus", 0}}},
                                       {"control", QJsonObject{{"recipeMenu", 0}}}});
    EXPECT_EQ(page.ovenState().recipeMenuValue, 0);
    EXPECT_EQ(page.ovenState().ovenStatusValue, 0);
}

// Time is moved by hand, so the half second between taps is tested exactly and without waiting.
TEST_F(RecipeDetail, AQuickSecondTapOnStartIsSwallowed) {
    auto clock = KTManualScheduler::installNew();
    {
        // The inner block ends the page and its window while the manual clock is still installed;
        // only then is the clock taken out.
        WingsDetailPage host;
        ASSERT_TRUE(host.loaded);
        KOMenuDetailController& page = *host.page;
        TestOvenTabs& tabs = *host.tabs;
        KTButton* start = page.commitBtn();
        ASSERT_TRUE(start->isEnabled());
        EXPECT_DOUBLE_EQ(start->eventTimeInterval(), 0.5);
        // No shadow yet: every accepted tap moves the app to the oven tab once.
        start->click();
        EXPECT_EQ(tabs.ovenSwitches(), 1);
        // The second tap comes 300 ms after the first, inside the 500 ms interval, and is dropped.
        // The third comes at 600 ms, only 300 after the dropped one, and counts. The interval
        // therefore runs from the last accepted tap, and dropped taps do not extend it.
        clock->advance(300);
        start->click();
        EXPECT_EQ(tabs.ovenSwitches(), 1);
        clock->advance(300);
        start->click();
        EXPECT_EQ(tabs.ovenSwitches(), 2);
    }
    KTScheduler::install(nullptr);
}

// The recipe is never answered here, so the page shows only what its opener gave it: title, id and
// favourite mark.
TEST_F(RecipeDetail, PageShowsTheRecipeAndKeepsTheStartButtonOffUntilTheDetailArrives) {
    KTWindow window;
    window.makeKeyAndVisible();
    TestOvenTabs tabs(window);
    KOMenuDetailController page;
    page.setTitleStr(QStringLiteral("蜜汁烤鸡翅"));
    page.setCookId(QStringLiteral("10001"));
    page.setFavorite(false);
    page.view()->resize(375, 812);
    EXPECT_FALSE(page.commitBtn()->isEnabled());
    EXPECT_EQ(page.commitBtn()->title(), QStringLiteral("开始烹饪"));
    // The mark given by the opener reaches the view model as the text "0", the same form in which
    // the cloud sends it.
    EXPECT_EQ(page.viewModel()->isFavorite(), QStringLiteral("0"));
    // A confirming shadow only counts after a start was sent.
    page.updateSmartShadow(QJsonObject{{"device_status", 1},
                                       {"device", QJsonObject{{"cookingStatus", 3}}},
                                       {"control", QJsonObject{{"recipeMenu", 10}}}});
    // The flag is optional, and both empty and false mean that no start is confirmed. The report
    // changes the button's title, but without a start of its own the page must not move to the
    // oven tab.
    EXPECT_FALSE(page.isWaitControlSuccess().value_or(false));
    EXPECT_EQ(page.commitBtn()->title(), QStringLiteral("烹饪中"));
    EXPECT_EQ(tabs.ovenSwitches(), 0);
}

// The decision's "working" tip as the user sees it, with its look, and proof that the tap left no
// start pending.
TEST_F(RecipeDetail, AWorkingOvenShowsTheStyledTipAndSendsNothing) {
    auto clock = KTManualScheduler::installNew();
    // An online network value, so that the tap gets as far as the oven's own state and does not
    // end in a redirect.
    KONetworkStatus::set(2);
    {
        WingsDetailPage host;
        ASSERT_TRUE(host.loaded);
        KOMenuDetailController& page = *host.page;
        TestOvenTabs& tabs = *host.tabs;
        // Food is in and the oven is online, so the ovenStatus of 1 is the only thing in the way
        // of a start.
        page.updateSmartShadow(QJsonObject{{"device_status", 1},
                                           {"device", QJsonObject{{"ovenStatus", 1}, {"loadedFood", 1}}},
                                           {"control", QJsonObject{{"recipeMenu", 0}}}});
        page.commitBtn()->click();
        // The tip is looked up on the window, so it must be shown over the whole window and not
        // inside the page's view.
        KOProgressHUD* hud = KOProgressHUD::HUDForView(&host.window);
        ASSERT_TRUE(hud);
        EXPECT_EQ(hud->label()->text(), QStringLiteral("烤箱工作中"));
        EXPECT_EQ(hud->bezelColor(), QColor(0, 0, 0, 204));
        EXPECT_EQ(hud->label()->font().pointSizeF(), KTFont::regular(17).pointSizeF());
        EXPECT_EQ(hud->bezelView()->cornerRadius(), 8);
        EXPECT_EQ(hud->minSize(), QSizeF(150, 60));
        // No start was sent, so a later report must find none to confirm.
        EXPECT_FALSE(page.isClickedCookBtn());
        EXPECT_EQ(tabs.ovenSwitches(), 0);
        // Lets timed work run on while the page and window still exist, before the block takes
        // them down.
        clock->advance(2500);
    }
    KTScheduler::install(nullptr);
}

TEST_F(RecipeDetail, AnOfflineBusyOvenKeepsTheReadyColourButTheBusyTitleAndClosesAlerts) {
    WingsDetailPage host;
    ASSERT_TRUE(host.loaded);
    KOMenuDetailController& page = *host.page;
    TestOvenTabs& tabs = *host.tabs;
    const QColor ready(255, 63, 0);
    const QColor busy(252, 194, 175);
    // Sends a report that varies only in link status and cooking status; the programme stays the
    // same. What the button does can then be put down to those two values.
    const auto report = [&](int deviceStatus, int cookingStatus) {
        page.updateSmartShadow(QJsonObject{{"device_status", deviceStatus},
                                           {"device", QJsonObject{{"cookingStatus", cookingStatus}}},
                                           {"control", QJsonObject{{"recipeMenu", 10}}}});
    };
    // The first programme preheats: an idle oven's reports keep the button's preheat title.
    EXPECT_EQ(page.commitBtn()->title(), QStringLiteral("开始预热"));
    // Both 0 and 2 count as off the link, so both must give the same look. The loop starts again
    // from an idle report, which also shows that the busy title goes away once the oven is back
    // and idle.
    for (const int offline : {0, 2}) {
        SCOPED_TRACE(offline);
        report(1, 0);
        EXPECT_EQ(page.commitBtn()->title(), QStringLiteral("开始预热"));
        EXPECT_EQ(page.commitBtn()->currentBackgroundColor(), ready);
        report(1, 3);
        EXPECT_EQ(page.commitBtn()->title(), QStringLiteral("烹饪中"));
        EXPECT_EQ(page.commitBtn()->currentBackgroundColor(), busy);
        // The oven drops off the link mid-programme while an alert is open: the ready colour
        // comes back, but the title stays busy and the alert closes.
        QPointer<KOStatusAlert> alert = KOStatusAlert::showWithImageName(
            QString(), QStringLiteral("烤箱过热"), QStringLiteral("请勿遮挡"), QStringLiteral("知道了"), {});
        ASSERT_TRUE(alert);
        ASSERT_FALSE(alert->isHidden());
        report(offline, 3);
        EXPECT_EQ(page.commitBtn()->currentBackgroundColor(), ready);
        EXPECT_EQ(page.commitBtn()->title(), QStringLiteral("烹饪中"));
        EXPECT_TRUE(!alert || alert->isHidden());
        EXPECT_EQ(tabs.ovenSwitches(), 0); // no start of this page's was waiting
    }
    // A programme without preheat reads "开始烹饪" on the next idle report.
    page.viewModel()->pickerSettingItem(0, 0, 1);
    report(1, 0);
    EXPECT_EQ(page.commitBtn()->title(), QStringLiteral("开始烹饪"));
}

// The button looks as the report the start reads says: an oven that has ended its programme
// behind a remote-control lock or off the link looks ready, and the alert a tap then shows is not
// closed by a busy look the oven no longer has.
TEST_F(RecipeDetail, TheStartButtonLooksAsTheReportTheStartReads) {
    auto clock = KTManualScheduler::installNew();
    // The network value is process-wide, so it is kept here and put back at the end.
    const int network = KONetworkStatus::value();
    KONetworkStatus::set(2);
    {
        WingsDetailPage host;
        ASSERT_TRUE(host.loaded);
        KOMenuDetailController& page = *host.page;
        const QColor ready(255, 63, 0);
        const QColor busy(252, 194, 175);
        // The titles of the alerts now visible on the window. Hidden ones are passed over, since a
        // closed alert may still exist for a while.
        const auto openAlerts = [&] {
            QStringList titles;
            for (KOStatusAlert* alert : host.window.overlaysOfType<KOStatusAlert>())
                if (!alert->isHidden())
                    titles << alert->titleLabel()->text();
            return titles;
        };
        struct Case {
            const char* name;
            QJsonObject idle; // the oven's report once its programme has ended
            // Empty means that the tap is not tried in this case; the check on the button's look
            // still runs.
            QString tapAlert; // what a tap on start shows then, if it is tried
        } cases[] = {
            {"remote control locked",
             {{"device_status", 1},
              {"device", QJsonObject{{"remoteControl", 1}, {"cookingStatus", 0}, {"loadedFood", 1}}},
              {"control", QJsonObject{{"recipeMenu", 0}}}},
             QStringLiteral("烤箱已禁止远程控制")},
            {"off the link",
             {{"device_status", 0},
              {"device", QJsonObject{{"cookingStatus", 0}, {"loadedFood", 1}}},
              {"control", QJsonObject{{"recipeMenu", 0}}}},
             QString()},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Each case begins with a busy report. The ready look that follows must then come from
            // the idle report and cannot just be the look the button started with.
            page.updateSmartShadow(
                QJsonObject{{"device_status", 1},
                            {"device", QJsonObject{{"cookingStatus", 3}, {"loadedFood", 1}}},
                            {"control", QJsonObject{{"recipeMenu", 10}}}});
            EXPECT_EQ(page.commitBtn()->title(), QStringLiteral("烹饪中"));
            EXPECT_EQ(page.commitBtn()->currentBackgroundColor(), busy);
            page.updateSmartShadow(c.idle);
            EXPECT_EQ(page.commitBtn()->title(), QStringLiteral("开始预热"));
            EXPECT_EQ(page.commitBtn()->currentBackgroundColor(), ready);
            if (!c.tapAlert.isEmpty()) {
                clock->advance(600); // past the button's half second
                page.commitBtn()->click();
                EXPECT_EQ(openAlerts(), QStringList{c.tapAlert});
                // The same idle report again, now with the alert open. If the page still took the
                // oven for busy, this update would close the alert.
                page.updateSmartShadow(c.idle);
                EXPECT_EQ(openAlerts(), QStringList{c.tapAlert});
                EXPECT_FALSE(page.isClickedCookBtn());
            }
            // Closes the alert before the next case, whose openAlerts() would otherwise find it
            // too.
            KOStatusAlert::dismissStatusAlert();
            clock->advance(1000);
        }
        EXPECT_EQ(host.tabs->ovenSwitches(), 0);
    }
    KONetworkStatus::set(network);
    KTScheduler::install(nullptr);
}

// The app knows an oven is off the link from the current oven's record (the oven tab shows it so)
// before any report says it: a start then moves the user to the oven tab and closes the recipe's
// card, with none of the start's later prompts left over the oven tab. (What reaches the oven is
// checked where there is a link.)
TEST_F(RecipeDetail, AStartOnAnOvenOffTheLinkGoesToTheOvenTabAndClosesTheCard) {
    auto clock = KTManualScheduler::installNew();
    const int network = KONetworkStatus::value();
    KONetworkStatus::set(2);
    KOUserInfo* session = KOUserInfo::userInfo();
    const KOOvenDeviceModelPtr record = session->currDeviceModel();
    // An ASSERT returns from the test at once, so the old values are put back by a guard and not
    // at the end. It is declared before the loop and so runs after the objects of any case are
    // gone.
    const auto restore = qScopeGuard([session, record, network] {
        session->setCurrDeviceModel(record);
        KONetworkStatus::set(network);
        KTScheduler::install(nullptr);
    });
    struct Case {
        const char* name;
        QVariant recordStatus;
        int reportedStatus;
        bool toOvenTab;
    };
    // As a record status, 0, 2 and a missing one count as off the link, while 1 and 3 do not. The
    // third row is the other way round: the record says online and the report does not.
    const Case cases[] = {
        {"record offline, report online", 0, 1, true},
        {"record offline (2), report online", 2, 1, true},
        {"record online, report offline", 1, 0, true},
        {"record online, report online", 1, 1, false},
        {"record without a status, report online", QVariant(), 1, true},
        {"record 3, report online", 3, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new record per case, put into the session before the page is made, so the page never
        // sees the status of the case before.
        auto device = std::make_shared<KOOvenDeviceModel>();
        device->setDid(QStringLiteral("KRV-D1"));
        device->setDevice_status(c.recordStatus);
        session->setCurrDeviceModel(device);
        TestRequestSender sender;
        KTWindow window;
        window.resize(375, 812);
        window.makeKeyAndVisible();
        TestOvenTabs tabs(window);
        auto* root = qobject_cast<KTTabBarController*>(window.rootViewController());
        ASSERT_TRUE(root);
        // The card is held by a QPointer and not owned here: closing it may delete it, and the
        // pointer then turns null instead of dangling.
        QPointer<KOMenuDetailController> card = new KOMenuDetailController(&sender);
        card->setCookId(QStringLiteral("10001"));
        root->selectedViewController()->presentViewController(card, false);
        ASSERT_TRUE(sender.answer(answer(wingsAnswer())));
        // Lets the presentation and the loaded page settle, so that the button is laid out and can
        // be hit at its real position.
        clock->advance(1000);
        QApplication::processEvents();
        ASSERT_TRUE(card->presentingViewController());
        // Idle, food in, door shut: an online oven would start.
        card->updateSmartShadow(
            QJsonObject{{"device_status", c.reportedStatus},
                        {"device", QJsonObject{{"ovenStatus", 0}, {"loadedFood", 1}, {"probeInsert", 0}}},
                        {"control", QJsonObject{{"recipeMenu", 0}}}});
        KTButton* start = card->commitBtn();
        ASSERT_TRUE(start->isEnabled());
        // The click goes to whatever widget lies at the button's centre in the window. If
        // something covered the button, the check below would fail, where a direct click() would
        // still have passed. The widget hit may be a child of the button, such as its label.
        const QPoint spot = start->mapTo(&window, start->rect().center());
        QWidget* pressed = window.childAt(spot);
        ASSERT_TRUE(pressed && (pressed == start || start->isAncestorOf(pressed)));
        QTest::mouseClick(pressed, Qt::LeftButton, {}, pressed->mapFrom(&window, spot));
        clock->advance(1000);
        QApplication::processEvents();
        if (c.toOvenTab) {
            EXPECT_EQ(tabs.ovenSwitches(), 1);
            EXPECT_EQ(root->selectedIndex(), int(TabIndexOven));
            // A deleted card and one that is no longer presented both count as closed.
            EXPECT_TRUE(!card || !card->presentingViewController()) << "the card is closed";
            // Searches every top-level widget and not just this window, since a prompt might open
            // in a window of its own.
            for (QWidget* w : QApplication::topLevelWidgets())
                for (QWidget* shown : w->findChildren<QWidget*>())
                    if (shown->isVisible() &&
                        (qobject_cast<KPAlertView*>(shown) || qobject_cast<KOStatusAlert*>(shown)))
                        ADD_FAILURE() << "a prompt is left on screen: " << shown->metaObject()->className();
        } else {
            // The online cases are the counterpart: the same tap must neither change the tab nor
            // close the card.
            EXPECT_EQ(tabs.ovenSwitches(), 0);
            EXPECT_TRUE(card && card->presentingViewController());
        }
        // In the online cases the card is still up, so it is closed here before its window goes
        // out of scope.
        if (card && card->presentingViewController())
            card->presentingViewController()->dismissViewController(false);
        clock->advance(1000);
        KPTipsUtil::hideHUD();
        // processEvents() does not run deferred deletes, so they are run here by name. Objects
        // given to deleteLater() are then gone before the case's window and sender, which live on
        // the stack, are destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
