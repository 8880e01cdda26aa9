// The oven tab's waiting card in each of its states and the fault page.
#include "Gallery.h"

#include "oven/KOErrorDetailViewController.h"
#include "oven/KOWaitingView.h"
#include "session/KOUserInfo.h"
#include "widgets/KONavigationController.h"

#include <KTLocalization.h>
#include <KTManualScheduler.h>
#include <KTPhoneProfile.h>
#include <KTWindow.h>

#include <QApplication>
#include <QJsonObject>

namespace {

// The card as the oven tab lays it over its pages: the whole page below the status bar and
// above the tab bar.
QWidget* ovenCardsWaitingCard(const std::function<void(KOWaitingView*)>& dress) {
    const KTPhoneProfile& phone = KTPhoneProfile::current();
    auto* card = new KOWaitingView;
    card->resize(phone.width, phone.height - phone.tabBarTotalHeight());
    dress(card);
    return card;
}

// The type is captured by value and applied inside ovenCardsWaitingCard, after the card has its
// final size, so any layout it causes already works with the picture's dimensions.
QWidget* ovenCardsWaitingState(qint64 type) {
    return ovenCardsWaitingCard([type](KOWaitingView* card) { card->applyWaitingType(type); });
}

// The waiting cards are built without installing a manual clock, so one pass over the queued
// events is all they get here; a card that came to depend on a timer would need a clock advanced
// as in ovenCardsFaultPageFinish.
void ovenCardsSettle(QWidget*) {
    QApplication::processEvents();
}

// A window with a page that opened the fault page, as the oven tab does.
QWidget* ovenCardsFaultPage(qint64 code) {
    // The manual clock goes in before the page and its window exist, so what they schedule through
    // the shared scheduler waits until ovenCardsFaultPageFinish moves the time on.
    KTManualScheduler::installNew();
    auto device = std::make_shared<KOOvenDeviceModel>();
    device->setDid(QStringLiteral("KV20260042"));
    // The current device lives in the shared user record, not in this window, so it outlasts this
    // function and is taken out again in ovenCardsFaultPageFinish.
    KOUserInfo::userInfo()->setCurrDeviceModel(device);
    auto* window = new KTWindow;
    auto* nav = new KONavigationController(new KTViewController);
    window->setRootViewController(nav);
    auto* page = new KOErrorDetailViewController;
    page->setDomain(KOLocalized(QStringLiteral("烤箱故障")));
    page->setTitle(KOLocalized(QStringLiteral("智能烤箱")));
    page->setCode(code);
    // The oven keeps reporting its fault, so the page stays.
    static KTObservable<KRVShadowSnapshot> ovenCardsStillFaulty(
        KRVShadowSnapshot(QJsonObject{{"device_status", 1}, {"device", QJsonObject{{"error", 196}}}}));
    // The observable is static because the signal has to stay valid after this function returns;
    // every fault page built in a run shares that one snapshot.
    page->setShadowSource(ovenCardsStillFaulty.signal());
    // Domain, title, code and shadow source are all set before the push, so the page is complete
    // by the time it is shown over the plain root page.
    nav->pushViewController(page, false);
    return window;
}

// Pairs with ovenCardsFaultPage: it lets the page settle first and only then undoes the shared
// state that function set up. Clearing the device earlier would let the page run its remaining
// timers without one.
void ovenCardsFaultPageFinish(QWidget*) {
    QApplication::processEvents();
    // The cast gives null when some other scheduler is installed, and the time is then left alone.
    // Events are processed on both sides of the step: before it to deliver what building the page
    // queued, after it to deliver what the timers queued.
    if (auto* clock = dynamic_cast<KTManualScheduler*>(&KTScheduler::shared()))
        clock->advance(1000);
    QApplication::processEvents();
    KOUserInfo::userInfo()->setCurrDeviceModel(nullptr);
    // Puts real time back for the items that follow, which must come after the advance above
    // because that step needs the manual clock still installed.
    KTScheduler::install(nullptr);
}

} // namespace

// In the numbered items the digit in the name is the type passed to applyWaitingType, so the two
// must be changed together.
KORVEL_GALLERY_ITEM(
    QStringLiteral("oven-waiting-0-ready"), [] { return ovenCardsWaitingState(0); }, ovenCardsSettle);
KORVEL_GALLERY_ITEM(
    QStringLiteral("oven-waiting-1-offline"), [] { return ovenCardsWaitingState(1); }, ovenCardsSettle);
KORVEL_GALLERY_ITEM(
    QStringLiteral("oven-waiting-2-remote-disabled"), [] { return ovenCardsWaitingState(2); },
    ovenCardsSettle);
KORVEL_GALLERY_ITEM(
    QStringLiteral("oven-waiting-3-fault"), [] { return ovenCardsWaitingState(3); }, ovenCardsSettle);
KORVEL_GALLERY_ITEM(
    QStringLiteral("oven-waiting-4-upgrading"), [] { return ovenCardsWaitingState(4); }, ovenCardsSettle);
KORVEL_GALLERY_ITEM(
    QStringLiteral("oven-waiting-5-first-boot"), [] { return ovenCardsWaitingState(5); }, ovenCardsSettle);
KORVEL_GALLERY_ITEM(
    QStringLiteral("oven-waiting-6-unavailable"), [] { return ovenCardsWaitingState(6); }, ovenCardsSettle);
KORVEL_GALLERY_ITEM(
    QStringLiteral("oven-waiting-7-cleaning"), [] { return ovenCardsWaitingState(7); }, ovenCardsSettle);
KORVEL_GALLERY_ITEM(
    QStringLiteral("oven-waiting-network-lost"),
    [] {
        // This look has no type number: the dress is set on the card directly, without going
        // through applyWaitingType.
        return ovenCardsWaitingCard(
            [](KOWaitingView* card) { card->setDress(KOWaitingView::networkLostDress()); });
    },
    ovenCardsSettle);
// The empty callback leaves the card exactly as its constructor made it, before any type or dress
// is applied.
KORVEL_GALLERY_ITEM(
    QStringLiteral("oven-waiting-created"), [] { return ovenCardsWaitingCard([](KOWaitingView*) {}); },
    ovenCardsSettle);
KORVEL_GALLERY_ITEM(
    QStringLiteral("oven-fault-page-e4"), [] { return ovenCardsFaultPage(196); }, ovenCardsFaultPageFinish);
KORVEL_GALLERY_ITEM(
    QStringLiteral("oven-fault-page-e9-probe"), [] { return ovenCardsFaultPage(201); },
    ovenCardsFaultPageFinish);
