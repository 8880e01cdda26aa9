// The recipe detail page (header with its info row, setting tags, steps, the card strip), the
// card following an edge pan, and the recipe search page while it opens.
#include "Gallery.h"

#include "recipedetail/KOMenuDetailController.h"
#include "recipedetail/KOMenuDetailHeaderView.h"
#include "recipes/KORecipeSearchController.h"
#include "session/KOUserInfo.h"
#include "shell/ComponentLaunch.h"
#include "widgets/KOCardModalTranstionAnimator.h"
#include "widgets/KONavigationController.h"
#include "widgets/KPTipsUtil.h"

#include <KPNetworkURLRequest.h>
#include <KTGestureRecognizer.h>
#include <KTImageView.h>
#include <KTLocalization.h>
#include <KTManualScheduler.h>
#include <KTTableView.h>
#include <KTUserDefaults.h>
#include <KTWindow.h>
#include <TestRequestSender.h>
#include <TestSupport.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// Registers pictures of the recipe detail and recipe search pages, fed with data composed here. A
// detail item builds its controller on one shared test sender, loads the view, answers the waiting
// request and returns a window or, for the pan item, a plain host widget. The item's second
// callback then moves the manual clock and, where needed, scrolls or pans. Search items use the
// same window and signed-in user but read their past searches from the user defaults. The clock is
// installed before a page's view is loaded, because the later steps reach it through the shared
// scheduler.
QImage detailGalleryPicture(const QString& name, const QSize& size) {
    QSvgRenderer svg(KTTestSupport::sourceDir() + QStringLiteral("/testbed/cloud/static/recipes/") + name +
                     QStringLiteral(".svg"));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is filled first; white stays wherever the drawing
    // is transparent.
    image.fill(Qt::white);
    QPainter p(&image);
    // Without a target rectangle the drawing is stretched over the whole image, so the caller's
    // size also decides the proportions.
    svg.render(&p);
    return image;
}

// Wraps the body as compact JSON with status 200 and an empty last string. The request inside is a
// default-built one, not the one the page sent.
KPNetworkResponse detailGalleryResponse(const QJsonObject& body) {
    return KPNetworkResponse(1, KPNetworkURLRequest(), QJsonDocument(body).toJson(QJsonDocument::Compact),
                             200, QString());
}

QJsonObject detailGalleryAnswer(const QString& name = QStringLiteral("蜜汁烤鸡翅")) {
    // The step list travels as JSON text inside the JSON answer, so it is serialised to a string
    // here and then placed under both code and control_step.
    const QString steps = QString::fromUtf8(
        QJsonDocument(
            QJsonArray{QJsonObject{
                {"position", 1},
                {"opts", QJsonObject{{"cookTime", 1500}, {"preHeatEnable", true}, {"ovenTemp", 200}}}}})
            .toJson(QJsonDocument::Compact));
    // Nine programmes, one for each pair of weight and grade, so that every combination of the
    // tags below has an entry. Weights use the same text as the settings, such as 500, while
    // grades are digits here and words there: 5 against 五成熟.
    QJsonArray programmes;
    for (const char* w : {"300", "500", "800"})
        for (const char* g : {"3", "5", "7"})
            programmes.append(QJsonObject{
                {"id", "p"}, {"weight", w}, {"fireGrade", g}, {"code", steps}, {"control_step", steps}});
    // Times, weight and favorite are sent as strings, whereas code and the step positions are
    // numbers. A change to this shape has to follow what the detail page parses.
    return QJsonObject{
        {"code", 0},
        {"data",
         QJsonObject{
             {"id", "10001"},
             {"name", name},
             {"cook_time", "1500"},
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
                                     {"value", QJsonArray{QJsonObject{{"value", "三成熟"}},
                                                          QJsonObject{{"value", "五成熟"}},
                                                          QJsonObject{{"value", "七成熟"}}}}}}},
             {"control_steps", programmes},
             {"food_material", QJsonArray{QJsonObject{{"note", "鸡翅中"}, {"title", "500g"}},
                                          QJsonObject{{"note", "蜂蜜"}, {"title", "2勺"}},
                                          QJsonObject{{"note", "生抽"}, {"title", "1勺"}}}},
             {"container_info", QJsonArray{QJsonObject{{"name", "烤盘"}}, QJsonObject{{"name", "锡纸"}}}},
             {"cook_step",
              QJsonArray{
                  QJsonObject{{"position", 1}, {"content", "鸡翅洗净，两面各划两刀，方便入味。"}},
                  QJsonObject{{"position", 2}, {"content", "加入蜂蜜、生抽和蒜末，拌匀后腌制30分钟。"}},
                  QJsonObject{{"position", 3}, {"content", "烤盘铺锡纸，鸡翅摆好，放入烤箱中层。"}}}}}}};
}

// Prepares what both kinds of page share: the clock, the network status, a signed-in user with one
// device, and a navigation controller with the page at its root. The user and launch objects are
// shared ones, so the values set here stay in force after the item is done.
KTWindow* detailGalleryWindow(KTViewController* page) {
    KTManualScheduler::installNew();
    ComponentLaunch::shareLaunch()->setNetworkStatus(2);
    KOUserInfo* info = KOUserInfo::userInfo();
    info->setToken(QStringLiteral("gallery"));
    // The same 42 ends the defaults key under which detailGallerySearchPage stores its past
    // searches; change one and the other must follow.
    info->setMember_id(QStringLiteral("42"));
    info->setDeviceModel(KOOvenDeviceModel::fromDictionary({{"did", "oven-1"}, {"device_status", 1}}));
    auto* window = new KTWindow;
    window->setRootViewController(new KONavigationController(page));
    return window;
}

// Meant only for windows made by detailGalleryWindow, since the static casts do not check what
// they are given. The last cast does check, and gives null when the top page is not a detail page.
KOMenuDetailController* detailGalleryPageIn(QWidget* window) {
    return qobject_cast<KOMenuDetailController*>(
        static_cast<KONavigationController*>(static_cast<KTWindow*>(window)->rootViewController())
            ->topViewController());
}

void detailGallerySettle(QWidget*) {
    // The cast gives null when another kind of scheduler is installed; the clock is then left
    // alone and only the pending events are handled.
    if (auto* clock = dynamic_cast<KTManualScheduler*>(&KTScheduler::shared()))
        clock->advance(3000);
    QApplication::processEvents();
}

// The detail pages' loads, answered here; a page the gallery deletes takes its waiting load along.
TestRequestSender& detailGallerySender() {
    // One sender for the whole run: pages are given its address, so it has to outlive each of
    // them.
    static TestRequestSender sender;
    return sender;
}

QWidget* detailGalleryPage(bool card, const QString& name = QStringLiteral("蜜汁烤鸡翅")) {
    auto* page = new KOMenuDetailController(&detailGallerySender());
    page->setTitleStr(name);
    page->setCookId(QStringLiteral("10001"));
    page->setCookTime(QStringLiteral("1500"));
    KTWindow* window = detailGalleryWindow(page);
    // The view is loaded before the sender answers, because the answer is meant for a load that is
    // already waiting.
    page->view();
    const QImage picture = detailGalleryPicture(QStringLiteral("wings"), QSize(750, 700));
    page->setHeaderImage(picture);
    // The answer repeats the name given to setTitleStr, so the title reads the same before and
    // after the load.
    detailGallerySender().answer(detailGalleryResponse(detailGalleryAnswer(name)));
    // The answer has no picture field, so the drawing is put straight into the header's image view
    // after the answer has been handled.
    page->headerView()->headerImageView()->setImage(picture);
    KPTipsUtil::hideHUD();
    if (card) {
        static std::shared_ptr<KOCardModalTranstionAnimator> animator =
            std::make_shared<KOCardModalTranstionAnimator>();
        page->setPresentAnimator(animator);
    }
    return window;
}

// The page scrolled to y once the loading has settled.
void detailGalleryScrollTo(QWidget* window, double y) {
    detailGallerySettle(window);
    detailGalleryPageIn(window)->tableView()->setContentOffset(QPointF(0, y));
    // The clock runs a second time so that anything the new offset sets going also comes to rest.
    detailGallerySettle(window);
}

} // namespace

KORVEL_GALLERY_ITEM(
    QStringLiteral("recipe-detail-header"), [] { return detailGalleryPage(false); }, detailGallerySettle);

// The book's longest name in each language, as the cloud sends it in the person's language: whole
// or ending in "…", never cut inside a letter.
KORVEL_GALLERY_ITEM(
    QStringLiteral("recipe-detail-longest-name"),
    [] {
        // Chosen when the item is built, so the name follows the language in force at that moment.
        // Languages other than the three tested here get the simplified Chinese name.
        const QString language = KTLocalization::currentLanguage();
        const QString name =
            language == QLatin1String("es_US")   ? QStringLiteral("Alitas de pollo glaseadas con miel")
            : language == QLatin1String("en_US") ? QStringLiteral("Honey Glazed Chicken Wings")
            : language == QLatin1String("zh_TW") ? QStringLiteral("蜜汁烤雞翅")
                                                 : QStringLiteral("蜜汁烤鸡翅");
        return detailGalleryPage(false, name);
    },
    detailGallerySettle);

KORVEL_GALLERY_ITEM(
    QStringLiteral("recipe-detail-settings-and-steps"), [] { return detailGalleryPage(false); },
    [](QWidget* window) { detailGalleryScrollTo(window, 430); });

// The offset is meant to lie far beyond the content, so the item needs no exact figure for where
// the steps end and keeps working when the texts grow.
KORVEL_GALLERY_ITEM(
    QStringLiteral("recipe-detail-steps-end"), [] { return detailGalleryPage(false); },
    [](QWidget* window) { detailGalleryScrollTo(window, 100000); });

// The card under a finger 25 points in from the left edge: drawn smaller, over the dimmed list.
KORVEL_GALLERY_ITEM(
    QStringLiteral("recipe-detail-mid-pan"),
    [] {
        // This item does not go through detailGalleryWindow, so it has to install the clock
        // itself.
        KTManualScheduler::installNew();
        auto* host = new QWidget;
        host->resize(375, 812);
        host->setAutoFillBackground(true);
        QPalette palette = host->palette();
        // A flat dark grey takes the place of the dimmed list, and shows wherever the shrunken
        // card leaves the host uncovered.
        palette.setColor(QPalette::Window, QColor(60, 60, 60));
        host->setPalette(palette);
        // With the host as parent, the page can be found again by findChild in the second callback
        // and is deleted together with the host.
        auto* page = new KOMenuDetailController(&detailGallerySender(), host);
        page->setTitleStr(QStringLiteral("蜜汁烤鸡翅"));
        page->setCookId(QStringLiteral("10001"));
        page->setCookTime(QStringLiteral("1500"));
        page->view()->setParent(host);
        // No navigation controller lays out this view, so it is given the full size of the host by
        // hand.
        page->view()->setGeometry(0, 0, 375, 812);
        const QImage picture = detailGalleryPicture(QStringLiteral("wings"), QSize(750, 700));
        page->setHeaderImage(picture);
        detailGallerySender().answer(detailGalleryResponse(detailGalleryAnswer()));
        KPTipsUtil::hideHUD();
        // Static, so the animator lives on after this function returns and is used again if the
        // item is rebuilt.
        static std::shared_ptr<KOCardModalTranstionAnimator> animator =
            std::make_shared<KOCardModalTranstionAnimator>();
        page->setPresentAnimator(animator);
        return host;
    },
    [](QWidget* host) {
        detailGallerySettle(host);
        auto* page = host->findChild<KOMenuDetailController*>();
        // The pan is fed in as a gesture would deliver it, first its start at 0 and then a move to
        // 25. No end state follows, so the card is caught while the finger is still down.
        page->panRecognizedWith(0, KTGestureRecognizer::StateBegan);
        page->panRecognizedWith(25, KTGestureRecognizer::StateChanged);
        QApplication::processEvents();
    });

namespace {
// The search page of a user with six past searches, opening over a picture of the tab (or none).
QWidget* detailGallerySearchPage(bool withTabPicture) {
    KTUserDefaults::standard().setObject(QStringLiteral("KOHistoryForRecipeSearchKey42"),
                                         QStringList{QStringLiteral("鸡翅"), QStringLiteral("蛋挞"),
                                                     QStringLiteral("牛排"), QStringLiteral("披萨"),
                                                     QStringLiteral("烤红薯"), QStringLiteral("戚风蛋糕")});
    auto* page = new KORecipeSearchController;
    KTWindow* window = detailGalleryWindow(page);
    // As on the phone, the page is pushed into a window on screen and laid out before it opens:
    // the slide distances are the laid-out heights (an unsized page would slide by nothing).
    window->show();
    QApplication::processEvents();
    page->view();
    // Stays a null image when no tab picture is wanted, and is passed on to startAnimateWithImage
    // as such.
    QImage tab;
    if (withTabPicture) {
        tab = QImage(375, 812, QImage::Format_RGB32);
        tab.fill(QColor(245, 246, 248));
        // The painter goes out of scope with this block, so painting on the image has ended before
        // the page receives it.
        QPainter p(&tab);
        // Both pictures are made at twice the size they are drawn, 686 by 540 for 343 by 270. The
        // margins are equal, 16 + 343 + 16 = 375, and the first ends at 120 + 270 = 390, which
        // leaves a gap of 20 above the second at 410.
        p.drawImage(QRect(16, 120, 343, 270), detailGalleryPicture(QStringLiteral("steak"), QSize(686, 540)));
        p.drawImage(QRect(16, 410, 343, 270), detailGalleryPicture(QStringLiteral("tart"), QSize(686, 540)));
    }
    page->startAnimateWithImage(tab);
    return window;
}
} // namespace

KORVEL_GALLERY_ITEM(
    QStringLiteral("recipe-search-opening"), [] { return detailGallerySearchPage(true); },
    [](QWidget*) {
        if (auto* clock = dynamic_cast<KTManualScheduler*>(&KTScheduler::shared()))
            clock->advance(140);
        QApplication::processEvents();
    });

KORVEL_GALLERY_ITEM(
    QStringLiteral("recipe-search-opened"), [] { return detailGallerySearchPage(false); },
    detailGallerySettle);
