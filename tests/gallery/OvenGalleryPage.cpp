// The oven tab page in a window: cooking with the card gone, a fault banner over the page, and
// the two preheat sheets over the ready card.
#include "Gallery.h"

#include "modes/KOQuilOvenFunViewModel.h"
#include "oven/KOControlViewController.h"
#include "oven/KOWaitingView.h"
#include "settingsheets/KOPreheatSheet.h"
#include "widgets/KONavigationController.h"

#include "KTButton.h"
#include "KTLocalization.h"
#include "KTManualScheduler.h"
#include "KTWindow.h"

#include <QApplication>
#include <QJsonDocument>

namespace {

// Puts a real oven page in a window, feeds it one JSON shadow and registers each arrangement as a
// gallery item with a builder and a second callback. The builder installs a fresh manual scheduler
// before the page exists; ovenPageGalleryRelease advances that scheduler to its resting state and
// then installs null in its place. The two preheat items operate the page first, so the sheets
// they open are settled by the same release.
QJsonObject ovenPageGalleryShadow(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The page at the root of its tab's navigation controller, in a window, after one report.
KTWindow* ovenPageGalleryPage(const char* shadow) {
    // Comes before the window and page, so that work they put on the shared scheduler waits until
    // ovenPageGallerySettle moves the clock.
    KTManualScheduler::installNew();
    auto* window = new KTWindow;
    auto* page = new KOControlViewController;
    // ovenPageGalleryPageOf finds the page by this name, so the two strings must stay equal.
    page->setObjectName(QStringLiteral("ovenPage"));
    // Accepts every control message without sending it anywhere.
    page->sendControl = [](const QJsonObject&, int) { return true; };
    window->setRootViewController(new KONavigationController(page));
    window->makeKey();
    page->updateSmartOvenShadow(KRVShadowSnapshot(ovenPageGalleryShadow(shadow)));
    return window;
}

KOControlViewController* ovenPageGalleryPageOf(QWidget* window) {
    return window->findChild<KOControlViewController*>(QStringLiteral("ovenPage"));
}

void ovenPageGallerySettle(QWidget*) {
    if (auto* clock = dynamic_cast<KTManualScheduler*>(&KTScheduler::shared()))
        clock->advance(3000);
    // Handles the events posted while the clock was advancing, so that their effect is in the
    // picture.
    QApplication::processEvents();
}

void ovenPageGalleryRelease(QWidget* w) {
    ovenPageGallerySettle(w);
    KTScheduler::install(nullptr);
}

const char* const kOvenPageGalleryCooking = R"({"device_status": 1, "version": 4,
    "device": {"ovenStatus": 1, "cookingStatus": 3, "ovenTemperature": 180, "tempUnit": 0, "remoteControl": 0},
    "control": {"recipeMenu": 8, "upPipeTemp": 180, "upPipeTime": 1800, "timeNow": 535, "updateTimeNow": 7,
                "hotWindEnable": 1}})";
// Differs from the ready report only in the error field and the version, so the banner is down to
// the error.
const char* const kOvenPageGalleryFault = R"({"device_status": 1, "version": 5,
    "device": {"ovenStatus": 0, "cookingStatus": 0, "error": 195, "tempUnit": 0, "remoteControl": 0},
    "control": {"recipeMenu": 0}})";
const char* const kOvenPageGalleryReady = R"({"device_status": 1, "version": 6,
    "device": {"ovenStatus": 0, "cookingStatus": 0, "tempUnit": 0, "remoteControl": 0},
    "control": {"recipeMenu": 0}})";

// The ready card's preheat button, then optionally the bake row of the mode sheet.
void ovenPageGalleryPreheat(QWidget* window, bool chooseBake) {
    KOControlViewController* page = ovenPageGalleryPageOf(window);
    if (!page)
        return;
    QApplication::processEvents();
    KOQuilOvenFunViewModel::updateHadShowNotePreheatWhileProbeInsert(true);
    page->waitingView()->ovenPreheatBtn()->click();
    // The mode sheet is there only if the click opened it, hence the check. Row 0 is chosen by
    // calling the sheet directly, without a click on the row.
    if (chooseBake && page->preHeatSheet())
        page->preHeatSheet()->didSelectItem(0);
}

} // namespace

KORVEL_GALLERY_ITEM(
    QStringLiteral("oven-page-cooking"), [] { return ovenPageGalleryPage(kOvenPageGalleryCooking); },
    ovenPageGalleryRelease);
KORVEL_GALLERY_ITEM(
    QStringLiteral("oven-page-fault-banner"), [] { return ovenPageGalleryPage(kOvenPageGalleryFault); },
    ovenPageGalleryRelease);
KORVEL_GALLERY_ITEM(
    QStringLiteral("oven-page-preheat-mode-sheet"), [] { return ovenPageGalleryPage(kOvenPageGalleryReady); },
    [](QWidget* w) {
        ovenPageGalleryPreheat(w, false);
        ovenPageGalleryRelease(w);
    });
KORVEL_GALLERY_ITEM(
    QStringLiteral("oven-page-preheat-temperature-sheet"),
    [] { return ovenPageGalleryPage(kOvenPageGalleryReady); },
    [](QWidget* w) {
        ovenPageGalleryPreheat(w, true);
        ovenPageGalleryRelease(w);
    });
