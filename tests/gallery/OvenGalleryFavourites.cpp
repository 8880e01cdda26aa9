// The favourites page while favourites are being picked: edit marks, the select-all bar slid in,
// the back item reduced to its title; and a row swiped to show the delete picture.
#include "Gallery.h"

#include "recipes/KOCollectController.h"
#include "shell/ComponentLaunch.h"
#include "widgets/KOChooseView.h"
#include "widgets/KONavigationController.h"

#include <KPNetworkURLRequest.h>
#include <KTButton.h>
#include <KTImageView.h>
#include <KTManualScheduler.h>
#include <KTWindow.h>
#include <TestRequestSender.h>
#include <TestSupport.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// Both arrays are indexed by row, so entry 2 is the picture and the name of the third favourite.
// The loops below run to a fixed 4, and neither array may become shorter than that.
const char* const kFavouritesPictures[] = {"wings", "steak", "potato", "tart"};
const char* const kFavouritesNames[] = {"蜜汁烤鸡翅", "香煎牛排", "烤红薯", "葡式蛋挞"};

// Draws one of the testbed's recipe pictures into a bitmap of fixed size; the drawing is scaled to
// fill all 206 by 192 pixels. If the file can't be loaded, nothing is drawn and the result is a
// plain white picture.
QImage favouritesPicture(const QString& name) {
    QSvgRenderer svg(KTTestSupport::sourceDir() + QStringLiteral("/testbed/cloud/static/recipes/") + name +
                     QStringLiteral(".svg"));
    QImage image(QSize(206, 192), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so without this fill the transparent parts of the
    // drawing would show leftovers.
    image.fill(Qt::white);
    QPainter p(&image);
    svg.render(&p);
    return image;
}

// Moves the manual clock on by 1000 and then delivers the events this queued. The items call it
// after each group of changes, because the next step works on the rows the last one left.
void favouritesSettle() {
    if (auto* clock = dynamic_cast<KTManualScheduler*>(&KTScheduler::shared()))
        clock->advance(1000);
    QApplication::processEvents();
}

// Finds the page again from the window alone, as the finishing step gets nothing else. The two
// static casts hold only for a window built by favouritesWindow, and the result is null if another
// page is on top.
KOCollectController* favouritesPage(QWidget* window) {
    return qobject_cast<KOCollectController*>(
        static_cast<KONavigationController*>(static_cast<KTWindow*>(window)->rootViewController())
            ->topViewController());
}

// The page on a key window (the select-all bar lives there), filled from a local answer.
QWidget* favouritesWindow() {
    // Answers the page's own list load; a page the gallery deletes takes its waiting load along.
    static TestRequestSender sender;
    // Installed ahead of the page, so its timers run on the clock that favouritesSettle advances.
    KTManualScheduler::installNew();
    ComponentLaunch::shareLaunch()->setNetworkStatus(2);
    auto* page = new KOCollectController(&sender);
    auto* window = new KTWindow;
    window->setRootViewController(new KONavigationController(page));
    window->makeKeyAndVisible();
    QApplication::processEvents();
    // Asking for the view makes the page load it, and the list request has to be out before the
    // sender below can answer it.
    page->view();
    QJsonArray list;
    // Gives four records with ids 10001 to 10004, named in the order of kFavouritesNames.
    for (int i = 0; i < 4; ++i)
        list.append(QJsonObject{{"id", QString::number(10001 + i)},
                                {"cookId", QString::number(10001 + i)},
                                {"name", QString::fromUtf8(kFavouritesNames[i])},
                                {"createTime", "2024-03-01 08:05:09"}});
    // totalCount matches the four records in the list; change both together, or the page is told
    // of more or fewer favourites than it received.
    sender.answer(KPNetworkResponse(
        1, KPNetworkURLRequest(),
        QJsonDocument(QJsonObject{{"code", 0}, {"data", QJsonObject{{"list", list}, {"totalCount", 4}}}})
            .toJson(QJsonDocument::Compact),
        200, QString()));
    return window;
}

// Sets the pictures on the cells themselves, not in the records, so a cell that is filled again
// later can lose its picture. A row without a cell gives null and is skipped.
void paintFavourites(QWidget* window) {
    KOCollectController* page = favouritesPage(window);
    for (int i = 0; i < 4; ++i)
        if (auto* cell = qobject_cast<KOCollectCell*>(page->tableView()->cellForRow(KTIndexPath(i, 0))))
            cell->imageView()->setImage(favouritesPicture(QString::fromUtf8(kFavouritesPictures[i])));
}

} // namespace

KORVEL_GALLERY_ITEM(
    QStringLiteral("recipes-favourites-editing"), [] { return favouritesWindow(); },
    [](QWidget* window) {
        // The answered list must have become rows before they can be tapped.
        favouritesSettle();
        KOCollectController* page = favouritesPage(window);
        page->editButton()->show();
        // Editing is switched on before the taps, so that they pick favourites. Rows 0 and 2 of
        // the four are tapped, which puts picked and unpicked rows side by side in one picture.
        page->toggleEditing(true);
        page->tableView()->tapRow(KTIndexPath(0, 0));
        page->tableView()->tapRow(KTIndexPath(2, 0));
        favouritesSettle();
        // The pictures come after the editing changes have settled, so they land on the cells that
        // will be drawn.
        paintFavourites(window);
        favouritesSettle();
    });

KORVEL_GALLERY_ITEM(
    QStringLiteral("recipes-favourites-swipe"), [] { return favouritesWindow(); },
    [](QWidget* window) {
        favouritesSettle();
        KOCollectController* page = favouritesPage(window);
        page->editButton()->show();
        // Swipes the second row, so the opened row has closed ones above and below it for
        // comparison.
        page->tableView()->openSwipe(KTIndexPath(1, 0), false);
        favouritesSettle();
        paintFavourites(window);
        favouritesSettle();
    });
