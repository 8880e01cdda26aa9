/*
 * Registers gallery pictures of the oven status page for a preheating run and a probe run, each in
 * Celsius and Fahrenheit. An item's first function puts a manual clock and a current device in
 * place, builds the page and plays a scripted oven run into it second by second. The release
 * function then lets the clock run a little further and clears the shared device and scheduler,
 * which would otherwise stay set for the next item.
 */
#include "../app/oven/OvenStatusSequence.h"
#include "Gallery.h"

#include "oven/KOStatusView.h"
#include "session/KOUserInfo.h"

#include "KTLocalization.h"
#include "KTManualScheduler.h"
#include "KTScrollView.h"

#include <QApplication>

namespace {

// The status page after `seconds` of a run reported by the oven, on screen all along, with the
// lists the oven answers to its queries. Sized to its whole content so the curves are in the
// picture.
QWidget* ovenGalleryStatusPage(OvenStatusSequence::Options options, int seconds) {
    auto clock = KTManualScheduler::installNew();
    auto device = std::make_shared<KOOvenDeviceModel>();
    device->setDid(QStringLiteral("gallery-oven"));
    KOUserInfo::userInfo()->setCurrDeviceModel(device);

    auto oven = std::make_shared<OvenStatusSequence>(options);
    auto* page = new KOStatusView;
    KOStatusViewModel* vm = page->viewModel();
    // Each reply is due 200 ms later on the manual clock, so a query sent by a shadow update is
    // answered within the 1000 ms advance that follows it. The captured pointers keep the clock
    // and the script alive as long as this lambda is held.
    vm->setQuerySender([clock, oven, vm] {
        clock->after(
            200, [oven, vm] { vm->receiveTempListMessage(oven->tempListMessage()); }, vm);
    });
    page->showStatusView(true);
    // The shadow goes in before the step, so the call after the loop is needed to show the last
    // step: 100 seconds make 101 updates.
    for (int s = 0; s < seconds; ++s) {
        page->updateSmartOvenShadow(oven->shadow());
        clock->advance(1000);
        oven->step();
    }
    page->updateSmartOvenShadow(oven->shadow());
    page->resize(page->width(), page->scrollerView()->contentWidget()->height() + 87);
    return page;
}

// The 500 ms outlast the 200 ms reply delay, so an answer to a query from the last update still
// arrives before the clock goes.
void ovenGalleryStatusRelease(QWidget*) {
    if (auto* clock = dynamic_cast<KTManualScheduler*>(&KTScheduler::shared()))
        clock->advance(500);
    QApplication::processEvents();
    KOUserInfo::userInfo()->setCurrDeviceModel(nullptr);
    KTScheduler::install(nullptr);
}

OvenStatusSequence::Options ovenGalleryPreheat(int unit) {
    OvenStatusSequence::Options o;
    o.tempUnit = unit;
    return o;
}

// targetC stays 200 in both units; tempUnit alone tells Celsius (0) from Fahrenheit (1).
OvenStatusSequence::Options ovenGalleryProbe(int unit) {
    OvenStatusSequence::Options o;
    o.preheat = false;
    o.probe = true;
    o.fan = false;
    o.targetC = 200;
    o.tempUnit = unit;
    return o;
}

} // namespace

KORVEL_GALLERY_ITEM(
    QStringLiteral("oven-status-preheat-celsius"),
    [] { return ovenGalleryStatusPage(ovenGalleryPreheat(0), 100); }, ovenGalleryStatusRelease);
KORVEL_GALLERY_ITEM(
    QStringLiteral("oven-status-preheat-fahrenheit"),
    [] { return ovenGalleryStatusPage(ovenGalleryPreheat(1), 100); }, ovenGalleryStatusRelease);
KORVEL_GALLERY_ITEM(
    QStringLiteral("oven-status-probe-celsius"),
    [] { return ovenGalleryStatusPage(ovenGalleryProbe(0), 1200); }, ovenGalleryStatusRelease);
KORVEL_GALLERY_ITEM(
    QStringLiteral("oven-status-probe-fahrenheit"),
    [] { return ovenGalleryStatusPage(ovenGalleryProbe(1), 1200); }, ovenGalleryStatusRelease);
