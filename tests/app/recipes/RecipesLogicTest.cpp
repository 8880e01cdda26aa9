#include "recipes/KOCollectViewModel.h"
#include "recipes/KOMenuRequests.h"
#include "recipes/KOMenuTabCell.h"
#include "recipes/KOMenuViewModel.h"

#include <KPNetworkConfigure.h>
#include <KPNetworkURLRequest.h>
#include <KTButton.h>
#include <KTLocalization.h>
#include <KTNotificationCenter.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <optional>

namespace {

const QString kServer = QStringLiteral("https://cloud.example.test/app");

KPNetworkResponse answer(const QJsonObject& body) {
    return KPNetworkResponse(1, KPNetworkURLRequest(), QJsonDocument(body).toJson(QJsonDocument::Compact),
                             200, QString());
}

QJsonArray items(int count, int first = 1) {
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(QJsonObject{{"id", QString::number(first + i)},
                                {"name", QStringLiteral("菜%1").arg(first + i)},
                                {"total_time", 600},
                                {"favorite", i % 2 == 0}});
    return list;
}

struct LoadResult {
    bool value = false;
    std::optional<KTError> error;
};

LoadResult apply(KOMenuViewModel& vm, const KPNetworkResponse& response) {
    LoadResult r;
    KTCommandSink<QVariant> sink;
    sink.sendValue = [&](const QVariant&) { r.value = true; };
    sink.sendError = [&](const KTError& e) { r.error = e; };
    sink.sendCompleted = [] {};
    vm.applyResponse(response, sink);
    return r;
}

class RecipesLogic : public ::testing::Test {
protected:
    void SetUp() override {
        KPNetworkConfigure::shareInstance()->setGeneralServer(kServer);
        KTLocalization::setLanguage(QStringLiteral("zh_CN"));
    }
};

} // namespace

TEST_F(RecipesLogic, RequestsCarryExactlyTheirParametersOnTheWire) {
    KOMenuRequest list;
    list.setDid(QStringLiteral("KRV1"));
    // The tab sends no recipeName at all; page values travel even when 0.
    EXPECT_EQ(list.normalParams(), (QJsonObject{{"did", "KRV1"}, {"pageNo", 0}, {"pageSize", 0}}));
    list.setRecipeName(QStringLiteral("鸡"));
    list.setPageNo(2);
    list.setPageSize(10);
    KPNetworkURLRequest get = list.generateRequest();
    EXPECT_EQ(get.httpMethod(), QStringLiteral("GET"));
    EXPECT_EQ(get.url().path(), QStringLiteral("/app/v1.0/scene/app/recipes"));
    QUrlQuery query(get.url());
    EXPECT_EQ(query.queryItemValue(QStringLiteral("recipeName"), QUrl::FullyDecoded), QStringLiteral("鸡"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("pageNo")), QStringLiteral("2"));

    KOMenuAddColRequest add;
    add.setCookId(QStringLiteral("10001"));
    add.setDeviceId(QStringLiteral("KRV1"));
    KPNetworkURLRequest post = add.generateRequest();
    EXPECT_EQ(post.httpMethod(), QStringLiteral("POST"));
    EXPECT_EQ(post.url().path(), QStringLiteral("/app/cloudcookbook/insertdevicefavoritelist"));
    EXPECT_EQ(post.valueForHTTPHeaderField(QStringLiteral("Content-Type")),
              QStringLiteral("application/json"));
    QStringList pairs = QString::fromUtf8(post.httpBody()).split(QLatin1Char('&'));
    pairs.sort();
    EXPECT_EQ(pairs, (QStringList{QStringLiteral("cookId=10001"), QStringLiteral("deviceId=KRV1")}));

    KOMenuCancelColRequest cancel;
    cancel.setCookIds(QStringLiteral("[\"1\",\"2\"]"));
    cancel.setDeviceId(QStringLiteral("KRV1"));
    const QString body = QString::fromUtf8(cancel.generateRequest().httpBody());
    EXPECT_TRUE(body.contains(QStringLiteral("cookIds=%5B%221%22%2C%222%22%5D"))) << body.toStdString();
    EXPECT_EQ(cancel.generateRequest().url().path(),
              QStringLiteral("/app/cloudcookbook/deletedevicefavoritelist"));

    // The recipe id goes into the path as it is.
    KOMenuDetailRequest detail(QStringLiteral("a/b c"));
    EXPECT_EQ(detail.requestURL(), QStringLiteral("/v1.0/scene/app/recipes/a/b c/infos"));
    EXPECT_TRUE(detail.normalParams().isEmpty());
    EXPECT_EQ(detail.generateRequest().httpMethod(), QStringLiteral("GET"));
}

TEST_F(RecipesLogic, ListLoadsReplaceExtendAndKnowWhenTheListIsComplete) {
    struct Case {
        const char* name;
        qint64 pageNo;
        QString recipeName;
        QJsonObject body;
        qsizetype count;
        bool all;
        bool isMenu;
    };
    const Case cases[] = {
        {"first page of 25", 1, {}, {{"code", 0}, {"data", items(10)}, {"total", 25}}, 10, false, true},
        {"second page appends",
         2,
         {},
         {{"code", 0}, {"data", items(10, 11)}, {"total", 25}},
         20,
         false,
         true},
        {"third page completes", 3, {}, {{"code", 0}, {"data", items(5, 21)}, {"total", 25}}, 25, true, true},
        {"later empty page", 4, {}, {{"code", 0}, {"data", QJsonArray()}, {"total", 30}}, 25, false, true},
        {"no total counts as complete", 2, {}, {{"code", 0}, {"data", items(1, 30)}}, 26, true, true},
        {"negative total never completes",
         2,
         {},
         {{"code", 0}, {"data", QJsonArray()}, {"total", -1}},
         26,
         false,
         true},
        {"search results keep isMenu off",
         1,
         QStringLiteral("菜"),
         {{"code", 0}, {"data", items(2)}, {"total", 2}},
         2,
         true,
         false},
        {"first page without data empties",
         1,
         {},
         {{"code", 0}, {"data", QJsonValue()}, {"total", 9}},
         0,
         true,
         false},
    };
    KOMenuViewModel vm;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vm.menuRequest()->setPageNo(c.pageNo);
        vm.menuRequest()->setRecipeName(c.recipeName);
        const LoadResult r = apply(vm, answer(c.body));
        EXPECT_TRUE(r.value);
        EXPECT_EQ(vm.dataSourceArray().size(), c.count);
        EXPECT_EQ(vm.isShowAllPage(), c.all);
        if (!vm.dataSourceArray().isEmpty()) {
            EXPECT_EQ(vm.dataSourceArray().last()->isMenu, c.isMenu);
        }
    }
}

TEST_F(RecipesLogic, AFailedLoadKeepsTheListAndCarriesTheServersMessage) {
    KOMenuViewModel vm;
    vm.menuRequest()->setPageNo(1);
    apply(vm, answer({{"code", 0}, {"data", items(3)}, {"total", 9}}));
    LoadResult r = apply(vm, answer({{"code", 10001}}));
    ASSERT_TRUE(r.error.has_value());
    EXPECT_EQ(r.error->domain, QStringLiteral("网络错误"));
    EXPECT_EQ(r.error->code, 10001);
    r = apply(vm, KPNetworkResponse(1, KPNetworkURLRequest(), QByteArray("{\"code\":7}"),
                                    KPNetworkError(QString(), 0), QString()));
    ASSERT_TRUE(r.error.has_value());
    EXPECT_EQ(r.error->domain, QStringLiteral("网络错误"));
    EXPECT_EQ(r.error->code, 0); // a transport failure has no answer to read a code from
    EXPECT_FALSE(r.value);
    EXPECT_EQ(vm.dataSourceArray().size(), 3);
    EXPECT_FALSE(vm.isShowAllPage());
}

TEST_F(RecipesLogic, RefusedFavouriteCallsSendNothingAndNeverAnswer) {
    int calls = 0;
    KOMenuViewModel::addCollectionWithGoodId(QString(), QStringLiteral("KRV1"),
                                             [&](const auto&) { ++calls; });
    KOMenuViewModel::addCollectionWithGoodId(QStringLiteral("1"), QString(), [&](const auto&) { ++calls; });
    KOMenuViewModel::deleteCollectionWithGoodsIdList({}, QStringLiteral("KRV1"),
                                                     [&](const auto&) { ++calls; });
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

TEST_F(RecipesLogic, FavouriteNotificationCarriesOneChange) {
    QVariantList seen;
    int posts = 0;
    QObject owner;
    KTNotificationCenter::defaultCenter().addObserver(
        KOFavoriteListNotification, &owner, [&](const KTNotification& n) {
            ++posts;
            seen = n.userInfo.value(QStringLiteral("object")).toList();
        });
    KOMenuViewModel::postFavoriteChange(QStringLiteral("10001"), true);
    EXPECT_EQ(posts, 1);
    ASSERT_EQ(seen.size(), 1);
    const QVariantMap change = seen.first().toMap();
    EXPECT_EQ(change.value(QStringLiteral("cookId")).toString(), QStringLiteral("10001"));
    EXPECT_TRUE(change.value(QStringLiteral("favorite")).toBool());
    EXPECT_EQ(change.value(QStringLiteral("favId")).toString(), QString());
}

TEST_F(RecipesLogic, StartCommandTakesOneProgrammeWithItsStepListParsed) {
    const QString steps = QStringLiteral(R"([{"position":1,"opts":{"cookTime":600}}])");
    auto envelope = [&](const QJsonValue& id, const QJsonValue& lang, const QJsonValue& name,
                        const QJsonArray& p) {
        QJsonObject data{{"control_steps", p}};
        if (!id.isUndefined())
            data.insert("id", id);
        if (!lang.isUndefined())
            data.insert("lang", lang);
        if (!name.isUndefined())
            data.insert("name", name);
        return QJsonObject{{"code", 0}, {"msg", "ok"}, {"data", data}};
    };
    const QJsonArray three{QJsonObject{{"id", "a"}, {"control_step", steps}},
                           QJsonObject{{"id", "b"}, {"control_step", steps}},
                           QJsonObject{{"id", "c"}, {"control_step", steps}, {"weightLabel", "500g"}}};
    const QJsonObject good = envelope(7, "zh_CN", "鸡翅", three);
    const auto third = KOMenuViewModel::getRecipeControlByRecipeData(good, 2);
    ASSERT_TRUE(third.has_value());
    const QJsonObject ctrl = third->value("recipeCtrl").toObject();
    EXPECT_EQ(third->value("recipeMenu"), QJsonValue(10));
    ASSERT_EQ(ctrl.value("control_steps").toArray().size(), 1);
    const QJsonObject chosen = ctrl.value("control_steps").toArray().first().toObject();
    EXPECT_EQ(chosen.value("id"), QJsonValue("c"));
    EXPECT_EQ(chosen.value("weightLabel"), QJsonValue("500g"));
    EXPECT_TRUE(chosen.value("control_step").isArray());
    EXPECT_EQ(ctrl.value("id"), QJsonValue(7)); // its own type

    struct Refusal {
        const char* name;
        QJsonObject input;
        qint32 index;
    };
    const Refusal refusals[] = {
        {"index past the end", good, 3},
        {"negative index", good, -1},
        {"empty input", {}, 0},
        {"object step list", envelope(1, "zh_CN", "x", {QJsonObject{{"control_step", "{}"}}}), 0},
        {"number step list", envelope(1, "zh_CN", "x", {QJsonObject{{"control_step", "5"}}}), 0},
        {"invalid step list", envelope(1, "zh_CN", "x", {QJsonObject{{"control_step", "[oops"}}}), 0},
        {"step list already an array",
         envelope(1, "zh_CN", "x", {QJsonObject{{"control_step", QJsonArray()}}}), 0},
        {"numeric lang", envelope(1, 3, "x", three), 0},
        {"numeric name", envelope(1, "zh_CN", 3, three), 0},
        {"missing name", envelope(1, "zh_CN", QJsonValue(QJsonValue::Undefined), three), 0},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE(KOMenuViewModel::getRecipeControlByRecipeData(r.input, r.index).has_value());
    }
    const auto empty = KOMenuViewModel::getRecipeControlByRecipeData(
        envelope("x", "zh_CN", "x", {QJsonObject{{"control_step", "[]"}}}), 0);
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->value("recipeCtrl")
                  .toObject()
                  .value("control_steps")
                  .toArray()
                  .first()
                  .toObject()
                  .value("control_step"),
              QJsonValue(QJsonArray()));
}

TEST_F(RecipesLogic, CardShowsNameTimeAndFollowsItsRecipe) {
    struct TimeCase {
        QString seconds;
        QString line;
    };
    const TimeCase times[] = {{QString(), QString()},
                              {QStringLiteral("0"), QStringLiteral("烹饪时长：0分钟")},
                              {QStringLiteral("90"), QStringLiteral("烹饪时长：1分钟")},
                              {QStringLiteral("3600"), QStringLiteral("烹饪时长：1小时")},
                              {QStringLiteral("5400"), QStringLiteral("烹饪时长：1小时30分钟")}};
    for (const TimeCase& t : times)
        EXPECT_EQ(KOMenuTabCell::timeLine(t.seconds), t.line) << t.seconds.toStdString();

    KOMenuTabCell cell;
    EXPECT_TRUE(cell.headTLabel()->text().isEmpty());
    EXPECT_TRUE(cell.subTLabel()->text().isEmpty());
    auto model = KOMenuModel::fromJson(
        QJsonObject{{"id", 10001}, {"name", "蜜汁烤鸡翅"}, {"total_time", 2100}, {"favorite", false}});
    EXPECT_EQ(model->menuID, QStringLiteral("10001"));
    EXPECT_EQ(model->total_time, QStringLiteral("2100"));
    cell.setModel(model);
    EXPECT_EQ(cell.headTLabel()->text(), QStringLiteral("蜜汁烤鸡翅"));
    EXPECT_EQ(cell.subTLabel()->text(), QStringLiteral("烹饪时长：35分钟"));
    EXPECT_FALSE(cell.heartBtn()->isSelected());
    EXPECT_TRUE(cell.heartBtn()->isHidden());
    model->setFavorite(true);
    EXPECT_TRUE(cell.heartBtn()->isSelected());
    // Only the first occurrence of the keyword is coloured.
    model->name = QStringLiteral("鸡翅配鸡翅");
    cell.setModel(model);
    cell.refreshTLabelForString(QStringLiteral("鸡翅"));
    EXPECT_EQ(cell.headTLabel()->text().count(QStringLiteral("<span")), 1);
    cell.refreshTLabelForString(QStringLiteral("牛"));
    EXPECT_EQ(cell.headTLabel()->text(), QStringLiteral("鸡翅配鸡翅"));
}

TEST_F(RecipesLogic, FavouritesRequestsPagesAndTimes) {
    KOCollectModel list(CollectOptionList);
    list.setPage(1);
    list.setDeviceId(QStringLiteral("KRV1"));
    EXPECT_EQ(list.normalParams(), (QJsonObject{{"page", 1}, {"pageSize", 20}, {"deviceId", "KRV1"}}));
    EXPECT_EQ(list.generateRequest().url().path(),
              QStringLiteral("/app/cloudcookbook/selectdevicefavoritelist"));
    KOCollectModel all(CollectOptionDeleteAll);
    all.setDeviceId(QStringLiteral("KRV1"));
    QStringList pairs = QString::fromUtf8(all.generateRequest().httpBody()).split(QLatin1Char('&'));
    pairs.sort();
    EXPECT_EQ(pairs, (QStringList{"deviceId=KRV1", "page=0", "pageSize=20"})); // no cookIds
    EXPECT_EQ(all.generateRequest().url().path(),
              QStringLiteral("/app/cloudcookbook/deletedevicefavoriteall"));

    KOCollectViewModel vm;
    EXPECT_EQ(vm.pageFor(false), 1);
    for (int i = 0; i < 37; ++i)
        vm.collectList().append(std::make_shared<KOCollectModel>());
    EXPECT_EQ(vm.pageFor(false), 2);
    EXPECT_EQ(vm.pageFor(true), 1);

    struct TimeCase {
        const char* time;
        const char* now;
        const char* text;
    };
    const TimeCase times[] = {
        {"2024-03-01 08:05:09", "2024-03-01 20:00:00", "今天 08:05"},
        {"2024-03-01 08:05:09", "2024-03-02 07:00:00", "昨天 08:05"},
        {"2024-03-01 08:05:09", "2024-03-03 07:00:00", "2024年3月1日 08:05"},
        {"2023-02-28 23:10:00", "2023-03-01 09:00:00", "昨天 23:10"},
    };
    for (const TimeCase& t : times) {
        const QDateTime now =
            QDateTime::fromString(QString::fromLatin1(t.now), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        EXPECT_EQ(KOCollectViewModel::conversionTimeStringWithTimestamp(QString::fromLatin1(t.time), now),
                  QString::fromUtf8(t.text))
            << t.time;
    }
    EXPECT_EQ(KOCollectViewModel::getTimestampWithFormatString(QStringLiteral("yyyy-MM-dd HH:mm:ss"),
                                                               QStringLiteral("nonsense")),
              0);
}
