#include "mine/KOMineCoordinator.h"
#include "recipedetail/KOMenuDetailController.h"
#include "recipedetail/KOMenuDetailViewModel.h"
#include "recipes/KOCollectController.h"
#include "recipes/KOCollectViewModel.h"
#include "recipes/KOMenuHomeViewController.h"
#include "recipes/KOMenuRequests.h"
#include "recipes/KOMenuTabCell.h"
#include "recipes/KOMenuViewModel.h"
#include "recipes/KORecipeSearchController.h"
#include "recipes/KORecipeSearchHistoryCell.h"
#include "session/KOOvenDeviceModel.h"
#include "session/KOUserInfo.h"
#include "widgets/KOBlankView.h"
#include "widgets/KOMenuSearchNavigationBar.h"
#include "widgets/KONavigationController.h"
#include "widgets/KORefreshAutoNormalFooter.h"
#include "widgets/KORefreshNormalHeader.h"
#include "widgets/KOView.h"
#include "widgets/KOWindowCate.h"
#include "widgets/KPAlertView.h"

#include <KPNetworkConfigure.h>
#include <KPNetworkURLRequest.h>
#include <KTButton.h>
#include <KTKeyboard.h>
#include <KTLocalization.h>
#include <KTManualScheduler.h>
#include <KTNavigationBar.h>
#include <KTNavigationController.h>
#include <KTNavigationItem.h>
#include <KTNotificationCenter.h>
#include <KTPhoneProfile.h>
#include <KTPresentationController.h>
#include <KTScreenEdgePanGestureRecognizer.h>
#include <KTSnapshotView.h>
#include <KTTabBarController.h>
#include <KTTagCloudView.h>
#include <KTUserDefaults.h>
#include <KTWindow.h>
#include <TestBackKeys.h>
#include <TestKeyboardWalk.h>
#include <TestRequestSender.h>
#include <TestSupport.h>

#include <QApplication>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <optional>

namespace {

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

// Answers the list load waiting at sender (running one on vm first when none waits) and reports
// what the load gave.
LoadResult apply(KOMenuViewModel& vm, TestRequestSender& sender, const KPNetworkResponse& response) {
    LoadResult r;
    KTDisposeBag bag;
    bag += vm.menuCommand().values().subscribe([&](const QVariant&) { r.value = true; });
    bag += vm.menuCommand().errors().subscribe([&](const KTError& e) { r.error = e; });
    if (sender.waitingCount() == 0)
        vm.menuCommand().execute(QVariant());
    EXPECT_TRUE(sender.answer(response));
    return r;
}

class RecipesLogic : public ::testing::Test {
protected:
    void SetUp() override {
        KPNetworkConfigure::shareInstance()->setGeneralServer(KTTestSupport::refusingServer());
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

    // The recipe id is one path segment, whatever it holds: nothing in it can end the path, start
    // a query or a fragment, or climb out of the recipe.
    struct IdCase {
        const char* id;
        const char* path;
    };
    const IdCase ids[] = {
        {"10001", "/app/v1.0/scene/app/recipes/10001/infos"},
        {"a/b c", "/app/v1.0/scene/app/recipes/a%2Fb%20c/infos"},
        {"1?x=2#top", "/app/v1.0/scene/app/recipes/1%3Fx%3D2%23top/infos"},
        {"../../users", "/app/v1.0/scene/app/recipes/..%2F..%2Fusers/infos"},
        {"50%", "/app/v1.0/scene/app/recipes/50%25/infos"},
        {"鸡", "/app/v1.0/scene/app/recipes/%E9%B8%A1/infos"},
    };
    for (const IdCase& c : ids) {
        SCOPED_TRACE(c.id);
        KOMenuDetailRequest detail(QString::fromUtf8(c.id));
        const QUrl url = detail.generateRequest().url();
        EXPECT_EQ(url.path(QUrl::FullyEncoded), QString::fromLatin1(c.path));
        EXPECT_FALSE(url.hasQuery());
        EXPECT_FALSE(url.hasFragment());
        EXPECT_TRUE(detail.normalParams().isEmpty());
        EXPECT_EQ(detail.generateRequest().httpMethod(), QStringLiteral("GET"));
    }
    // A bare dot segment stays one whatever its encoding: such an id is never sent.
    EXPECT_FALSE(KOMenuDetailRequest::isPathSegment(QStringLiteral("..")));
    EXPECT_FALSE(KOMenuDetailRequest::isPathSegment(QStringLiteral(".")));
    EXPECT_TRUE(KOMenuDetailRequest::isPathSegment(QStringLiteral("...1")));
    KOMenuDetailViewModel detailVm;
    std::optional<KTError> refused;
    KTDisposeBag bag;
    bag += detailVm.recipepackageCommand().errors().subscribe([&](const KTError& e) { refused = e; });
    detailVm.recipepackageCommand().execute(QVariantMap{{QStringLiteral("id"), QStringLiteral("..")}});
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->domain, QStringLiteral("网络错误"));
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
    TestRequestSender sender;
    KOMenuViewModel vm(&sender);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vm.menuRequest()->setPageNo(c.pageNo);
        vm.menuRequest()->setRecipeName(c.recipeName);
        const LoadResult r = apply(vm, sender, answer(c.body));
        EXPECT_TRUE(r.value);
        EXPECT_EQ(vm.dataSourceArray().size(), c.count);
        EXPECT_EQ(vm.isShowAllPage(), c.all);
        if (!vm.dataSourceArray().isEmpty()) {
            EXPECT_EQ(vm.dataSourceArray().last()->isMenu, c.isMenu);
        }
    }
}

TEST_F(RecipesLogic, AFailedLoadKeepsTheListAndCarriesTheServersMessage) {
    TestRequestSender sender;
    KOMenuViewModel vm(&sender);
    vm.menuRequest()->setPageNo(1);
    apply(vm, sender, answer({{"code", 0}, {"data", items(3)}, {"total", 9}}));
    LoadResult r = apply(vm, sender, answer({{"code", 10001}}));
    ASSERT_TRUE(r.error.has_value());
    EXPECT_EQ(r.error->domain, QStringLiteral("网络错误"));
    EXPECT_EQ(r.error->code, 10001);
    r = apply(vm, sender,
              KPNetworkResponse(1, KPNetworkURLRequest(), QByteArray("{\"code\":7}"),
                                KPNetworkError(QString(), 0), QString()));
    ASSERT_TRUE(r.error.has_value());
    EXPECT_EQ(r.error->domain, QStringLiteral("网络错误"));
    EXPECT_EQ(r.error->code, 0); // a transport failure has no answer to read a code from
    EXPECT_FALSE(r.value);
    EXPECT_EQ(vm.dataSourceArray().size(), 3);
    EXPECT_FALSE(vm.isShowAllPage());
}

TEST_F(RecipesLogic, RefusedFavouriteCallsSendNothingAndNeverAnswer) {
    TestRequestSender sender;
    int calls = 0;
    const auto count = [&](const KPNetworkResponse&) { ++calls; };
    KOMenuViewModel::addCollectionWithGoodId(QString(), QStringLiteral("KRV1"), count, &sender);
    KOMenuViewModel::addCollectionWithGoodId(QStringLiteral("1"), QString(), count, &sender);
    KOMenuViewModel::deleteCollectionWithGoodsIdList({}, QStringLiteral("KRV1"), count, &sender);
    EXPECT_TRUE(sender.sent().isEmpty());
    EXPECT_EQ(calls, 0);

    // The same calls with what they need go out and are answered (a removal names no oven
    // check of its own).
    KOMenuViewModel::addCollectionWithGoodId(QStringLiteral("1"), QStringLiteral("KRV1"), count, &sender);
    KOMenuViewModel::deleteCollectionWithGoodsIdList({QStringLiteral("1")}, QString(), count, &sender);
    ASSERT_EQ(sender.sent().size(), 2);
    EXPECT_EQ(sender.oldestWaitingParams(), (QJsonObject{{"cookId", "1"}, {"deviceId", "KRV1"}}));
    while (sender.answer(answer({{"code", 200}})))
        ;
    EXPECT_EQ(calls, 2);
}

TEST_F(RecipesLogic, FavouriteNotificationCarriesOneChange) {
    for (const bool favourite : {true, false}) {
        SCOPED_TRACE(favourite ? "added" : "removed");
        QVariantList seen;
        int posts = 0;
        QObject owner;
        KTNotificationCenter::defaultCenter().addObserver(
            KOFavoriteListNotification, &owner, [&](const KTNotification& n) {
                ++posts;
                seen = n.userInfo.value(QStringLiteral("object")).toList();
            });
        KOMenuViewModel::postFavoriteChange(QStringLiteral("10001"), favourite);
        EXPECT_EQ(posts, 1);
        ASSERT_EQ(seen.size(), 1);
        const QVariantMap change = seen.first().toMap();
        EXPECT_EQ(change.keys(), (QStringList{"cookId", "favId", "favorite"}));
        EXPECT_EQ(change.value(QStringLiteral("cookId")), QVariant(QStringLiteral("10001")));
        // The new state as a boolean, and an empty favourite id that is there.
        EXPECT_EQ(change.value(QStringLiteral("favorite")).typeId(), QMetaType::Bool);
        EXPECT_EQ(change.value(QStringLiteral("favorite")).toBool(), favourite);
        EXPECT_EQ(change.value(QStringLiteral("favId")), QVariant(QStringLiteral("")));
    }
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
                              {QStringLiteral("90.5"), QStringLiteral("烹饪时长：1分钟")},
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

    // The time a favourite was kept, in the words and order of the language in use.
    struct TimeCase {
        const char* language;
        const char* time;
        const char* now;
        const char* text;
    };
    const TimeCase times[] = {
        {"zh_CN", "2024-03-01 08:05:09", "2024-03-01 20:00:00", "今天 08:05"},
        {"zh_CN", "2024-03-01 08:05:09", "2024-03-02 07:00:00", "昨天 08:05"},
        {"zh_CN", "2024-03-01 08:05:09", "2024-03-03 07:00:00", "2024年3月1日 08:05"},
        {"zh_CN", "2023-02-28 23:10:00", "2023-03-01 09:00:00", "昨天 23:10"},
        {"zh_TW", "2024-03-01 08:05:09", "2024-03-03 07:00:00", "2024年3月1日 08:05"},
        {"en_US", "2024-03-01 08:05:09", "2024-03-01 20:00:00", "Today 08:05"},
        {"en_US", "2024-03-01 08:05:09", "2024-03-02 07:00:00", "Yesterday 08:05"},
        {"en_US", "2024-03-01 08:05:09", "2024-03-03 07:00:00", "3/1/2024 08:05"},
        {"es_US", "2024-03-01 08:05:09", "2024-03-01 20:00:00", "Hoy 08:05"},
        {"es_US", "2024-03-01 08:05:09", "2024-03-02 07:00:00", "Ayer 08:05"},
        {"es_US", "2024-03-01 08:05:09", "2024-03-03 07:00:00", "1/3/2024 08:05"},
    };
    for (const TimeCase& t : times) {
        KTLocalization::setLanguage(QString::fromLatin1(t.language));
        const QDateTime now =
            QDateTime::fromString(QString::fromLatin1(t.now), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        EXPECT_EQ(KOCollectViewModel::conversionTimeStringWithTimestamp(QString::fromLatin1(t.time), now),
                  QString::fromUtf8(t.text))
            << t.language << " " << t.time;
    }
    KTLocalization::setLanguage(QStringLiteral("zh_CN"));
    EXPECT_EQ(KOCollectViewModel::getTimestampWithFormatString(QStringLiteral("yyyy-MM-dd HH:mm:ss"),
                                                               QStringLiteral("nonsense")),
              0);
}

namespace {
KPNetworkResponse failure(const QString& message) {
    return KPNetworkResponse(1, KPNetworkURLRequest(), QByteArray("{\"code\":500}"),
                             KPNetworkError(message, 500), QString());
}
} // namespace

// A removal without an oven, or of an empty list, is refused like every favourite call
// without one: nothing is sent and nothing is reported, so the page shows no tip.
TEST_F(RecipesLogic, AFavouritesRemovalWithoutAnOvenDoesNothing) {
    TestRequestSender sender;
    KOCollectViewModel vm(&sender);
    int values = 0;
    QList<KTError> errors;
    KTDisposeBag bag;
    bag += vm.deleteCollectListCommand().values().subscribe(
        [&](const KOCollectViewModel::Removal&) { ++values; });
    bag += vm.deleteCollectListCommand().errors().subscribe([&](const KTError& e) { errors.append(e); });
    const KOCollectViewModel::DeleteInput refused[] = {
        {QString(), QStringList{QStringLiteral("r1")}},
        {QString(), std::nullopt},
        {QStringLiteral("KRV1"), QStringList()},
    };
    for (const auto& input : refused) {
        vm.deleteCollectListCommand().execute(input);
        EXPECT_EQ(sender.waitingCount(), 0);
        EXPECT_FALSE(vm.deleteCollectListCommand().executing().value());
    }
    EXPECT_EQ(values, 0);
    EXPECT_TRUE(errors.isEmpty());

    // With an oven the removal goes out, and its failure carries the module's text.
    vm.deleteCollectListCommand().execute({QStringLiteral("KRV1"), QStringList{QStringLiteral("r1")}});
    ASSERT_EQ(sender.waitingCount(), 1);
    ASSERT_TRUE(sender.answer(failure(QStringLiteral("网络连接失败"))));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].domain, QStringLiteral("网络连接失败"));
    EXPECT_EQ(errors[0].code, 500);
}

TEST_F(RecipesLogic, LoadingMoreAfterAFailureAsksForTheSamePageAgain) {
    // The view model remembers the last page that arrived; a failure changes nothing.
    TestRequestSender sender;
    KOMenuViewModel vm(&sender);
    EXPECT_EQ(vm.loadedPageNo(), 0);
    vm.menuRequest()->setPageNo(1);
    ASSERT_TRUE(apply(vm, sender, answer({{"code", 0}, {"data", items(10)}, {"total", 30}})).value);
    EXPECT_EQ(vm.loadedPageNo(), 1);
    vm.menuRequest()->setPageNo(2);
    ASSERT_TRUE(apply(vm, sender, failure(QStringLiteral("网络连接失败"))).error.has_value());
    EXPECT_EQ(vm.loadedPageNo(), 1);
    EXPECT_EQ(vm.dataSourceArray().size(), 10);

    // The recipes tab: page 1 arrived, page 2 failed; loading more asks for page 2 again.
    {
        TestRequestSender tabSender;
        KOMenuHomeViewController tab(&tabSender);
        tab.view()->resize(375, 812);
        ASSERT_TRUE(tabSender.answer(answer({{"code", 0}, {"data", items(10)}, {"total", 30}})));
        tab.loadMore();
        EXPECT_EQ(tab.viewModel()->menuRequest()->pageNo(), 2);
        ASSERT_TRUE(tabSender.answer(failure(QStringLiteral("网络连接失败"))));
        tab.loadMore(); // refused or failed, the next try is the same page
        EXPECT_EQ(tab.viewModel()->menuRequest()->pageNo(), 2);
        tab.loadMore();
        EXPECT_EQ(tab.viewModel()->menuRequest()->pageNo(), 2);
    }
    // The search page likewise.
    {
        KORecipeSearchController search(&sender);
        search.view()->resize(375, 812);
        search.queryAssociativeKeywordsWithKeyword(QStringLiteral("鸡"));
        KOMenuViewModel* svm = search.viewModel();
        EXPECT_EQ(svm->menuRequest()->pageNo(), 1);
        ASSERT_TRUE(apply(*svm, sender, answer({{"code", 0}, {"data", items(10)}, {"total", 30}})).value);
        search.loadMore();
        EXPECT_EQ(svm->menuRequest()->pageNo(), 2);
        ASSERT_TRUE(apply(*svm, sender, failure(QStringLiteral("网络连接失败"))).error.has_value());
        search.loadMore();
        EXPECT_EQ(svm->menuRequest()->pageNo(), 2);
        search.loadMore();
        EXPECT_EQ(svm->menuRequest()->pageNo(), 2);
        // A new search whose first page failed: loading more asks for that search's first page,
        // not for a page after the old search's.
        search.queryAssociativeKeywordsWithKeyword(QStringLiteral("鱼"));
        ASSERT_TRUE(apply(*svm, sender, failure(QStringLiteral("网络连接失败"))).error.has_value());
        search.loadMore();
        EXPECT_EQ(svm->menuRequest()->pageNo(), 1);
        EXPECT_EQ(svm->menuRequest()->recipeName(), QStringLiteral("鱼"));
    }
}

// A pull-to-refresh while more results load: the refresh wins, and the list is the first page
// again, never a later page without the ones before it.
TEST_F(RecipesLogic, SearchRefreshDuringALoadMoreGivesTheListFromItsFirstPage) {
    TestRequestSender sender;
    KORecipeSearchController search(&sender);
    search.view()->resize(375, 812);
    KOMenuViewModel* vm = search.viewModel();
    // The server: page n of "鸡" holds recipes 10n-9 to 10n, of 30.
    auto serve = [&] {
        while (sender.waitingCount() > 0) {
            const int page = sender.oldestWaitingParams().value(QStringLiteral("pageNo")).toInt();
            ASSERT_TRUE(sender.answer(
                answer({{"code", 0}, {"data", items(10, 10 * (page - 1) + 1)}, {"total", 30}})));
        }
    };
    auto names = [&] {
        QStringList list;
        for (const auto& m : vm->dataSourceArray())
            list << m->name;
        return list;
    };
    auto firstRecipes = [](int count) {
        QStringList list;
        for (int i = 1; i <= count; ++i)
            list << QStringLiteral("菜%1").arg(i);
        return list;
    };
    search.queryAssociativeKeywordsWithKeyword(QStringLiteral("鸡"));
    serve();
    ASSERT_EQ(names(), firstRecipes(10));

    search.loadMore(); // page 2 on its way
    ASSERT_EQ(sender.waitingCount(), 1);
    search.pullToRefresh();
    serve();
    EXPECT_EQ(names(), firstRecipes(10));
    EXPECT_EQ(vm->loadedPageNo(), 1);
    EXPECT_FALSE(vm->menuCommand().executing().value());
    EXPECT_EQ(search.resultsTable()->numberOfSections(), 10);

    // Loading more goes on from there.
    search.loadMore();
    serve();
    EXPECT_EQ(names(), firstRecipes(20));
}

namespace {
QJsonArray favourites(const QStringList& ids) {
    QJsonArray list;
    for (const QString& id : ids)
        list.append(QJsonObject{{"id", id}, {"cookId", "r" + id}, {"name", "菜" + id}});
    return list;
}
KPNetworkResponse favouritesPage(const QStringList& ids) {
    return answer(
        {{"code", 0}, {"data", QJsonObject{{"list", favourites(ids)}, {"totalCount", ids.size()}}}});
}
// Binds an oven for as long as it lives: the favourites page names it in its removals.
struct FavouritesOven {
    FavouritesOven() {
        KOUserInfo::userInfo()->setDeviceModel(KOOvenDeviceModel::fromDictionary({{"did", "KRV1"}}));
    }
    ~FavouritesOven() { KOUserInfo::userInfo()->setDeviceModel(nullptr); }
};
QStringList idsOf(KOCollectController& page) {
    QStringList ids;
    for (const auto& m : page.viewModel()->collectList())
        ids << m->recipeId;
    return ids;
}
} // namespace

TEST_F(RecipesLogic, AnEmptyRecipesTabCentresItsNoteBelowTheBarAndAFullOneHidesIt) {
    for (const KTPhoneProfile& phone : {KTPhoneProfile::phone375(), KTPhoneProfile::phone414()}) {
        KTPhoneProfile::setCurrent(phone);
        TestRequestSender sender;
        KOMenuHomeViewController tab(&sender);
        tab.view()->resize(phone.width, phone.height);
        ASSERT_TRUE(sender.answer(answer({{"code", 0}, {"data", QJsonArray()}, {"total", 0}})));
        auto* blank = qobject_cast<KOBlankView*>(KOView::viewWithTag(tab.tableView(), KOView::kBlankViewTag));
        ASSERT_TRUE(blank) << phone.width;
        EXPECT_FALSE(blank->isHidden());
        QLabel* note = blank->titleLabel();
        EXPECT_EQ(note->text(), QStringLiteral("没有找到相关菜谱~"));
        EXPECT_EQ(note->x(), 15);
        EXPECT_EQ(note->width(), blank->width() - 30);
        const double lift = (phone.statusBarHeight + 55) / 2.0;
        EXPECT_NEAR(note->y() + note->height() / 2.0, blank->height() / 2.0 - lift, 1.0) << phone.width;
        EXPECT_TRUE(tab.footer()->isHidden());

        tab.pullToRefresh();
        ASSERT_TRUE(sender.answer(answer({{"code", 0}, {"data", items(3)}, {"total", 3}})));
        EXPECT_TRUE(blank->isHidden());
    }
    KTPhoneProfile::setCurrent(KTPhoneProfile::phone375());
}

TEST_F(RecipesLogic, FavouritesAreRemovedByIdAndTheirMarksGoWithThem) {
    TestRequestSender sender;
    FavouritesOven oven;
    KOCollectController page(&sender);
    // The personal centre's coordinator takes the removed rows out.
    KOMineCoordinator delegate(nullptr);
    page.setDelegate(&delegate);
    page.view()->resize(375, 812);
    ASSERT_TRUE(sender.answer(favouritesPage({"a", "b", "c", "d"})));
    page.toggleEditing(true);
    page.tableView()->tapRow(KTIndexPath(2, 0));
    EXPECT_EQ(page.selectedRecipeIds(), QStringList{"c"});
    // A favourite added elsewhere refreshes the list while the removal is on its way: every row
    // moves down by one.
    page.collectListRequestWithFirstLoad(true);
    ASSERT_TRUE(sender.answer(favouritesPage({"x", "a", "b", "c", "d"})));
    EXPECT_EQ(page.indexPathsForSelectedRows(), QList<KTIndexPath>{KTIndexPath(3, 0)});
    EXPECT_EQ(page.tableView()->indexPathsForSelectedRows(), QList<KTIndexPath>{KTIndexPath(3, 0)});
    EXPECT_EQ(page.selectedRecipeIds(), QStringList{"c"}); // what "删除" names now

    QStringList announced;
    QObject owner;
    KTNotificationCenter::defaultCenter().addObserver(
        CollectListEmptyNotification, &owner,
        [&](const KTNotification& n) { announced = n.userInfo.value("object").toStringList(); });
    page.collectListDeleteRequestWithIndexPaths(page.indexPathsForSelectedRows());
    ASSERT_TRUE(sender.answer(answer({{"code", 0}})));
    EXPECT_EQ(idsOf(page), (QStringList{"x", "a", "b", "d"}));
    EXPECT_EQ(announced, QStringList{"c"});
    EXPECT_TRUE(page.selectedRecipeIds().isEmpty());

    // A swipe names its own favourite; a removal answer for a favourite that a refresh already
    // dropped removes nothing else.
    page.toggleEditing(false);
    page.collectListDeleteRequestWithRecipeIds(QStringList{"gone"});
    ASSERT_TRUE(sender.answer(answer({{"code", 0}})));
    EXPECT_EQ(idsOf(page), (QStringList{"x", "a", "b", "d"}));

    // Marks go with their favourites: "d", marked while the removal of "a" and "b" is on its
    // way, keeps its mark alone, and the rows moving up into the removed places are not marked.
    page.toggleEditing(true);
    page.tableView()->tapRow(KTIndexPath(1, 0));
    page.tableView()->tapRow(KTIndexPath(2, 0));
    page.collectListDeleteRequestWithRecipeIds(QStringList{"a", "b"});
    page.tableView()->tapRow(KTIndexPath(3, 0));
    ASSERT_TRUE(sender.answer(answer({{"code", 0}})));
    ASSERT_EQ(idsOf(page), (QStringList{"x", "d"}));
    EXPECT_EQ(page.tableView()->indexPathsForSelectedRows(), QList<KTIndexPath>{KTIndexPath(1, 0)});
    EXPECT_EQ(page.selectedRecipeIds(), QStringList{"d"});
    EXPECT_FALSE(page.chooseView()->chooseBtn()->isSelected());
    EXPECT_TRUE(page.chooseView()->commitBtn()->isEnabled());
    // "x" chosen alone and removed: "d" moves into its place unmarked, and "全选" stays off.
    page.tableView()->tapRow(KTIndexPath(1, 0));
    page.tableView()->tapRow(KTIndexPath(0, 0));
    EXPECT_EQ(page.selectedRecipeIds(), QStringList{"x"});
    page.collectListDeleteRequestWithRecipeIds(QStringList{"x"});
    ASSERT_TRUE(sender.answer(answer({{"code", 0}})));
    ASSERT_EQ(idsOf(page), QStringList{"d"});
    EXPECT_TRUE(page.tableView()->indexPathsForSelectedRows().isEmpty());
    EXPECT_TRUE(page.selectedRecipeIds().isEmpty());
    EXPECT_FALSE(page.chooseView()->chooseBtn()->isSelected());
    EXPECT_FALSE(page.chooseView()->commitBtn()->isEnabled());
}

TEST_F(RecipesLogic, AFailedFavouritesLoadOrRemovalEndsTheRefreshesSoThatAPullWorksAgain) {
    auto clock = KTManualScheduler::installNew();
    {
        TestRequestSender sender;
        FavouritesOven oven;
        KOCollectController page(&sender);
        page.view()->resize(375, 812);
        ASSERT_TRUE(sender.answer(favouritesPage({"a", "b"})));
        ASSERT_FALSE(page.header()->isRefreshing());
        struct Case {
            const char* name;
            std::function<void()> fail;
        } cases[] = {
            // The pull's load fails.
            {"load",
             [&] {
                 page.collectListRequestWithFirstLoad(true);
                 ASSERT_TRUE(sender.answerLatest(failure(QStringLiteral("网络连接失败"))));
             }},
            // A removal sent during the pull fails.
            {"removal",
             [&] {
                 page.collectListDeleteRequestWithRecipeIds(QStringList{"a"});
                 ASSERT_TRUE(sender.answerLatest(failure(QStringLiteral("网络连接失败"))));
             }},
        };
        for (const Case& c : cases) {
            page.header()->beginRefreshing();
            page.footer()->beginRefreshing();
            ASSERT_TRUE(page.header()->isRefreshing()) << c.name;
            c.fail();
            EXPECT_FALSE(page.header()->isRefreshing()) << c.name;
            EXPECT_FALSE(page.footer()->isRefreshing()) << c.name;
            // The rows stay as they were.
            EXPECT_EQ(idsOf(page), (QStringList{"a", "b"})) << c.name;
            clock->advance(2000);
        }
    }
    KTScheduler::install(nullptr);
}

TEST_F(RecipesLogic, FavouritesEditModeShowsItsMarksAndSlidesTheBarIn) {
    auto clock = KTManualScheduler::installNew();
    {
        TestRequestSender sender;
        KTWindow window;
        auto* navigation = new KTNavigationController(new KTViewController);
        KTNavigationController& nav = *navigation;
        window.setRootViewController(navigation);
        window.makeKeyAndVisible();
        auto* page = new KOCollectController(&sender);
        nav.pushViewController(page, false);
        clock->advance(1000);
        QApplication::processEvents();
        ASSERT_TRUE(sender.answer(favouritesPage({"a", "b"})));
        KOChooseView* bar = page->chooseView();
        const int below = bar->parentWidget()->height();
        EXPECT_EQ(bar->y(), below); // waiting out of sight
        EXPECT_EQ(page->backBtn()->currentTitle(), QStringLiteral("我的收藏"));
        EXPECT_TRUE(page->backBtn()->isEnabled());
        page->toggleEditing(true);
        EXPECT_EQ(page->editButton()->title(), QStringLiteral("完成"));
        EXPECT_FALSE(page->backBtn()->isEnabled());
        EXPECT_EQ(page->backBtn()->currentTitle(), QStringLiteral("我的收藏"));
        ASSERT_TRUE(nav.interactivePopGestureRecognizer());
        EXPECT_FALSE(nav.interactivePopGestureRecognizer()->isEnabled());
        clock->advance(125); // half way through the quarter second
        EXPECT_GT(bar->y(), below - bar->barHeight());
        EXPECT_LT(bar->y(), below);
        clock->advance(200);
        EXPECT_EQ(bar->y(), below - bar->barHeight());
        EXPECT_EQ(page->tableView()->height(), page->view()->height() - 20);

        page->tableView()->tapRow(KTIndexPath(1, 0));
        auto* cell = qobject_cast<KOCollectCell*>(page->tableView()->cellForRow(KTIndexPath(1, 0)));
        auto* other = qobject_cast<KOCollectCell*>(page->tableView()->cellForRow(KTIndexPath(0, 0)));
        ASSERT_TRUE(cell && other);
        EXPECT_EQ(cell->editMarkImageName(), QStringLiteral("mine_records_select_s"));
        EXPECT_EQ(other->editMarkImageName(), QStringLiteral("mine_records_select_n"));
        EXPECT_TRUE(page->chooseView()->commitBtn()->isEnabled());
        EXPECT_FALSE(page->chooseView()->chooseBtn()->isSelected());
        page->tableView()->tapRow(KTIndexPath(0, 0));
        EXPECT_TRUE(page->chooseView()->chooseBtn()->isSelected()); // every row picked one by one

        page->toggleEditing(false);
        clock->advance(300);
        EXPECT_EQ(bar->y(), below);
        EXPECT_TRUE(page->backBtn()->isEnabled());
        EXPECT_EQ(cell->editMarkImageName(), QString());
        EXPECT_TRUE(nav.interactivePopGestureRecognizer()->isEnabled());

        // Back in the edit mode the favourites picked before are marked again, and stay marked
        // while the table shrinks for the bar sliding in.
        page->toggleEditing(true);
        clock->advance(300);
        EXPECT_EQ(page->tableView()->height(), page->view()->height() - 20);
        EXPECT_EQ(page->tableView()->indexPathsForSelectedRows().size(), 2);
        for (int section : {0, 1}) {
            auto* marked =
                qobject_cast<KOCollectCell*>(page->tableView()->cellForRow(KTIndexPath(section, 0)));
            ASSERT_TRUE(marked);
            EXPECT_EQ(marked->editMarkImageName(), QStringLiteral("mine_records_select_s")) << section;
        }
        EXPECT_TRUE(page->chooseView()->chooseBtn()->isSelected());
        EXPECT_TRUE(page->chooseView()->commitBtn()->isEnabled());
        page->toggleEditing(false);
        clock->advance(300);

        // The swipe action: the delete picture, 0.9375 times as wide as the row is high.
        auto* swipe =
            qobject_cast<KTButton*>(page->trailingSwipeActionsView(page->tableView(), KTIndexPath(0, 0)));
        ASSERT_TRUE(swipe);
        EXPECT_EQ(swipe->sizeHint(), QSize(90, 96));
        EXPECT_EQ(swipe->currentImageName(), QStringLiteral("mine_records__delete"));
        EXPECT_EQ(swipe->currentTitleColor().alpha(), 0);
        delete swipe;
    }
    KTScheduler::install(nullptr);
}

// In the favourites' edit mode the delete question opens on "取消" (Return keeps the favourites),
// and Escape leaves the edit mode as "完成" does; only the next one leaves the page.
TEST_F(RecipesLogic, FavouritesDeleteAsksOnCancelAndEscapeLeavesTheEditModeFirst) {
    auto clock = KTManualScheduler::installNew();
    {
        TestRequestSender sender;
        KTWindow window;
        window.resize(375, 812);
        auto* navigation = new KTNavigationController(new KTViewController);
        window.setRootViewController(navigation);
        window.makeKeyAndVisible();
        KOWindowCate::setMainWindow(&window);
        QApplication::setActiveWindow(&window);
        QPointer<KOCollectController> page = new KOCollectController(&sender);
        navigation->pushViewController(page, false);
        clock->advance(1000);
        QApplication::processEvents();
        ASSERT_TRUE(sender.answer(favouritesPage({"a", "b"})));
        page->toggleEditing(true);
        clock->advance(300);
        page->chooseView()->chooseBtn()->click();
        ASSERT_TRUE(page->chooseView()->commitBtn()->isEnabled());
        const int asked = int(sender.sent().size());
        page->chooseView()->commitBtn()->click();
        clock->advance(300);
        QApplication::processEvents();
        KPAlertView* card = nullptr;
        for (KPAlertView* c : window.findChildren<KPAlertView*>())
            if (c->isVisible())
                card = c;
        ASSERT_TRUE(card);
        EXPECT_EQ(QApplication::focusWidget(), card->cancelButton());
        KTTestSupport::pressKey(&window, Qt::Key_Return);
        clock->advance(300);
        QApplication::processEvents();
        EXPECT_EQ(int(sender.sent().size()), asked) << "nothing was deleted";
        EXPECT_EQ(page->editButton()->title(), QStringLiteral("完成"));

        KTTestSupport::pressBackKey(&window, KTTestSupport::BackEscape, window.rect().center());
        clock->advance(300);
        QApplication::processEvents();
        ASSERT_TRUE(page);
        EXPECT_EQ(navigation->topViewController(), page.data());
        EXPECT_FALSE(page->tableView()->isEditing());
        EXPECT_EQ(page->editButton()->title(), QStringLiteral("编辑"));
        KTTestSupport::pressBackKey(&window, KTTestSupport::BackEscape, window.rect().center());
        clock->advance(1000);
        QApplication::processEvents();
        EXPECT_NE(navigation->topViewController(), page.data());
        KOWindowCate::setMainWindow(nullptr);
        window.setRootViewController(nullptr);
        delete navigation;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    KTScheduler::install(nullptr);
}

TEST_F(RecipesLogic, RemovedFavouritesSlideOutToTheLeft) {
    auto clock = KTManualScheduler::installNew();
    {
        TestRequestSender sender;
        FavouritesOven oven;
        KTWindow window;
        auto* navigation = new KTNavigationController(new KTViewController);
        window.setRootViewController(navigation);
        window.makeKeyAndVisible();
        auto* page = new KOCollectController(&sender);
        KOMineCoordinator coordinator(nullptr);
        page->setDelegate(&coordinator);
        navigation->pushViewController(page, false);
        clock->advance(1000);
        QApplication::processEvents();
        ASSERT_TRUE(sender.answer(favouritesPage({"a", "b", "c"})));
        QWidget* content = page->tableView()->contentWidget();
        auto leaving = [content] {
            return content->findChildren<KTSnapshotView*>(QStringLiteral("removedRowSlidingOut"));
        };
        ASSERT_TRUE(page->tableView()->cellForRow(KTIndexPath(1, 0)));
        const QRect row = page->tableView()->rectForRow(KTIndexPath(1, 0));
        page->collectListDeleteRequestWithRecipeIds(QStringList{"b"});
        ASSERT_TRUE(sender.answer(answer({{"code", 0}})));
        EXPECT_EQ(idsOf(*page), (QStringList{"a", "c"}));
        EXPECT_EQ(page->tableView()->numberOfSections(), 2);
        // The removed row's picture stands where the row was and slides out to the left.
        ASSERT_EQ(leaving().size(), 1);
        EXPECT_EQ(leaving().first()->geometry(), row);
        clock->advance(150);
        EXPECT_LT(leaving().first()->x(), row.x());
        EXPECT_GT(leaving().first()->x(), -row.width());
        EXPECT_EQ(leaving().first()->y(), row.y());
        clock->advance(200);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(leaving().isEmpty());
    }
    KTScheduler::install(nullptr);
}

TEST_F(RecipesLogic, TheTabAndTheSearchPageHideTheSystemBarForThemselvesOnly) {
    auto clock = KTManualScheduler::installNew();
    {
        const auto settle = [&] {
            clock->advance(1000);
            QApplication::processEvents();
        };
        const auto titled = [](const QString& title) {
            auto* page = new KTViewController;
            page->navigationItem()->setTitle(title);
            return page;
        };
        KTWindow window;
        auto* tab = new KOMenuHomeViewController;
        auto* nav = new KTNavigationController(tab);
        window.setRootViewController(nav);
        window.resize(375, 812);
        window.show();
        settle();
        ASSERT_TRUE(tab->isViewLoaded());
        EXPECT_TRUE(nav->navigationBar()->isHidden());

        // A page pushed on the tab keeps its bar and title, and the tab hides it again on return.
        nav->pushViewController(titled(QStringLiteral("设置")), false);
        settle();
        EXPECT_FALSE(nav->navigationBar()->isHidden());
        EXPECT_EQ(nav->navigationBar()->titleText(), QStringLiteral("设置"));
        nav->popViewController(false);
        settle();
        EXPECT_EQ(nav->topViewController(), tab);
        EXPECT_TRUE(nav->navigationBar()->isHidden());

        // The search page over a page with a bar: hidden while it is on top, back once it is popped.
        auto* below = titled(QStringLiteral("菜谱"));
        auto* other = new KTNavigationController(below);
        window.setRootViewController(other);
        settle();
        ASSERT_FALSE(other->navigationBar()->isHidden());
        auto* search = new KORecipeSearchController;
        other->pushViewController(search, false);
        settle();
        ASSERT_TRUE(search->isViewLoaded());
        EXPECT_TRUE(other->navigationBar()->isHidden());
        other->popViewController(false);
        settle();
        EXPECT_EQ(other->topViewController(), below);
        EXPECT_FALSE(other->navigationBar()->isHidden());
        EXPECT_EQ(other->navigationBar()->titleText(), QStringLiteral("菜谱"));
    }
    // The replaced root (the recipes tab) goes with its window's views, not in a later case
    // that posts the notifications it still observes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    KTScheduler::install(nullptr);
}

TEST_F(RecipesLogic, SearchHistoryIsKeptPerSignedInAccount) {
    KOUserInfo* user = KOUserInfo::userInfo();
    const QString token = user->token();
    const QString member = user->member_id();
    struct Case {
        const char* token;
        const char* member;
        const char* key;
    };
    const Case cases[] = {
        {"tok", "m1", "KOHistoryForRecipeSearchKeym1"},
        {"tok", "m2", "KOHistoryForRecipeSearchKeym2"},
        // A record without a session is signed out, whatever member id it still holds.
        {"", "m1", "KOHistoryForRecipeSearchKey0"},
        {"", "", "KOHistoryForRecipeSearchKey0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        user->setToken(QString::fromLatin1(c.token));
        user->setMember_id(QString::fromLatin1(c.member));
        EXPECT_EQ(KORecipeSearchController::historyKey(), QString::fromLatin1(c.key));
    }
    user->setToken(token);
    user->setMember_id(member);
}

TEST_F(RecipesLogic, TheFavouritesPageColoursTheBarOnlyWhileItIsOnTop) {
    auto clock = KTManualScheduler::installNew();
    {
        const auto settle = [&] {
            clock->advance(1000);
            QApplication::processEvents();
        };
        KTWindow window;
        auto* below = new KTViewController;
        below->navigationItem()->setTitle(QStringLiteral("我的"));
        auto* nav = new KONavigationController(below);
        window.setRootViewController(nav);
        window.resize(375, 812);
        window.makeKeyAndVisible();
        settle();
        const QColor plain = nav->navigationBar()->barTintColor();
        ASSERT_NE(plain, QColor(242, 242, 247));

        for (int visit = 0; visit < 2; ++visit) {
            nav->pushViewController(new KOCollectController, false);
            settle();
            EXPECT_EQ(nav->navigationBar()->barTintColor(), QColor(242, 242, 247)) << visit;
            nav->popViewController(false);
            settle();
            EXPECT_EQ(nav->topViewController(), below);
            EXPECT_EQ(nav->navigationBar()->barTintColor(), plain) << visit;
        }
    }
    KTScheduler::install(nullptr);
}

// The cards stand on the list's own colour: 16 points of it at each side of a card and the 20
// points between two cards, not the white of a table row.
TEST_F(RecipesLogic, TheRecipesTabShowsItsListColourBesideAndBetweenTheCards) {
    auto clock = KTManualScheduler::installNew();
    {
        TestRequestSender sender;
        KTWindow window;
        auto* tab = new KOMenuHomeViewController(&sender);
        window.setRootViewController(new KONavigationController(tab));
        window.resize(375, 812);
        window.makeKeyAndVisible();
        tab->view();
        ASSERT_TRUE(sender.answer(answer({{"code", 0}, {"data", items(3)}, {"total", 3}})));
        clock->advance(1000); // the list fades in
        QApplication::processEvents();
        KTTableView* table = tab->tableView();
        KTTableViewCell* first = table->cellForRow(KTIndexPath(0, 0));
        KTTableViewCell* second = table->cellForRow(KTIndexPath(1, 0));
        ASSERT_TRUE(first && second);
        const QImage shot = table->grab().toImage();
        const QRect a(first->mapTo(table, QPoint(0, 0)), first->size());
        const QRect b(second->mapTo(table, QPoint(0, 0)), second->size());
        ASSERT_EQ(a.height(), KOMenuTabCell::cardHeight() + 20);
        ASSERT_EQ(b.top(), a.bottom() + 1);
        const QColor list(245, 246, 248);
        struct Spot {
            const char* name;
            QPoint at;
        };
        const Spot spots[] = {
            {"left of the first card", QPoint(8, a.center().y())},
            {"right of the first card", QPoint(a.right() - 8, a.center().y())},
            {"above the first card", QPoint(187, a.top() + 5)},
            {"gap, first row's part", QPoint(187, a.bottom() - 4)},
            {"gap, second row's part", QPoint(187, b.top() + 5)},
            {"left of the second card", QPoint(8, b.center().y())},
        };
        for (const Spot& s : spots)
            EXPECT_EQ(shot.pixelColor(s.at), list) << s.name;
        // The card itself is drawn where it stands.
        EXPECT_NE(shot.pixelColor(187, a.bottom() - 12), list);
    }
    KTScheduler::install(nullptr);
}

// The search page names the session's oven as it is when the page opens, not the one the tab
// read at its own load: after a rebinding the searches and the recipes opened from them go to
// the new oven.
TEST_F(RecipesLogic, TheSearchPageNamesTheSessionsOvenWhenItOpens) {
    auto clock = KTManualScheduler::installNew();
    {
        KOUserInfo::userInfo()->setDeviceModel(KOOvenDeviceModel::fromDictionary({{"did", "KRV-OLD"}}));
        TestRequestSender sender;
        KTWindow window;
        auto* tab = new KOMenuHomeViewController(&sender);
        auto* nav = new KONavigationController(tab);
        window.setRootViewController(nav);
        window.resize(375, 812);
        window.makeKeyAndVisible();
        tab->view();
        ASSERT_EQ(sender.oldestWaitingParams().value("did"), QJsonValue("KRV-OLD"));
        ASSERT_TRUE(sender.answer(answer({{"code", 0}, {"data", items(2)}, {"total", 2}})));

        KOUserInfo::userInfo()->setDeviceModel(KOOvenDeviceModel::fromDictionary({{"did", "KRV-NEW"}}));
        tab->textFieldBeginEditingCallBack();
        auto* search = qobject_cast<KORecipeSearchController*>(nav->topViewController());
        ASSERT_TRUE(search);
        EXPECT_EQ(search->deviceId(), QStringLiteral("KRV-NEW"));
        search->queryAssociativeKeywordsWithKeyword(QStringLiteral("菜"));
        ASSERT_EQ(sender.waitingCount(), 1);
        EXPECT_EQ(sender.oldestWaitingParams().value("did"), QJsonValue("KRV-NEW"));
        ASSERT_TRUE(sender.answer(answer({{"code", 0}, {"data", items(1)}, {"total", 1}})));
        clock->advance(1000);
        search->resultsTable()->tapRow(KTIndexPath(0, 0));
        // Presented from the outermost page.
        auto* detail = qobject_cast<KOMenuDetailController*>(nav->presentedViewController());
        ASSERT_TRUE(detail);
        EXPECT_EQ(detail->deviceId(), QStringLiteral("KRV-NEW"));
        KTUserDefaults::standard().removeObject(KORecipeSearchController::historyKey());
    }
    KOUserInfo::userInfo()->setDeviceModel(nullptr);
    KTScheduler::install(nullptr);
}

// A press on the history tags or on a result card does not end the editing of the field: a tag
// is searched alone, with what was being typed neither searched nor kept, and a press on a card
// leaves the typing going.
TEST_F(RecipesLogic, PressingATagOrAResultWhileTypingKeepsTheTypingGoing) {
    auto clock = KTManualScheduler::installNew();
    {
        const QString key = KORecipeSearchController::historyKey();
        KTUserDefaults::standard().setObject(key,
                                             QStringList{QStringLiteral("鸡翅"), QStringLiteral("蛋挞")});
        TestRequestSender sender;
        KTWindow window;
        auto* tab = new KOMenuHomeViewController(&sender);
        auto* nav = new KONavigationController(tab);
        window.setRootViewController(nav);
        window.resize(375, 812);
        window.makeKeyAndVisible();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        tab->view();
        ASSERT_TRUE(sender.answer(answer({{"code", 0}, {"data", items(1)}, {"total", 1}})));
        tab->textFieldBeginEditingCallBack();
        auto* search = qobject_cast<KORecipeSearchController*>(nav->topViewController());
        ASSERT_TRUE(search);
        clock->advance(1000);
        QApplication::processEvents();
        QLineEdit* field = search->searchBar()->textField();
        ASSERT_TRUE(field->hasFocus());
        // The list loads sent so far: the tab's and the search page's.
        const auto searches = [&] {
            int n = 0;
            for (const auto& r : sender.sent())
                n += std::dynamic_pointer_cast<KOMenuRequest>(r) ? 1 : 0;
            return n;
        };
        const int before = searches();

        QTest::keyClicks(field, QStringLiteral("ab"));
        search->historyTB()->reloadData();
        QApplication::processEvents();
        ASSERT_NE(search->hotSearchCell(), nullptr);
        KTTagCloudView* cloud = search->hotSearchCell()->hotTagCollectionView();
        QTest::mouseClick(cloud->contentWidget(), Qt::LeftButton, {}, cloud->tagRect(1).center());
        EXPECT_EQ(field->text(), QStringLiteral("蛋挞"));
        EXPECT_EQ(search->searchKey(), QStringLiteral("蛋挞"));
        EXPECT_EQ(search->historySearchs(), (QStringList{QStringLiteral("蛋挞"), QStringLiteral("鸡翅")}));
        ASSERT_EQ(searches(), before + 1);
        ASSERT_EQ(sender.waitingCount(), 1);
        EXPECT_EQ(sender.oldestWaitingParams().value("recipeName"), QJsonValue("蛋挞"));
        ASSERT_TRUE(sender.answer(answer({{"code", 0}, {"data", items(2)}, {"total", 2}})));
        clock->advance(1000);
        QApplication::processEvents();

        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("x"));
        ASSERT_TRUE(field->hasFocus());
        KTTableViewCell* card = search->resultsTable()->cellForRow(KTIndexPath(0, 0));
        ASSERT_TRUE(card);
        // Pressing a card (the start of a tap or of a scroll) leaves the typing as it is.
        QTest::mousePress(card, Qt::LeftButton, {}, card->rect().center());
        EXPECT_TRUE(field->hasFocus());
        EXPECT_EQ(searches(), before + 1);
        EXPECT_EQ(search->historySearchs(), (QStringList{QStringLiteral("蛋挞"), QStringLiteral("鸡翅")}));
        QTest::mouseRelease(card, Qt::LeftButton, {}, card->rect().center());
        clock->advance(1000);
        QApplication::processEvents();
        EXPECT_TRUE(qobject_cast<KOMenuDetailController*>(nav->presentedViewController()));
        KTUserDefaults::standard().removeObject(key);
    }
    KTScheduler::install(nullptr);
}

namespace {

// The recipes tab as the user meets it: the first of four tabs under a tab bar of 83 points, in a
// phone-sized key window, its first page answered with `count` recipes.
struct RecipesTabOnScreen {
    explicit RecipesTabOnScreen(TestRequestSender& sender, int count) {
        tab = new KOMenuHomeViewController(&sender);
        nav = new KONavigationController(tab);
        tabs = new KTTabBarController;
        tabs->setTabBarHeight(83);
        // An opaque bar, as the shell's: what lies under it cannot be seen or pressed.
        auto* bar = new QWidget;
        bar->setObjectName(QStringLiteral("tabBar"));
        bar->setAutoFillBackground(true);
        tabs->setTabBar(bar);
        tabs->setViewControllers({nav, new KTViewController, new KTViewController, new KTViewController});
        window.setRootViewController(tabs);
        window.resize(375, 812);
        window.makeKeyAndVisible();
        tab->view();
        EXPECT_TRUE(sender.answer(answer({{"code", 0}, {"data", items(count)}, {"total", count}})));
    }
    // The widget under a window point, and whether it is `expected` or inside it.
    bool hits(const QPoint& at, const QWidget* expected) const {
        const QWidget* under = window.childAt(at);
        return under && expected && (under == expected || expected->isAncestorOf(under));
    }
    static QPoint centreIn(const QWidget* widget, const QWidget* window) {
        return widget->mapTo(window, widget->rect().center());
    }

    KTWindow window;
    KOMenuHomeViewController* tab = nullptr;
    KONavigationController* nav = nullptr;
    KTTabBarController* tabs = nullptr;
};

// The recipes tab with four recipes, shown and active on a manual clock, as a keyboard user meets
// it; the clock goes with it.
struct ActiveRecipesTab {
    ActiveRecipesTab() : screen(sender, 4) {
        screen.window.activateWindow();
        isActive = QTest::qWaitForWindowActive(&screen.window);
        clock->advance(1000);
        QApplication::processEvents();
    }
    // Torn down after the screen: what it deletes later goes first, then the clock.
    struct Uninstall {
        ~Uninstall() {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            KTScheduler::install(nullptr);
        }
    } uninstall;
    std::shared_ptr<KTManualScheduler> clock = KTManualScheduler::installNew();
    TestRequestSender sender;
    RecipesTabOnScreen screen;
    bool isActive = false;
};

} // namespace

// After a search, the results (or the text that says there are none) are what lies under the
// user's finger, whichever way the search started: the picture of the tab the page opened over
// stays out of their way, and a tap on a card opens that recipe.
TEST_F(RecipesLogic, ASearchShowsItsResultsWhereTheUserLooks) {
    struct Case {
        const char* name;
        const char* typed; // typed and Return; null: the first history tag is tapped
        int found;
    };
    const Case cases[] = {
        {"typed, found", "烤", 2},
        {"typed, nothing found", "zzqq", 0},
        {"history tag, found", nullptr, 3},
    };
    const QString key = KORecipeSearchController::historyKey();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto clock = KTManualScheduler::installNew();
        KTUserDefaults::standard().setObject(key, QStringList{QStringLiteral("鸡翅")});
        // A failed check ends the case early: the history and the clock still go with it.
        const auto restore = qScopeGuard([key] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            KTUserDefaults::standard().removeObject(key);
            KTScheduler::install(nullptr);
        });
        {
            TestRequestSender sender;
            RecipesTabOnScreen screen(sender, 4);
            clock->advance(1000);
            QApplication::processEvents();
            QLineEdit* tabField = screen.tab->customNaviView()->textField();
            QTest::mouseClick(tabField, Qt::LeftButton, {}, tabField->rect().center());
            auto* search = qobject_cast<KORecipeSearchController*>(screen.nav->topViewController());
            ASSERT_TRUE(search);
            clock->advance(1000); // the opening animation
            QApplication::processEvents();

            QLineEdit* field = search->searchBar()->textField();
            if (c.typed) {
                // Typed as a keyboard sends it (Chinese too): one key event carrying the text.
                QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                                QString::fromUtf8(c.typed));
                QApplication::sendEvent(field, &typed);
                QTest::keyClick(field, Qt::Key_Return);
            } else {
                search->historyTB()->reloadData();
                QApplication::processEvents();
                ASSERT_NE(search->hotSearchCell(), nullptr);
                KTTagCloudView* cloud = search->hotSearchCell()->hotTagCollectionView();
                const QPoint tag = cloud->contentWidget()->mapTo(&screen.window, cloud->tagRect(0).center());
                ASSERT_TRUE(screen.hits(tag, cloud)) << "the tag is under the finger";
                QTest::mouseClick(screen.window.childAt(tag), Qt::LeftButton, {},
                                  screen.window.childAt(tag)->mapFrom(&screen.window, tag));
            }
            ASSERT_EQ(sender.waitingCount(), 1);
            ASSERT_TRUE(
                sender.answer(answer({{"code", 0}, {"data", items(c.found, 50)}, {"total", c.found}})));
            clock->advance(1000); // the results fade in
            QApplication::processEvents();

            if (c.found == 0) {
                auto* blank = qobject_cast<KOBlankView*>(
                    KOView::viewWithTag(search->resultsTable(), KOView::kBlankViewTag));
                ASSERT_TRUE(blank);
                QLabel* text = blank->titleLabel();
                EXPECT_EQ(text->text(), QStringLiteral("没有找到相关菜谱~"));
                EXPECT_TRUE(text->isVisible());
                EXPECT_TRUE(screen.hits(RecipesTabOnScreen::centreIn(text, &screen.window), text))
                    << "what lies there: "
                    << screen.window.childAt(RecipesTabOnScreen::centreIn(text, &screen.window))
                           ->objectName()
                           .toStdString();
            } else {
                auto* card =
                    qobject_cast<KOMenuTabCell*>(search->resultsTable()->cellForRow(KTIndexPath(0, 0)));
                ASSERT_TRUE(card);
                ASSERT_TRUE(card->isVisible());
                const QPoint at = RecipesTabOnScreen::centreIn(card->bgView(), &screen.window);
                ASSERT_TRUE(screen.hits(at, card))
                    << "what lies there: " << screen.window.childAt(at)->objectName().toStdString();
                QWidget* under = screen.window.childAt(at);
                QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&screen.window, at));
                clock->advance(1000);
                QApplication::processEvents();
                // Presented from the outermost page, the tab bar.
                auto* detail = qobject_cast<KOMenuDetailController*>(screen.tabs->presentedViewController());
                ASSERT_TRUE(detail) << "the tapped card opens its recipe";
                EXPECT_EQ(detail->cookId(), QStringLiteral("50"));
            }
        }
    }
}

// Scrolled to its end, the tab's last card rests above the tab bar with "没有更多了" between them,
// both where the user can see and press them.
TEST_F(RecipesLogic, TheLastRecipeCardAndTheEndOfTheListClearTheTabBar) {
    auto clock = KTManualScheduler::installNew();
    {
        TestRequestSender sender;
        RecipesTabOnScreen screen(sender, 3);
        clock->advance(1000);
        QApplication::processEvents();
        KTTableView* table = screen.tab->tableView();
        ASSERT_EQ(screen.tab->footer()->refreshState(), KORefreshAutoNormalFooter::RefreshStateNoMoreData);
        table->setContentOffset(table->maximumContentOffset(), false);
        QApplication::processEvents();
        const int barTop = screen.tabs->tabBar()->mapTo(&screen.window, QPoint(0, 0)).y();
        ASSERT_EQ(barTop, 812 - 83);

        auto* last = qobject_cast<KOMenuTabCell*>(table->cellForRow(KTIndexPath(2, 0)));
        ASSERT_TRUE(last);
        const QRect card(last->bgView()->mapTo(&screen.window, QPoint(0, 0)), last->bgView()->size());
        EXPECT_LE(card.bottom(), barTop) << "the last card ends above the tab bar";
        EXPECT_TRUE(screen.hits(QPoint(card.center().x(), card.bottom() - 2), last));

        QLabel* end = screen.tab->footer()->stateLabel();
        EXPECT_EQ(end->text(), QStringLiteral("没有更多了"));
        EXPECT_TRUE(end->isVisible());
        const QRect endRect(end->mapTo(&screen.window, QPoint(0, 0)), end->size());
        EXPECT_GE(endRect.top(), card.bottom());
        EXPECT_LE(endRect.bottom(), barTop) << "shown at rest, not only while dragging";
        EXPECT_TRUE(screen.hits(RecipesTabOnScreen::centreIn(end, &screen.window), end));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    KTScheduler::install(nullptr);
}

// The cards of the recipes tab by the keys: Page Down and Page Up page through them with the focus
// on a card wholly in sight above the tab bar, every card there drawn where it stands; a card Tab
// reaches partly under the tab bar comes wholly out from under it, its ring off the bar.
TEST_F(RecipesLogic, TheRecipeCardsPageByTheKeysWithTheFocusOnACardClearOfTheTabBar) {
    auto clock = KTManualScheduler::installNew();
    {
        TestRequestSender sender;
        RecipesTabOnScreen screen(sender, 10);
        clock->advance(1000);
        QApplication::processEvents();
        QApplication::setActiveWindow(&screen.window);
        KTWindow* window = &screen.window;
        KTTableView* table = screen.tab->tableView();
        QWidget* ring = KTKeyboard::of(window)->focusRing();
        const auto placeOf = [window](const QWidget* w) {
            return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
        };
        const QRect bar = placeOf(screen.tabs->tabBar());
        const QRect list = placeOf(table);
        const QRect clear(QPoint(list.left(), list.top()), QPoint(list.right(), bar.top() - 1));
        ASSERT_EQ(table->numberOfSections(), 10);
        // Where a card in the clear part of the list is not drawn where it stands.
        const auto undrawn = [&]() -> QString {
            const QImage shot = window->grab().toImage();
            const QPoint origin = list.topLeft() - QPoint(0, table->verticalScrollBar()->value());
            for (int s = 0; s < table->numberOfSections(); ++s) {
                const QRect row = table->rectForRow(KTIndexPath(s, 0)).translated(origin);
                for (const int y : {row.top() + 40, row.center().y(), row.bottom() - 40}) {
                    const QPoint at(row.center().x(), y);
                    if (!clear.contains(at))
                        continue;
                    auto* card = qobject_cast<KOMenuTabCell*>(window->childAt(at));
                    for (QWidget* w = window->childAt(at); w && !card; w = w->parentWidget())
                        card = qobject_cast<KOMenuTabCell*>(w);
                    if (!card || card->indexPath().section != s ||
                        shot.pixelColor(at) == QColor(245, 246, 248))
                        return QStringLiteral("card %1 not drawn at y %2").arg(s).arg(y);
                }
            }
            return {};
        };
        // The card with the focus, as the person sees it: wholly in the clear part, under a press
        // at its centre, ringed, the ring off the bar.
        const auto focusedCard = [&]() -> int {
            auto* card = qobject_cast<KOMenuTabCell*>(QApplication::focusWidget());
            EXPECT_TRUE(card && card->isVisible())
                << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
            if (!card || !card->isVisible())
                return -1;
            const QRect at = placeOf(card);
            EXPECT_TRUE(clear.contains(at)) << "card " << card->indexPath().section << " at " << at.top()
                                            << ".." << at.bottom() << ", the bar from " << bar.top();
            QWidget* under = QApplication::widgetAt(window->mapToGlobal(at.center()));
            EXPECT_TRUE(under && (under == card || card->isAncestorOf(under)))
                << KTTestSupport::describe(under).toStdString();
            EXPECT_TRUE(KTTestSupport::ringMarks(ring, card));
            EXPECT_FALSE(ring->geometry().intersects(bar));
            EXPECT_EQ(undrawn(), QString());
            return card->indexPath().section;
        };
        for (int i = 0; i < 10 && !qobject_cast<KOMenuTabCell*>(QApplication::focusWidget()); ++i)
            KTTestSupport::pressKey(window, Qt::Key_Tab);
        int card = focusedCard();
        ASSERT_EQ(card, 0);
        for (const Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageUp}) {
            const bool down = key == Qt::Key_PageDown;
            SCOPED_TRACE(down ? "Page Down" : "Page Up");
            for (int presses = 0; card != (down ? 9 : 0); ++presses) {
                ASSERT_LT(presses, 10) << "never reached the end of the list";
                KTTestSupport::pressKey(window, key);
                clock->advance(300);
                QApplication::processEvents();
                const int now = focusedCard();
                ASSERT_TRUE(down ? now > card : (now >= 0 && now < card)) << card << " -> " << now;
                card = now;
            }
        }
        // A card whose foot lies under the bar, Tab reaching it from the card above.
        const int under = 2;
        const QRect row = table->rectForRow(KTIndexPath(under, 0));
        table->setContentOffset(QPointF(0, list.top() + row.top() - (bar.top() - 170)));
        QApplication::processEvents();
        ASSERT_TRUE(placeOf(table->cellForRow(KTIndexPath(under, 0))).intersects(bar));
        table->cellForRow(KTIndexPath(under - 1, 0))->setFocus(Qt::OtherFocusReason);
        KTTestSupport::pressKey(window, Qt::Key_Tab);
        clock->advance(300);
        QApplication::processEvents();
        EXPECT_EQ(focusedCard(), under);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    KTScheduler::install(nullptr);
}

// In every language the tab's search field offers its whole hint and a card names its cooking
// time in that language, both within their places.
TEST_F(RecipesLogic, TheTabsTextsAreTranslatedAndFitTheirPlaces) {
    struct Case {
        const char* language;
        const char* cookTime; // the card's time line starts so
    };
    const Case cases[] = {
        {"zh_CN", "烹饪时长："},
        {"zh_TW", "烹飪時長："},
        {"en_US", "Cook time: "},
        {"es_US", "Tiempo de cocción: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        KTLocalization::setLanguage(QString::fromLatin1(c.language));
        auto clock = KTManualScheduler::installNew();
        {
            TestRequestSender sender;
            RecipesTabOnScreen screen(sender, 1);
            clock->advance(1000);
            QApplication::processEvents();
            QLineEdit* field = screen.tab->customNaviView()->textField();
            ASSERT_FALSE(field->placeholderText().isEmpty());
            // The line edit keeps two pixels free at each side of its text.
            EXPECT_LE(field->fontMetrics().horizontalAdvance(field->placeholderText()),
                      field->contentsRect().width() - 4)
                << field->placeholderText().toStdString() << " in " << field->width();

            auto* card = qobject_cast<KOMenuTabCell*>(screen.tab->tableView()->cellForRow(KTIndexPath(0, 0)));
            ASSERT_TRUE(card);
            auto* time = card->findChild<QLabel*>(QStringLiteral("menuCardTime"));
            ASSERT_TRUE(time);
            EXPECT_TRUE(time->text().startsWith(QString::fromUtf8(c.cookTime))) << time->text().toStdString();
            EXPECT_LE(time->fontMetrics().horizontalAdvance(time->text()), time->width());
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KTScheduler::install(nullptr);
    }
    KTLocalization::setLanguage(QStringLiteral("zh_CN"));
}

namespace {
// Whether anything is drawn in the last 36 points of a field, where its clear button goes: every
// pixel of the band through the field's middle (clear of the capsule's rounded corners) the colour
// of the first one.
bool drawsAtItsRightEnd(QWidget* window, QLineEdit* field) {
    const QImage shot =
        window
            ->grab(QRect(field->mapTo(window, QPoint(field->width() - 36, field->height() / 2 - 6)),
                         QSize(36, 12)))
            .toImage();
    const QRgb first = shot.pixel(0, 0);
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) != first)
                return true;
    return false;
}
} // namespace

// The search field's clear "×" is there only while there is text to clear: not on the tab, not
// on the empty field of the search page, shown (and under the finger) once something is typed,
// and gone again with the text it cleared.
TEST_F(RecipesLogic, TheSearchFieldOffersItsClearButtonOnlyWhileItHoldsText) {
    auto clock = KTManualScheduler::installNew();
    const auto restore = qScopeGuard([] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KTScheduler::install(nullptr);
    });
    TestRequestSender sender;
    RecipesTabOnScreen screen(sender, 4);
    clock->advance(1000);
    QApplication::processEvents();
    QLineEdit* tabField = screen.tab->customNaviView()->textField();
    EXPECT_FALSE(drawsAtItsRightEnd(&screen.window, tabField));
    QTest::mouseClick(tabField, Qt::LeftButton, {}, tabField->rect().center());
    auto* search = qobject_cast<KORecipeSearchController*>(screen.nav->topViewController());
    ASSERT_TRUE(search);
    clock->advance(1000); // the opening animation
    QApplication::processEvents();

    QLineEdit* field = search->searchBar()->textField();
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(10, field->height() / 2));
    QApplication::processEvents();
    ASSERT_TRUE(field->hasFocus());
    ASSERT_TRUE(field->text().isEmpty());
    EXPECT_FALSE(drawsAtItsRightEnd(&screen.window, field)) << "a clear button over an empty field";

    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("烤"));
    QApplication::sendEvent(field, &typed);
    QApplication::processEvents();
    ASSERT_EQ(field->text(), QStringLiteral("烤"));
    EXPECT_TRUE(drawsAtItsRightEnd(&screen.window, field)) << "no clear button over the text";
    const QPoint button = field->mapTo(&screen.window, QPoint(field->width() - 18, field->height() / 2));
    auto* under = qobject_cast<QToolButton*>(screen.window.childAt(button));
    ASSERT_TRUE(under && under->isVisible());
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&screen.window, button));
    QApplication::processEvents();
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_FALSE(drawsAtItsRightEnd(&screen.window, field)) << "the clear button outlived the text";
    EXPECT_EQ(qobject_cast<QToolButton*>(screen.window.childAt(button)), nullptr);
}

namespace {

using KTTestSupport::BackKey;

} // namespace

// A recipe opened as a card, from the tab or from the search results, leaves on Escape, the
// mouse's back button and Alt+Left as its edge pan leaves it: the card shrinks back into the card
// it grew from, and the list it came from is under the finger again, the tab bar with it.
TEST_F(RecipesLogic, TheRecipeCardLeavesOnTheBackKeysAsItsEdgePanDoes) {
    for (const bool fromSearch : {false, true}) {
        for (BackKey key : KTTestSupport::AllBackKeys) {
            SCOPED_TRACE(testing::Message() << (fromSearch ? "search results, " : "recipes tab, ")
                                            << KTTestSupport::backKeyName(key));
            auto clock = KTManualScheduler::installNew();
            const QString historyKey = KORecipeSearchController::historyKey();
            const auto restore = qScopeGuard([historyKey] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                KTUserDefaults::standard().removeObject(historyKey);
                KTScheduler::install(nullptr);
            });
            TestRequestSender sender;
            RecipesTabOnScreen screen(sender, 4);
            clock->advance(1000);
            QApplication::processEvents();
            KTTableView* list = screen.tab->tableView();
            KORecipeSearchController* search = nullptr;
            if (fromSearch) {
                QLineEdit* tabField = screen.tab->customNaviView()->textField();
                QTest::mouseClick(tabField, Qt::LeftButton, {}, tabField->rect().center());
                search = qobject_cast<KORecipeSearchController*>(screen.nav->topViewController());
                ASSERT_TRUE(search);
                clock->advance(1000);
                QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("烤"));
                QApplication::sendEvent(search->searchBar()->textField(), &typed);
                QTest::keyClick(search->searchBar()->textField(), Qt::Key_Return);
                ASSERT_TRUE(sender.answer(answer({{"code", 0}, {"data", items(2, 50)}, {"total", 2}})));
                clock->advance(1000);
                QApplication::processEvents();
                list = search->resultsTable();
            }
            auto* card = qobject_cast<KOMenuTabCell*>(list->cellForRow(KTIndexPath(0, 0)));
            ASSERT_TRUE(card);
            const QPoint at = RecipesTabOnScreen::centreIn(card->bgView(), &screen.window);
            ASSERT_TRUE(screen.hits(at, card));
            QTest::mouseClick(screen.window.childAt(at), Qt::LeftButton, {},
                              screen.window.childAt(at)->mapFrom(&screen.window, at));
            clock->advance(1000);
            QApplication::processEvents();
            QPointer<KOMenuDetailController> detail =
                qobject_cast<KOMenuDetailController*>(screen.tabs->presentedViewController());
            ASSERT_TRUE(detail) << "the card opens its recipe";
            // The recipe's own request meets a server that refuses it; its spinner, which holds the
            // whole window meanwhile, goes with the answer.
            ASSERT_TRUE(KTTestSupport::waitUntil(*clock, [&] { return !screen.window.modalLayer(); }));
            clock->advance(3000); // the failure's tip
            QApplication::processEvents();
            ASSERT_TRUE(screen.hits(at, detail->view())) << "the recipe covers the list";

            KTTestSupport::pressBackKey(&screen.window, key, at);
            // The card shrinks back on the card animator's own way out.
            ASSERT_TRUE(detail);
            EXPECT_TRUE(detail->isBeingDismissed());
            clock->advance(1000);
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(detail.isNull());
            EXPECT_EQ(screen.tabs->presentedViewController(), nullptr);
            EXPECT_EQ(screen.nav->topViewController(),
                      fromSearch ? static_cast<KTViewController*>(search) : screen.tab);
            EXPECT_TRUE(card->isVisible());
            EXPECT_TRUE(screen.hits(at, card))
                << "what lies there: " << screen.window.childAt(at)->objectName().toStdString();
            if (!fromSearch) {
                QWidget* bar = screen.tabs->tabBar();
                EXPECT_TRUE(screen.hits(RecipesTabOnScreen::centreIn(bar, &screen.window), bar));
            }
        }
    }
}

// Opened over the recipes tab, the search page shows the tab's picture under its history only as
// a dimmed backdrop: the history's heading and tags stand on white, and a press on the picture (a
// pictured card or the pictured tab bar) leaves the search as "取消" does, searching nothing,
// with the live tab under the finger again.
TEST_F(RecipesLogic, TheTabsPictureUnderTheSearchIsADimmedBackdropThatLeavesIt) {
    auto clock = KTManualScheduler::installNew();
    const QString key = KORecipeSearchController::historyKey();
    KTUserDefaults::standard().setObject(key, QStringList{QStringLiteral("鸡翅"), QStringLiteral("蛋挞")});
    const auto restore = qScopeGuard([key] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KTUserDefaults::standard().removeObject(key);
        KTScheduler::install(nullptr);
    });
    struct Spot {
        const char* name;
        QPoint at;
    };
    const int bottom = KTPhoneProfile::current().height;
    const Spot spots[] = {{"pictured tab bar", QPoint(60, bottom - 40)}, {"pictured card", QPoint(187, 600)}};
    for (const Spot& spot : spots) {
        SCOPED_TRACE(spot.name);
        TestRequestSender sender;
        RecipesTabOnScreen screen(sender, 4);
        clock->advance(1000);
        QApplication::processEvents();
        const QImage tab = screen.window.grab().toImage();
        QWidget* liveThere = screen.window.childAt(spot.at);
        ASSERT_TRUE(liveThere);

        QLineEdit* tabField = screen.tab->customNaviView()->textField();
        QTest::mouseClick(tabField, Qt::LeftButton, {}, tabField->rect().center());
        auto* search = qobject_cast<KORecipeSearchController*>(screen.nav->topViewController());
        ASSERT_TRUE(search);
        clock->advance(1000); // the opening animation
        QApplication::processEvents();
        const int requests = int(sender.sent().size());

        // The picture is there, dimmed as a backdrop is: every pixel darker by the same part.
        const QImage shown = screen.window.grab().toImage();
        const double keep = 1 - KTPresentationController::CardDimAlpha;
        for (const QPoint& p : {spot.at, QPoint(10, 500), QPoint(300, 700)}) {
            const QColor before = tab.pixelColor(p);
            const QColor now = shown.pixelColor(p);
            EXPECT_NEAR(now.red(), before.red() * keep, 3) << p.x() << "," << p.y();
            EXPECT_NEAR(now.green(), before.green() * keep, 3) << p.x() << "," << p.y();
            EXPECT_NEAR(now.blue(), before.blue() * keep, 3) << p.x() << "," << p.y();
        }
        // The history's heading and tags stand on white, not on the picture.
        QWidget* header = search->clearHistoryView();
        ASSERT_TRUE(header && header->isVisible());
        const QPoint beside = header->mapTo(&screen.window, QPoint(header->width() / 2, 8));
        EXPECT_EQ(shown.pixelColor(beside), QColor(Qt::white));
        ASSERT_NE(search->hotSearchCell(), nullptr);
        KTTagCloudView* cloud = search->hotSearchCell()->hotTagCollectionView();
        const QRect tags = cloud->tagRect(0).united(cloud->tagRect(1));
        const QPoint afterTags =
            cloud->contentWidget()->mapTo(&screen.window, tags.topRight() + QPoint(20, 0));
        EXPECT_EQ(shown.pixelColor(afterTags), QColor(Qt::white));

        // What is under the finger there is the backdrop, not the history nor the live tab.
        QWidget* under = screen.window.childAt(spot.at);
        ASSERT_TRUE(screen.hits(spot.at, search->snapImgBgView()))
            << "what lies there: " << (under ? under->objectName().toStdString() : std::string("nothing"));
        EXPECT_TRUE(search->snapImgBgView()->isVisible());

        // Something typed but not searched goes with the page, as on "取消".
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("ab"));
        QApplication::sendEvent(search->searchBar()->textField(), &typed);
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&screen.window, spot.at));
        clock->advance(1000); // the closing animation and the pop
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(screen.nav->topViewController(), screen.tab);
        EXPECT_EQ(int(sender.sent().size()), requests) << "nothing was searched";
        EXPECT_EQ(KTUserDefaults::standard().object(key).toStringList(),
                  (QStringList{QStringLiteral("鸡翅"), QStringLiteral("蛋挞")}));
        EXPECT_TRUE(screen.hits(spot.at, liveThere)) << "the live tab is under the finger again";
        EXPECT_TRUE(liveThere->isVisible());
    }
}

// By keyboard alone: Tab first reaches the tab's search box at the top, shows the ring around it
// (the glass and the words inside, none of them cut) and Return opens the search; there the field, its "×"
// (while it holds text) and "取消" follow in reading order, each visible and on top as it takes the focus,
// and each does what its tap does.
TEST_F(RecipesLogic, TheSearchIsReachedAndLeftByTabInReadingOrder) {
    ActiveRecipesTab active;
    ASSERT_TRUE(active.isActive);
    const auto& clock = active.clock;
    RecipesTabOnScreen& screen = active.screen;
    KTKeyboard* keys = KTKeyboard::of(&screen.window);
    ASSERT_TRUE(keys);
    const auto shownInFront = [&](QWidget* w) {
        return w && w->isVisible() && KTTestSupport::isOnTop(w) && keys->isReachable(w);
    };

    QWidget* searchBox = screen.tab->customNaviView()->bgView();
    QLineEdit* tabField = screen.tab->customNaviView()->textField();
    for (const bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "Tab" : "Shift+Tab");
        screen.window.setFocus();
        // Shift+Tab from the window comes round to the box after every other stop.
        const int steps = forward ? 1 : int(keys->focusChain().size());
        for (int i = 0; i < steps; ++i)
            KTTestSupport::pressKey(&screen.window, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                                    forward ? Qt::NoModifier : Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), searchBox)
            << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
    }
    ASSERT_TRUE(searchBox->hasFocus());
    EXPECT_TRUE(shownInFront(searchBox));
    EXPECT_TRUE(KTTestSupport::ringMarks(keys->focusRing(), searchBox)) << "no ring around the box";
    const QRect words = KTTestSupport::inkBox(KTTestSupport::inkOf(tabField))
                            .translated(tabField->mapTo(&screen.window, QPoint(0, 0)));
    ASSERT_FALSE(words.isEmpty());
    EXPECT_TRUE(keys->focusRing()->geometry().adjusted(4, 4, -4, -4).contains(words))
        << "the ring crosses the words";
    KTTestSupport::pressKey(&screen.window, Qt::Key_Return);
    clock->advance(1000); // the opening animation
    QApplication::processEvents();
    auto* search = qobject_cast<KORecipeSearchController*>(screen.nav->topViewController());
    ASSERT_TRUE(search) << "Return on the field opens the search";

    QLineEdit* field = search->searchBar()->textField();
    ASSERT_TRUE(field->hasFocus());
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("烤"));
    QApplication::sendEvent(field, &typed);
    QApplication::processEvents();
    ASSERT_EQ(field->text(), QStringLiteral("烤"));

    // The "×" after the field: Return clears the text and the caret comes back to the field.
    KTTestSupport::pressKey(&screen.window, Qt::Key_Tab);
    QApplication::processEvents();
    auto* clear = qobject_cast<QToolButton*>(QApplication::focusWidget());
    ASSERT_TRUE(clear && field->isAncestorOf(clear))
        << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
    EXPECT_TRUE(shownInFront(clear));
    EXPECT_TRUE(keys->focusRing()->isVisible());
    EXPECT_EQ(field->text(), QStringLiteral("烤")) << "the focus leaving the field changed its text";
    KTTestSupport::pressKey(&screen.window, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(field->hasFocus()) << KTTestSupport::describe(QApplication::focusWidget()).toStdString();

    // "取消" after the field (and its "×" while there is text): Return leaves the search.
    QApplication::sendEvent(field, &typed);
    QApplication::processEvents();
    KTTestSupport::pressKey(&screen.window, Qt::Key_Tab);
    KTTestSupport::pressKey(&screen.window, Qt::Key_Tab);
    QApplication::processEvents();
    KTButton* cancel = search->searchBar()->cancelBtn();
    ASSERT_EQ(QApplication::focusWidget(), cancel)
        << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
    EXPECT_TRUE(shownInFront(cancel));
    EXPECT_TRUE(keys->focusRing()->isVisible());
    // Shift+Tab walks back the same way: the "×" (shown again as it takes the focus), the field
    // with its text as it was, and Tab on to "取消" again.
    KTTestSupport::pressKey(&screen.window, Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::processEvents();
    clear = qobject_cast<QToolButton*>(QApplication::focusWidget());
    ASSERT_TRUE(clear && field->isAncestorOf(clear))
        << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
    EXPECT_TRUE(shownInFront(clear));
    EXPECT_TRUE(KTTestSupport::ringMarks(keys->focusRing(), clear));
    KTTestSupport::pressKey(&screen.window, Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), field)
        << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
    EXPECT_EQ(field->text(), QStringLiteral("烤"));
    EXPECT_EQ(search->searchKey(), QString()) << "walking over the field searched";
    KTTestSupport::pressKey(&screen.window, Qt::Key_Tab);
    KTTestSupport::pressKey(&screen.window, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), cancel)
        << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
    KTTestSupport::pressKey(&screen.window, Qt::Key_Return);
    clock->advance(1000);
    QApplication::processEvents();
    EXPECT_EQ(screen.nav->topViewController(), screen.tab) << "取消 by keyboard leaves the search";
}

// The tab's search field opens the search by Return or Space as by a tap; there Return searches
// what was typed, and Escape leaves the search as "取消" does, back to the tab.
TEST_F(RecipesLogic, TypingOnTheSearchBoxOpensTheSearchWithWhatWasTyped) {
    ActiveRecipesTab active;
    ASSERT_TRUE(active.isActive);
    const auto& clock = active.clock;
    RecipesTabOnScreen& screen = active.screen;
    screen.window.setFocus();
    KTTestSupport::pressKey(&screen.window, Qt::Key_Tab);
    QWidget* searchBox = screen.tab->customNaviView()->bgView();
    ASSERT_EQ(QApplication::focusWidget(), searchBox);
    // A shortcut is no typing: the tab stays.
    KTTestSupport::pressKey(&screen.window, Qt::Key_A, Qt::ControlModifier, false, QStringLiteral("\x01"));
    EXPECT_EQ(screen.nav->topViewController(), screen.tab);
    EXPECT_EQ(QApplication::focusWidget(), searchBox);

    KTTestSupport::pressKey(&screen.window, Qt::Key_unknown, Qt::NoModifier, false, QStringLiteral("牛"));
    clock->advance(1000);
    QApplication::processEvents();
    auto* search = qobject_cast<KORecipeSearchController*>(screen.nav->topViewController());
    ASSERT_TRUE(search) << "typing opened no search";
    QLineEdit* field = search->searchBar()->textField();
    EXPECT_TRUE(field->hasFocus()) << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
    EXPECT_EQ(field->text(), QStringLiteral("牛"));
    EXPECT_TRUE(screen.tab->customNaviView()->textField()->text().isEmpty());
    // The next letters follow in the same field.
    KTTestSupport::pressKey(&screen.window, Qt::Key_unknown, Qt::NoModifier, false, QStringLiteral("排"));
    EXPECT_EQ(field->text(), QStringLiteral("牛排"));
    KTTestSupport::pressKey(&screen.window, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(search->searchKey(), QStringLiteral("牛排"));
}

TEST_F(RecipesLogic, TheSearchOpensByKeySearchesOnReturnAndEscapeLeavesIt) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Space");
        ActiveRecipesTab active;
        ASSERT_TRUE(active.isActive);
        const auto& clock = active.clock;
        TestRequestSender& sender = active.sender;
        RecipesTabOnScreen& screen = active.screen;
        QLineEdit* tabField = screen.tab->customNaviView()->textField();
        screen.window.setFocus();
        KTTestSupport::pressKey(&screen.window, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), screen.tab->customNaviView()->bgView())
            << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
        KTTestSupport::pressKey(&screen.window, key, Qt::NoModifier, false,
                                key == Qt::Key_Space ? QStringLiteral(" ") : QString());
        EXPECT_TRUE(tabField->text().isEmpty()) << "the key typed into the tab's field";
        clock->advance(1000);
        QApplication::processEvents();
        auto* search = qobject_cast<KORecipeSearchController*>(screen.nav->topViewController());
        ASSERT_TRUE(search) << "the key opened no search";
        QLineEdit* field = search->searchBar()->textField();
        ASSERT_TRUE(field->hasFocus()) << KTTestSupport::describe(QApplication::focusWidget()).toStdString();

        QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("烤鸡"));
        QApplication::sendEvent(field, &typed);
        KTTestSupport::pressKey(&screen.window, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(search->searchKey(), QStringLiteral("烤鸡"));
        EXPECT_EQ(search->historySearchs().value(0), QStringLiteral("烤鸡"));
        EXPECT_TRUE(search->historyTB()->isHidden());
        ASSERT_TRUE(sender.answer(answer({{"code", 0}, {"data", items(2)}, {"total", 2}})));
        clock->advance(1000);
        QApplication::processEvents();

        KTTestSupport::pressKey(&screen.window, Qt::Key_Escape);
        // Frame by frame, as the closing runs on the screen.
        for (int i = 0; i < 50; ++i) {
            clock->advance(20);
            QApplication::processEvents();
        }
        EXPECT_EQ(screen.nav->topViewController(), screen.tab) << "Escape left no search";
        EXPECT_TRUE(tabField->isVisible() && KTTestSupport::isOnTop(tabField));
        // Back where the search was opened from, with the ring.
        QWidget* searchBox = screen.tab->customNaviView()->bgView();
        EXPECT_EQ(QApplication::focusWidget(), searchBox)
            << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
        EXPECT_TRUE(KTTestSupport::ringMarks(KTKeyboard::of(&screen.window)->focusRing(), searchBox));
    }
}

namespace {

// The search page opened by keyboard from the recipes tab, with past searches in its history; the
// field has the focus.
struct SearchWithHistoryByKeys {
    explicit SearchWithHistoryByKeys(const QStringList& history) {
        KTUserDefaults::standard().setObject(KORecipeSearchController::historyKey(), history);
        KOWindowCate::setMainWindow(&active.screen.window);
        RecipesTabOnScreen& screen = active.screen;
        screen.window.setFocus();
        KTTestSupport::pressKey(&screen.window, Qt::Key_Tab);
        KTTestSupport::pressKey(&screen.window, Qt::Key_Return);
        active.clock->advance(1000); // the opening animation
        QApplication::processEvents();
        search = qobject_cast<KORecipeSearchController*>(screen.nav->topViewController());
        keys = KTKeyboard::of(&screen.window);
    }
    ~SearchWithHistoryByKeys() {
        KOWindowCate::setMainWindow(nullptr);
        KTUserDefaults::standard().removeObject(KORecipeSearchController::historyKey());
    }
    // Whether the recipes tab came up and the search page is in front.
    bool opened() const { return active.isActive && search; }
    QWidget* window() { return &active.screen.window; }
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        KTTestSupport::pressKey(window(), key, mods, false,
                                key == Qt::Key_Space ? QStringLiteral(" ") : QString());
        QApplication::processEvents();
    }
    // Tab from where the focus is until it is on w, at most a lap.
    bool tabTo(const QWidget* w) {
        for (int i = 0; i < 20; ++i) {
            press(Qt::Key_Tab);
            if (QApplication::focusWidget() == w)
                return true;
        }
        return false;
    }
    // Where the history's tag index is drawn, in the window.
    QRect tagInWindow(int index) const {
        KTTagCloudView* cloud = search->hotSearchCell()->hotTagCollectionView();
        return QRect(cloud->contentWidget()->mapTo(&active.screen.window, cloud->tagRect(index).topLeft()),
                     cloud->tagRect(index).size());
    }

    ActiveRecipesTab active;
    KORecipeSearchController* search = nullptr;
    KTKeyboard* keys = nullptr;
};

} // namespace

// By keyboard alone, each past search in the history is a stop of its own after the delete
// button, in reading order both ways (and by the arrows): the ring goes around that one tag, which
// lies in sight under the point a finger would press, and Return or Space searches its word as a
// tap on it does. No key types into the field while a tag has the focus.
TEST_F(RecipesLogic, EachHistoryTagIsAStopThatSearchesItsWordOnReturnOrSpace) {
    const QStringList history{QStringLiteral("牛"), QStringLiteral("鸡翅"), QStringLiteral("蛋挞")};
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Space");
        SearchWithHistoryByKeys page(history);
        ASSERT_TRUE(page.opened());
        KORecipeSearchController* search = page.search;
        QLineEdit* field = search->searchBar()->textField();
        ASSERT_TRUE(field->hasFocus());
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("ab"));
        QApplication::sendEvent(field, &typed);
        KORecipeSearchHistoryCell* cell = search->hotSearchCell();
        ASSERT_TRUE(cell);
        KTTagCloudView* cloud = cell->hotTagCollectionView();
        ASSERT_EQ(cloud->tagCount(), 3);

        // The delete button comes first, then the tags in order.
        ASSERT_TRUE(page.tabTo(search->clearHistoryButton()))
            << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
        QWidget* ring = page.keys->focusRing();
        const auto onTag = [&](int index) {
            SCOPED_TRACE(index);
            QWidget* focus = QApplication::focusWidget();
            const KTFocusParts* parts = KTFocusParts::of(focus);
            ASSERT_TRUE(parts) << KTTestSupport::describe(focus).toStdString();
            EXPECT_EQ(focus, cell) << KTTestSupport::describe(focus).toStdString();
            EXPECT_EQ(parts->focusPart(), index);
            EXPECT_TRUE(page.keys->isReachable(focus));
            // The tag is in sight where a finger presses it, and the ring marks it alone.
            const QRect tag = page.tagInWindow(index);
            ASSERT_TRUE(KTTestSupport::shownRect(cloud->contentWidget()).contains(tag));
            QWidget* under = QApplication::widgetAt(page.window()->mapToGlobal(tag.center()));
            EXPECT_EQ(under, cloud->contentWidget()) << KTTestSupport::describe(under).toStdString();
            EXPECT_TRUE(focus == under || focus->isAncestorOf(under));
            EXPECT_TRUE(KTTestSupport::ringMarks(ring, focus, index)) << "no ring around the tag";
            EXPECT_TRUE(ring->geometry().contains(tag));
            EXPECT_LT(ring->width(), tag.width() + 24) << "the ring goes round more than the tag";
            EXPECT_LT(ring->height(), tag.height() + 24) << "the ring goes round more than the tag";
            EXPECT_EQ(KTTestSupport::textUnderRing(focus, page.window(), ring->geometry()), nullptr);
        };
        for (int i = 0; i < 3; ++i) {
            page.press(Qt::Key_Tab);
            onTag(i);
        }
        for (int i = 1; i >= 0; --i) {
            page.press(Qt::Key_Backtab, Qt::ShiftModifier);
            onTag(i);
        }
        page.press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), search->clearHistoryButton());
        page.press(Qt::Key_Right);
        onTag(0);
        page.press(Qt::Key_Down);
        onTag(1);
        EXPECT_EQ(field->text(), QStringLiteral("ab")) << "walking the tags changed the field";
        EXPECT_EQ(search->searchKey(), QString()) << "walking the tags searched";

        const int asked = int(page.active.sender.sent().size());
        page.press(key);
        EXPECT_EQ(field->text(), QStringLiteral("鸡翅"));
        EXPECT_EQ(search->searchKey(), QStringLiteral("鸡翅"));
        EXPECT_EQ(search->historySearchs(),
                  (QStringList{QStringLiteral("鸡翅"), QStringLiteral("牛"), QStringLiteral("蛋挞")}));
        ASSERT_EQ(int(page.active.sender.sent().size()), asked + 1);
        EXPECT_EQ(page.active.sender.oldestWaitingParams().value("recipeName"), QJsonValue("鸡翅"));
        ASSERT_TRUE(page.active.sender.answer(answer({{"code", 0}, {"data", items(2)}, {"total", 2}})));
        page.active.clock->advance(1000);
        QApplication::processEvents();
        EXPECT_TRUE(search->historyTB()->isHidden());
        KTTableViewCell* card = search->resultsTable()->cellForRow(KTIndexPath(0, 0));
        ASSERT_TRUE(card);
        EXPECT_TRUE(card->isVisible() && KTTestSupport::isOnTop(card));
        // The key pressed the tag only: the field holds the word, without the key's space, and the
        // keyboard goes on from the first result, with its ring.
        EXPECT_FALSE(field->hasFocus());
        EXPECT_EQ(QApplication::focusWidget(), card)
            << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
        EXPECT_TRUE(KTTestSupport::ringMarks(ring, card));
    }
}

// A history longer than the page holds: the tag the keyboard reaches comes into sight in the
// history's list, wherever it lies in the row, and the ring marks it there, both ways round.
TEST_F(RecipesLogic, ALongHistoryBringsEachTagTheKeyboardReachesIntoSight) {
    QStringList history;
    for (int i = 0; i < 80; ++i)
        history << QStringLiteral("烤鸡翅%1").arg(i);
    SearchWithHistoryByKeys page(history);
    ASSERT_TRUE(page.opened());
    KORecipeSearchHistoryCell* cell = page.search->hotSearchCell();
    ASSERT_TRUE(cell);
    KTTagCloudView* cloud = cell->hotTagCollectionView();
    ASSERT_EQ(cloud->tagCount(), 80);
    ASSERT_GT(cell->height(), page.search->historyTB()->height()) << "the history fits the page";
    QWidget* ring = page.keys->focusRing();
    const auto inSight = [&](int index) {
        SCOPED_TRACE(index);
        const KTFocusParts* parts = KTFocusParts::of(QApplication::focusWidget());
        ASSERT_TRUE(parts) << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
        EXPECT_EQ(QApplication::focusWidget(), cell);
        EXPECT_EQ(parts->focusPart(), index);
        const QRect tag = page.tagInWindow(index);
        EXPECT_TRUE(KTTestSupport::shownRect(page.search->historyTB()->viewport()).contains(tag));
        QWidget* under = QApplication::widgetAt(page.window()->mapToGlobal(tag.center()));
        EXPECT_EQ(under, cloud->contentWidget()) << KTTestSupport::describe(under).toStdString();
        EXPECT_TRUE(KTTestSupport::ringMarks(ring, cell, index));
    };
    // Back from the field round to the last tag, then on to the first.
    page.press(Qt::Key_Backtab, Qt::ShiftModifier);
    inSight(79);
    page.press(Qt::Key_Backtab, Qt::ShiftModifier);
    inSight(78);
    ASSERT_TRUE(page.tabTo(page.search->clearHistoryButton()));
    page.press(Qt::Key_Tab);
    inSight(0);
}

// The history's delete button is a stop before its tags: Return or Space asks before the history
// goes, as a tap does; Escape cancels the question and the focus is back on the button with its
// ring, the history and the field's text as they were; the question's own confirmation deletes.
TEST_F(RecipesLogic, TheHistorysDeleteButtonAsksByKeyAndEscapeKeepsTheHistory) {
    const QStringList history{QStringLiteral("牛"), QStringLiteral("鸡翅")};
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Space");
        SearchWithHistoryByKeys page(history);
        ASSERT_TRUE(page.opened());
        KORecipeSearchController* search = page.search;
        QLineEdit* field = search->searchBar()->textField();
        KTButton* trash = search->clearHistoryButton();
        ASSERT_TRUE(trash);
        ASSERT_TRUE(page.tabTo(trash)) << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
        EXPECT_TRUE(KTTestSupport::isOnTop(trash));
        EXPECT_TRUE(KTTestSupport::ringMarks(page.keys->focusRing(), trash));
        const auto question = [&]() -> KPAlertView* {
            for (KPAlertView* c : page.window()->findChildren<KPAlertView*>())
                if (c->isVisible())
                    return c;
            return nullptr;
        };
        page.press(key);
        page.active.clock->advance(300);
        QApplication::processEvents();
        ASSERT_TRUE(question()) << "the key asked nothing";
        page.press(Qt::Key_Escape);
        page.active.clock->advance(300);
        QApplication::processEvents();
        EXPECT_EQ(question(), nullptr);
        EXPECT_EQ(search->historySearchs(), history);
        EXPECT_EQ(QApplication::focusWidget(), trash)
            << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
        EXPECT_TRUE(KTTestSupport::ringMarks(page.keys->focusRing(), trash));
        EXPECT_TRUE(field->text().isEmpty()) << "a key typed into the field";

        page.press(key);
        page.active.clock->advance(300);
        QApplication::processEvents();
        KPAlertView* asked = question();
        ASSERT_TRUE(asked);
        asked->destructiveButton()->click();
        page.active.clock->advance(300);
        QApplication::processEvents();
        EXPECT_TRUE(search->historySearchs().isEmpty());
        EXPECT_TRUE(KTUserDefaults::standard().array(KORecipeSearchController::historyKey()).isEmpty());
    }
}
