#include "recipedetail/KOMenuDetailController.h"
#include "recipedetail/KOMenuDetailViewModel.h"
#include "recipedetail/KOMenuStartFlow.h"

#include <KPNetworkConfigure.h>
#include <KPNetworkURLRequest.h>
#include <KTButton.h>
#include <KTLocalization.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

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
    QJsonArray programmes;
    int n = 0;
    for (const char* w : {"300", "500", "800"}) {
        for (const auto& [grade, sort] : {std::pair{"3", "2"}, std::pair{"5", "1"}}) {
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
    const QJsonObject data{
        {"id", "10001"},
        {"name", "蜜汁烤鸡翅"},
        {"lang", "zh_CN"},
        {"app_pic_url", "https://pictures.example.test/wings.svg"},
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

KPNetworkResponse answer(const QJsonObject& body) {
    return KPNetworkResponse(1, KPNetworkURLRequest(), QJsonDocument(body).toJson(QJsonDocument::Compact),
                             200, QString());
}

struct Loaded {
    std::optional<QJsonObject> value;
    std::optional<KTError> error;
};

Loaded load(KOMenuDetailViewModel& vm, const KPNetworkResponse& r) {
    Loaded out;
    KTCommandSink<QJsonObject> sink;
    sink.sendValue = [&](const QJsonObject& v) { out.value = v; };
    sink.sendError = [&](const KTError& e) { out.error = e; };
    sink.sendCompleted = [] {};
    vm.applyResponse(r, sink);
    return out;
}

QStringList titles(const KOMenuDetailViewModel& vm) {
    QStringList out;
    for (const auto& s : vm.sections())
        out << s.title;
    return out;
}

class RecipeDetail : public ::testing::Test {
protected:
    void SetUp() override { KTLocalization::setLanguage(QStringLiteral("zh_CN")); }
};

} // namespace

TEST_F(RecipeDetail, FreshViewModelShowsPlaceholdersAndNoProgramme) {
    KOMenuDetailViewModel vm;
    EXPECT_EQ(titles(vm), (QStringList{QStringLiteral("食材清单"), QStringLiteral("烹饪步骤")}));
    for (const auto& s : vm.sections()) {
        ASSERT_EQ(s.items.size(), 1);
        EXPECT_EQ(s.items.first().cellType, MenuDetailCellTypeNoData);
        EXPECT_EQ(s.items.first().title, QStringLiteral("暂无数据"));
    }
    EXPECT_FALSE(vm.optsModel().has_value());
}

TEST_F(RecipeDetail, LoadBuildsSectionsAndTheInitialChoice) {
    KOMenuDetailViewModel vm;
    const Loaded r = load(vm, answer(wingsAnswer()));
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
    EXPECT_EQ(grade.selectSettingsIndex, 1);
    EXPECT_EQ(vm.weight(), QStringLiteral("300"));
    EXPECT_EQ(vm.fireGradeLable(), QStringLiteral("3"));
    EXPECT_EQ(vm.sections()[3].items.first().title, QStringLiteral("烤盘、锡纸"));
    QStringList stepTitles;
    for (const auto& item : vm.sections()[4].items)
        stepTitles << item.title;
    EXPECT_EQ(stepTitles, (QStringList{"烹饪步骤1/4", "烹饪步骤2/4", "烹饪步骤3/4", "烹饪步骤4/4"}));
    EXPECT_EQ(vm.selectedSettingsText(), QStringLiteral("300 g 3 "));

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
    EXPECT_EQ(opts->cookTime, 1200 + 60 * 4);
    vm.pickerSettingItem(1, 0, 0); // grade 5
    vm.optsModel();
    EXPECT_EQ(vm.preferenceIndex(), 5);
}

TEST_F(RecipeDetail, ProgrammesWithoutAChoiceAndFailures) {
    KOMenuDetailViewModel vm;
    QJsonObject body = wingsAnswer();
    QJsonObject data = body.value("data").toObject();
    data.remove("setings");
    data.remove("container_info");
    data.insert("food_material", QJsonValue());
    data.insert("control_steps", QJsonArray{QJsonObject{{"id", "only"}, {"control_step", steps(5400)}}});
    body.insert("data", data);
    ASSERT_TRUE(load(vm, answer(body)).value.has_value());
    EXPECT_EQ(titles(vm), (QStringList{QStringLiteral("食材清单"), QStringLiteral("烹饪步骤")}));
    EXPECT_EQ(vm.sections()[0].items.first().cellType, MenuDetailCellTypeNoData);
    auto opts = vm.optsModel();
    ASSERT_TRUE(opts.has_value());
    EXPECT_EQ(opts->cookTime, 5400);
    EXPECT_EQ(vm.preferenceIndex(), 0);
    EXPECT_EQ(vm.selectedSettingsText(), QString());

    const Loaded failed = load(vm, KPNetworkResponse(1, KPNetworkURLRequest(), QByteArray("{\"code\":9}"),
                                                     KPNetworkError(QString(), 0), QString()));
    ASSERT_TRUE(failed.error.has_value());
    EXPECT_EQ(failed.error->domain, QStringLiteral("网络错误"));
    EXPECT_EQ(failed.error->code, 4001);
    EXPECT_EQ(vm.name, QStringLiteral("蜜汁烤鸡翅")); // kept
}

TEST_F(RecipeDetail, StartDecisionFollowsTheOvensState) {
    KOMenuDetailViewModel vm;
    const QJsonObject datasource = wingsAnswer();
    load(vm, answer(datasource));
    const auto opts = vm.optsModel();
    KOMenuOvenState ready;
    ready.device_status_value = 1;
    ready.loadedFoodValue = 1;
    struct Case {
        const char* name;
        std::function<void(KOMenuOvenState&)> change;
        int network;
        int redirects;
        QString tip;
        QString alert;
        bool send;
        bool waitFood;
    };
    const Case cases[] = {
        {"ready with food", [](auto&) {}, 2, 0, {}, {}, true, false},
        {"no shadow yet", [](auto& o) { o = KOMenuOvenState(); }, 2, 1, {}, {}, true, true},
        {"working",
         [](auto& o) { o.ovenStatusValue = 1; },
         2,
         0,
         QStringLiteral("烤箱工作中"),
         {},
         false,
         false},
        {"idle after a start",
         [](auto& o) { o.actionValue = 4; },
         2,
         0,
         QStringLiteral("烤箱工作中"),
         {},
         false,
         false},
        {"remote off and door open",
         [](auto& o) { o.remoteControlValue = 1, o.doorValue = 1; },
         2,
         0,
         {},
         QStringLiteral("烤箱已禁止远程控制"),
         false,
         false},
        {"status 7 is the oven",
         [](auto& o) { o.ovenStatusValue = 7; },
         2,
         0,
         {},
         QStringLiteral("烤箱过热"),
         false,
         false},
        {"status 6 is the probe",
         [](auto& o) { o.ovenStatusValue = 6; },
         2,
         0,
         {},
         QStringLiteral("食物探针过热"),
         false,
         false},
        {"door open",
         [](auto& o) { o.doorValue = 1; },
         2,
         0,
         {},
         QStringLiteral("箱门未关闭，请先关闭箱门"),
         false,
         false},
        {"offline network and fault", [](auto& o) { o.errorValue = 193; }, 0, 2, {}, {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KOMenuOvenState oven = ready;
        c.change(oven);
        const KOMenuStartDecision d =
            KOMenuStartFlow::decide(oven, c.network, datasource, opts, vm.preferenceIndex());
        EXPECT_EQ(d.redirects, c.redirects);
        EXPECT_EQ(d.tip, c.tip);
        EXPECT_EQ(d.alertTitle, c.alert);
        EXPECT_EQ(d.send, c.send);
        EXPECT_EQ(d.control.contains("recipeCookingStatus"), c.waitFood);
        if (c.send) {
            EXPECT_EQ(d.control.value("recipeMenu"), QJsonValue(10));
            EXPECT_EQ(d.readyAlert, c.waitFood);
        }
    }
    // A programme that needs the probe: refused while it is out, but not on the no-food path.
    QJsonObject probeBody = datasource;
    QJsonObject data = probeBody.value("data").toObject();
    data.remove("setings");
    data.insert("control_steps",
                QJsonArray{QJsonObject{{"id", "p"}, {"control_step", steps(600, false, true)}}});
    probeBody.insert("data", data);
    KOMenuDetailViewModel probeVm;
    load(probeVm, answer(probeBody));
    const auto probeOpts = probeVm.optsModel();
    KOMenuStartDecision d = KOMenuStartFlow::decide(ready, 2, probeBody, probeOpts, 0);
    EXPECT_TRUE(d.probePrompt);
    EXPECT_FALSE(d.send);
    KOMenuOvenState empty = ready;
    empty.loadedFoodValue = 0;
    d = KOMenuStartFlow::decide(empty, 2, probeBody, probeOpts, 0);
    EXPECT_FALSE(d.probePrompt);
    EXPECT_TRUE(d.send);
    // Nothing usable to start: no command at all (a bare start would carry no recipe).
    d = KOMenuStartFlow::decide(empty, 2, QJsonObject{{"code", 0}}, probeOpts, 0);
    EXPECT_FALSE(d.send);
    EXPECT_TRUE(KOMenuStartFlow::confirmsStart(12));
    EXPECT_FALSE(KOMenuStartFlow::confirmsStart(10));
}

TEST_F(RecipeDetail, StartCommandMatchesTheGoldenDocument) {
    KOMenuDetailViewModel vm;
    const QJsonObject datasource = wingsAnswer();
    load(vm, answer(datasource));
    vm.pickerSettingItem(0, 0, 1); // 500 g
    const auto opts = vm.optsModel();
    KOMenuOvenState oven;
    oven.device_status_value = 1;
    const KOMenuStartDecision d = KOMenuStartFlow::decide(oven, 2, datasource, opts, vm.preferenceIndex());
    ASSERT_TRUE(d.send);
    QFile golden(QStringLiteral(RECIPES_GOLDEN_DIR "/recipe_start_wings_500g.json"));
    if (qEnvironmentVariableIsSet("KORVEL_UPDATE_GOLDEN")) {
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
        golden.write(QJsonDocument(d.control).toJson(QJsonDocument::Indented));
        return;
    }
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << "missing golden file";
    EXPECT_EQ(QJsonDocument::fromJson(golden.readAll()).object(), d.control);
}

TEST_F(RecipeDetail, PageShowsTheRecipeAndKeepsTheStartButtonOffUntilTheDetailArrives) {
    KOMenuDetailController page;
    page.setTitleStr(QStringLiteral("蜜汁烤鸡翅"));
    page.setCookId(QStringLiteral("10001"));
    page.setFavorite(false);
    page.view()->resize(375, 812);
    EXPECT_FALSE(page.commitBtn()->isEnabled());
    EXPECT_EQ(page.commitBtn()->title(), QStringLiteral("开始烹饪"));
    EXPECT_EQ(page.viewModel()->isFavorite(), QStringLiteral("0"));
    // A confirming shadow only counts after a start was sent.
    page.updateSmartShadow(QJsonObject{{"device_status", 1},
                                       {"device", QJsonObject{{"cookingStatus", 3}}},
                                       {"control", QJsonObject{{"recipeMenu", 10}}}});
    EXPECT_FALSE(page.isWaitControlSuccess().value_or(false));
    EXPECT_EQ(page.commitBtn()->title(), QStringLiteral("烹饪中"));
    EXPECT_EQ(page.switchCount(), 0);
    // The floating cooking ball finds the page's exit by name.
    EXPECT_GE(page.metaObject()->indexOfMethod("backWithAnimate(bool)"), 0);
}
