// The recipes tab, the recipe search page and the recipe detail page in their main states, filled
// from local answers and the testbed's recipe pictures (no server).
#include "Gallery.h"

#include "recipedetail/KOMenuDetailController.h"
#include "recipes/KOCollectController.h"
#include "recipes/KOMenuHomeViewController.h"
#include "recipes/KOMenuTabCell.h"
#include "recipes/KORecipeSearchController.h"
#include "session/KOUserInfo.h"
#include "shell/ComponentLaunch.h"
#include "widgets/KOMenuSearchNavigationBar.h"
#include "widgets/KONavigationController.h"
#include "widgets/KOView.h"
#include "widgets/KPTipsUtil.h"

#include <KPNetworkURLRequest.h>
#include <KTButton.h>
#include <KTImageView.h>
#include <KTLocalization.h>
#include <KTManualScheduler.h>
#include <KTUserDefaults.h>
#include <KTWindow.h>
#include <TestRequestSender.h>
#include <TestSupport.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// Both arrays go by the same index, so entry i of each is one dish. They hold six entries, which
// is the upper limit for the counts used below. The picture names are also the SVG file names that
// picture() opens.
const char* const kPictures[] = {"wings", "steak", "potato", "tart", "cake", "bread"};
const char* const kNames[] = {"蜜汁烤鸡翅", "香煎牛排", "烤红薯", "葡式蛋挞", "戚风蛋糕", "全麦面包"};

// The drawing is stretched over the whole of the given size. When the file can't be loaded,
// nothing is drawn and a plain white image comes back.
QImage picture(const QString& name, const QSize& size) {
    QSvgRenderer svg(KTTestSupport::sourceDir() + QStringLiteral("/testbed/cloud/static/recipes/") + name +
                     QStringLiteral(".svg"));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, which would show through where the drawing is
    // transparent.
    image.fill(Qt::white);
    QPainter p(&image);
    svg.render(&p);
    return image;
}

// The body is turned into JSON bytes with status 200 and an empty text at the end, so a page gets
// it in the form of a network response and not as a ready object.
KPNetworkResponse answer(const QJsonObject& body) {
    return KPNetworkResponse(1, KPNetworkURLRequest(), QJsonDocument(body).toJson(QJsonDocument::Compact),
                             200, QString());
}

// Makes a list of `count` dishes, at most six. Ids run from 10001 and times rise by 900, so four
// cards have 1500, 2400, 3300 and 4200. The picture field holds a bare name instead of an address,
// which paintCards() reads back from the cell's model. The total is 4 above the number of cards
// sent, 8 for a list of 4.
QJsonObject listAnswer(int count) {
    QJsonArray data;
    for (int i = 0; i < count; ++i)
        data.append(QJsonObject{{"id", QString::number(10001 + i)},
                                {"name", QString::fromUtf8(kNames[i])},
                                {"app_pic_url", QString::fromUtf8(kPictures[i])},
                                {"total_time", 1500 + 900 * i}});
    return QJsonObject{{"code", 0}, {"data", data}, {"total", count + 4}};
}

// The book's longest name in the person's language, as the cloud sends it, and a word of it that a
// search would mark.
QString longestName() {
    const QString language = KTLocalization::currentLanguage();
    // A language other than the three tested here gets the simplified Chinese name.
    return language == QLatin1String("es_US")   ? QStringLiteral("Alitas de pollo glaseadas con miel")
           : language == QLatin1String("en_US") ? QStringLiteral("Honey Glazed Chicken Wings")
           : language == QLatin1String("zh_TW") ? QStringLiteral("蜜汁烤雞翅")
                                                : QStringLiteral("蜜汁烤鸡翅");
}
QString longestNameKeyword() {
    const QString language = KTLocalization::currentLanguage();
    // Each word must occur in the name that longestName() gives for the same language, or the
    // search has nothing to mark. The character 烤 is in both Chinese names, so one entry serves
    // for both.
    return language == QLatin1String("es_US")   ? QStringLiteral("pollo")
           : language == QLatin1String("en_US") ? QStringLiteral("Chicken")
                                                : QStringLiteral("烤");
}

// The list's answer with the longest name on its first card.
QJsonObject longestNameAnswer(int count) {
    // Needs a count of at least 1, because replace(0) requires an element to be there. Qt's JSON
    // values are copies, so the changed card has to be put back into the array and the array back
    // into the body.
    QJsonObject body = listAnswer(count);
    QJsonArray data = body.value("data").toArray();
    QJsonObject first = data.first().toObject();
    first.insert("name", longestName());
    data.replace(0, first);
    body.insert("data", data);
    return body;
}

// The cards take their pictures from the gallery, not from a server.
void paintCards(KTTableView* table, int count) {
    // The picture is chosen by the name in the cell's own model, so the table must have its cells
    // by now. A row that has no cell, or one of another class, is passed over.
    for (int i = 0; i < count; ++i)
        if (auto* cell = qobject_cast<KOMenuTabCell*>(table->cellForRow(KTIndexPath(i, 0))))
            cell->iconView()->setImage(picture(cell->model()->app_pic_url, QSize(750, 700)));
}

// Answers the detail page's load with one full recipe. The weights and fire grades offered under
// "setings" are the same values the programmes are made for, so a value added in one place needs
// its counterpart in the other.
QJsonObject detailAnswer() {
    // Returns JSON as text: the "code" and "control_step" fields carry their steps as a string
    // inside the outer JSON, not as a nested array.
    auto steps = [](int cookTime) {
        return QString::fromUtf8(
            QJsonDocument(QJsonArray{QJsonObject{{"position", 1},
                                                 {"opts", QJsonObject{{"cookTime", cookTime},
                                                                      {"preHeatEnable", true},
                                                                      {"ovenTemp", 200}}}}})
                .toJson(QJsonDocument::Compact));
    };
    QJsonArray programmes;
    // Three weights times two grades make six programmes, one for each pair a person can choose on
    // the page.
    for (const char* w : {"300", "500", "800"})
        for (const char* g : {"3", "5"})
            programmes.append(QJsonObject{{"id", "p"},
                                          {"weight", w},
                                          {"fireGrade", g},
                                          {"code", steps(1200)},
                                          {"control_step", steps(1200)}});
    return QJsonObject{
        {"code", 0},
        {"data",
         QJsonObject{
             {"id", "10001"},
             {"name", "蜜汁烤鸡翅"},
             {"lang", "zh_CN"},
             {"cook_time", "1200"},
             {"prepare_time", "900"},
             {"food_weight", "2"},
             {"favorite", "0"},
             {"setings",
              QJsonArray{QJsonObject{{"fieldName", "weight"},
                                     {"paramName", "食材重量"},
                                     {"value", QJsonArray{QJsonObject{{"value", "300"}, {"unit", "g"}},
                                                          QJsonObject{{"value", "500"}, {"unit", "g"}},
                                                          QJsonObject{{"value", "800"}, {"unit", "g"}}}}},
                         QJsonObject{{"fieldName", "fireGrade"},
                                     {"paramName", "熟度"},
                                     {"value", QJsonArray{QJsonObject{{"value", "3"}, {"unit", "成熟"}},
                                                          QJsonObject{{"value", "5"}, {"unit", "成熟"}}}}}}},
             {"control_steps", programmes},
             {"food_material", QJsonArray{QJsonObject{{"note", "鸡翅中"}, {"title", "500g"}},
                                          QJsonObject{{"note", "蜂蜜"}, {"title", "2勺"}},
                                          QJsonObject{{"note", "生抽"}, {"title", "1勺"}}}},
             {"container_info", QJsonArray{QJsonObject{{"name", "烤盘"}}, QJsonObject{{"name", "锡纸"}}}},
             {"cook_step",
              QJsonArray{QJsonObject{{"position", 1}, {"content", "鸡翅洗净，两面划两刀。"}},
                         QJsonObject{{"position", 2}, {"content", "加入蜂蜜、生抽和蒜末腌制30分钟。"}}}}}}};
}

// A signed-in member with one oven. The key of the stored search history below ends in the same
// 42, so the member id and that key have to change together.
void setSession() {
    KOUserInfo* info = KOUserInfo::userInfo();
    info->setToken(QStringLiteral("gallery"));
    info->setMember_id(QStringLiteral("42"));
    info->setDeviceModel(KOOvenDeviceModel::fromDictionary({{"did", "oven-1"}, {"device_status", 1}}));
}

// The clock, the network status and the session are set before the page enters its navigation
// controller and window. Callers hand over a page they have only constructed, and load or fill it
// after this returns.
KTWindow* windowWith(KTViewController* page) {
    KTManualScheduler::installNew();
    ComponentLaunch::shareLaunch()->setNetworkStatus(2);
    setSession();
    auto* window = new KTWindow;
    window->setRootViewController(new KONavigationController(page));
    return window;
}

// Three seconds of manual time let delayed work and animations run, then Qt handles its waiting
// events. The clock stays installed, so this can be called again for the same window, as the paint
// functions do.
void recipesSettle(QWidget*) {
    if (auto* clock = dynamic_cast<KTManualScheduler*>(&KTScheduler::shared()))
        clock->advance(3000);
    QApplication::processEvents();
}

// The recipe pages' loads, answered here; a page the gallery deletes takes its waiting load along.
TestRequestSender& recipesSender() {
    static TestRequestSender sender;
    return sender;
}

// `longest` needs a count above 0, see longestNameAnswer().
QWidget* recipesTab(int count, bool longest = false) {
    auto* page = new KOMenuHomeViewController(&recipesSender());
    KTWindow* window = windowWith(page);
    page->view();
    // Given after view(), so that the page has been loaded and its request is waiting when the
    // answer comes.
    recipesSender().answer(answer(longest ? longestNameAnswer(count) : listAnswer(count)));
    return window;
}

// The search page's results for a keyword, the first card with the longest name when asked.
QWidget* searchResults(const QString& keyword, bool longest, int found = 3) {
    auto* page = new KORecipeSearchController(&recipesSender());
    KTWindow* window = windowWith(page);
    page->startAnimateWithImage(QImage());
    page->searchBar()->textField()->setText(keyword);
    // The query is started by a direct call, with the same keyword put in the field first so that
    // the picture shows both together.
    page->queryAssociativeKeywordsWithKeyword(keyword);
    recipesSender().answer(answer(longest ? longestNameAnswer(found) : listAnswer(found)));
    // The HUD is taken off and the results table shown and reloaded by hand, so the picture has
    // the cards and nothing over them.
    KPTipsUtil::hideHUD();
    KOView::ex_makeViewVisible(page->resultsTable());
    page->resultsTable()->reloadData();
    return static_cast<QWidget*>(window);
}

// Settles once so that the cards exist before they get their pictures, and again so that the
// pictures are drawn. The casts rely on the layout from windowWith(): a KTWindow whose root is a
// KONavigationController with the search page on top.
void paintResults(QWidget* window) {
    recipesSettle(window);
    auto* page = qobject_cast<KORecipeSearchController*>(
        static_cast<KONavigationController*>(static_cast<KTWindow*>(window)->rootViewController())
            ->topViewController());
    // Matches the default of `found` in searchResults(); an item that asks for more results needs
    // a higher count here too.
    paintCards(page->resultsTable(), 3);
    recipesSettle(window);
}

// Works as paintResults() does, for a window whose top page is the recipes tab.
void paintTab(QWidget* window) {
    recipesSettle(window);
    auto* page = qobject_cast<KOMenuHomeViewController*>(
        static_cast<KONavigationController*>(static_cast<KTWindow*>(window)->rootViewController())
            ->topViewController());
    // The items using this function ask recipesTab() for 4 cards.
    paintCards(page->tableView(), 4);
    recipesSettle(window);
}

// An empty shadow means the oven reports nothing and the page is left with the recipe alone.
// Otherwise the shadow is sent in last, when the recipe is already there.
QWidget* detailPage(const QJsonObject& shadow) {
    auto* page = new KOMenuDetailController(&recipesSender());
    page->setTitleStr(QStringLiteral("蜜汁烤鸡翅"));
    // The id equals the one in detailAnswer(), and it is set before the view is loaded because it
    // says which recipe to ask for.
    page->setCookId(QStringLiteral("10001"));
    KTWindow* window = windowWith(page);
    page->view();
    page->setHeaderImage(picture(QStringLiteral("wings"), QSize(750, 700)));
    recipesSender().answer(answer(detailAnswer()));
    if (!shadow.isEmpty())
        page->updateSmartShadow(shadow);
    return window;
}

} // namespace

KORVEL_GALLERY_ITEM(
    QStringLiteral("recipes-tab-list"), [] { return recipesTab(4); }, paintTab);
// With no cards to paint, settling is enough.
KORVEL_GALLERY_ITEM(
    QStringLiteral("recipes-tab-empty"), [] { return recipesTab(0); }, recipesSettle);
KORVEL_GALLERY_ITEM(
    QStringLiteral("recipes-detail"), [] { return detailPage({}); }, recipesSettle);
KORVEL_GALLERY_ITEM(
    QStringLiteral("recipes-detail-oven-cooking"),
    [] {
        return detailPage(QJsonObject{{"device_status", 1},
                                      {"device", QJsonObject{{"cookingStatus", 3}, {"ovenStatus", 1}}},
                                      {"control", QJsonObject{{"recipeMenu", 10}}}});
    },
    recipesSettle);
KORVEL_GALLERY_ITEM(
    QStringLiteral("recipes-search-history"),
    [] {
        // Stored before the page is made, so the history is there whenever the page reads it. The
        // key ends in the member id that setSession() sets.
        KTUserDefaults::standard().setObject(QStringLiteral("KOHistoryForRecipeSearchKey42"),
                                             QStringList{QStringLiteral("鸡翅"), QStringLiteral("蛋挞"),
                                                         QStringLiteral("牛排"), QStringLiteral("披萨")});
        // Made without the gallery's sender, since this item answers no load.
        auto* page = new KORecipeSearchController;
        KTWindow* window = windowWith(page);
        // Opened as the recipes tab opens it: the search field turns grey on the way.
        page->startAnimateWithImage(QImage());
        return static_cast<QWidget*>(window);
    },
    recipesSettle);

KORVEL_GALLERY_ITEM(
    QStringLiteral("recipes-search-results"), [] { return searchResults(QStringLiteral("烤"), false); },
    paintResults);
// `longest` has to stay false here: zero results leave no first card to rename.
KORVEL_GALLERY_ITEM(
    QStringLiteral("recipes-search-no-results"), [] { return searchResults(QStringLiteral("烤"), false, 0); },
    recipesSettle);
// The longest name of the book on the first card, in the list and as a search result with a word
// of it marked: whole, or ending in "…", never cut inside a letter.
KORVEL_GALLERY_ITEM(
    QStringLiteral("recipes-tab-longest-name"), [] { return recipesTab(4, true); }, paintTab);
// The keyword and the name both follow the current language, so the marked word is part of the
// name in each.
KORVEL_GALLERY_ITEM(
    QStringLiteral("recipes-search-longest-name"), [] { return searchResults(longestNameKeyword(), true); },
    paintResults);
KORVEL_GALLERY_ITEM(
    QStringLiteral("recipes-favourites"),
    [] {
        auto* page = new KOCollectController(&recipesSender());
        KTWindow* window = windowWith(page);
        page->view();
        QJsonArray list;
        for (int i = 0; i < 3; ++i)
            list.append(QJsonObject{{"id", QString::number(10001 + i)},
                                    {"name", QString::fromUtf8(kNames[i])},
                                    {"createTime", "2024-03-01 08:05:09"}});
        // Favourites come as an object holding "list" and "totalCount", unlike the recipe list,
        // where "data" is the array itself.
        recipesSender().answer(
            answer(QJsonObject{{"code", 0}, {"data", QJsonObject{{"list", list}, {"totalCount", 3}}}}));
        return static_cast<QWidget*>(window);
    },
    [](QWidget* window) {
        recipesSettle(window);
        auto* page = qobject_cast<KOCollectController*>(
            static_cast<KONavigationController*>(static_cast<KTWindow*>(window)->rootViewController())
                ->topViewController());
        // These entries carry no picture name, so the picture is taken by row number from the same
        // order the names were sent in. The 3 has to match the length of the list above.
        for (int i = 0; i < 3; ++i)
            if (auto* cell = qobject_cast<KOCollectCell*>(page->tableView()->cellForRow(KTIndexPath(i, 0))))
                cell->imageView()->setImage(picture(QString::fromUtf8(kPictures[i]), QSize(192, 144)));
        recipesSettle(window);
    });
