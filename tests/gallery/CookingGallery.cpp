/*
 * Pictures the cooking card and the floating ball in fixed oven states. Each state is a JSON
 * report kept as a constant, which report() parses; card() hands it to a KOCookingView and
 * ballOverPage() to a KOSuspendEntrance above a plain page. Both builders install the manual clock
 * first, so every item here ends with settleAndRelease, which runs the clock forward and takes it
 * out again.
 */
#include "Gallery.h"
#include "StandardModeTable.h"

#include "cooking/KOCookingView.h"
#include "cooking/KOSuspendEntrance.h"
#include "shell/ComponentLaunch.h"

#include "KTLocalization.h"
#include "KTManualScheduler.h"
#include "KTPhoneProfile.h"
#include "KTWindow.h"

#include <QApplication>
#include <QJsonDocument>
#include <QLabel>

namespace {

// The oven's own report, as the gateway hands it on.
QJsonObject report(const char* text) {
    // Text that is not valid JSON gives an empty object and no error, so a typing mistake in a
    // report below shows up only as a wrong picture.
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Built when the first card asks for it and then shared by all cards, so a change made to it
// through one card would be seen by the later ones.
std::shared_ptr<TestModeCatalogue> catalogue() {
    static auto table = std::make_shared<TestModeCatalogue>(standardModeTable());
    return table;
}

QWidget* card(const char* shadow) {
    KTManualScheduler::installNew();
    const KTPhoneProfile& phone = KTPhoneProfile::current();
    auto* view = new KOCookingView;
    // Takes the height that the top bars and the tab bar leave free. The explicit resize also
    // marks the widget as sized, which keeps the gallery from applying its own fallback size.
    view->resize(phone.width, phone.height - phone.topBarsHeight() - phone.tabBarTotalHeight());
    // The mode table goes in before the report, so it is there when the report's recipeMenu number
    // is handled.
    view->viewModel()->setFunViewModel(catalogue());
    view->updateSmartOvenShadow(report(shadow));
    return view;
}

// Lets the rings and digits arrive at the reported values (and a few clock ticks pass).
void cookingSettle(QWidget*) {
    if (auto* clock = dynamic_cast<KTManualScheduler*>(&KTScheduler::shared()))
        clock->advance(3000);
    QApplication::processEvents();
}

// The order matters: cookingSettle can only advance the clock while the manual scheduler is still
// installed.
void settleAndRelease(QWidget* w) {
    cookingSettle(w);
    KTScheduler::install(nullptr);
}

// Draws the ball over a bare page and, with openList, taps it so that its list is open in the
// picture.
QWidget* ballOverPage(const char* shadow, bool openList) {
    KTManualScheduler::installNew();
    ComponentLaunch::shareLaunch()->setNetworkStatus(2);
    auto* window = new KTWindow;
    window->setStyleSheet(QStringLiteral("KTWindow { background: #F7F7F7; }"));
    auto* page = new QLabel(QStringLiteral("菜谱"), window);
    page->setGeometry(0, 44, 375, 44);
    page->setAlignment(Qt::AlignCenter);
    page->setStyleSheet(QStringLiteral("color: #1F1F1F; font-size: 17px;"));
    window->makeKey();
    auto* entrance = new KOSuspendEntrance;
    // The window becomes the parent and so deletes the entrance with itself; no other pointer to
    // it is kept here.
    entrance->setParent(window);
    entrance->setSelectedTabBarIndex(0);
    entrance->updateSmartOvenShadow(report(shadow));
    if (openList) {
        // Events queued by the report are processed first, so the tap meets a ball that has
        // already taken the report in.
        QApplication::processEvents();
        entrance->floatingBall()->handleTap();
    }
    return window;
}

// The 126 lies between the starting 25 and the target 180, about 65% of the way, so the heating is
// visibly under way.
const char* const kPreheat = R"({"device_status": 1, "version": 3,
    "device": {"ovenStatus": 1, "cookingStatus": 1, "ovenTemperature": 126, "tempUnit": 0},
    "control": {"recipeMenu": 8, "upPipeTemp": 180, "preheatBeginTemp": 25, "upPipeTime": 1800, "hotWindEnable": 1}})";
// A timeNow of 535 against an upPipeTime of 1800 leaves 1265, well away from both ends of the
// count.
const char* const kCountdown = R"({"device_status": 1, "version": 4,
    "device": {"ovenStatus": 1, "cookingStatus": 3, "ovenTemperature": 180, "tempUnit": 0},
    "control": {"recipeMenu": 8, "upPipeTemp": 180, "upPipeTime": 1800, "timeNow": 535, "updateTimeNow": 7,
                "hotWindEnable": 1}})";
// An upPipeTime of 0 gives nothing to count down from. The 3720 is above 3600, so the time shown
// has to cope with more than an hour.
const char* const kCountUp = R"({"device_status": 1, "version": 5,
    "device": {"ovenStatus": 1, "cookingStatus": 3, "ovenTemperature": 200, "tempUnit": 0},
    "control": {"recipeMenu": 9, "upPipeTemp": 200, "upPipeTime": 0, "timeNow": 3720, "updateTimeNow": 2,
                "hotWindEnable": 0}})";
// The probe reads 41 on its way from 20 to 65, which is 21 of 45 degrees or about 47%.
const char* const kProbe = R"({"device_status": 1, "version": 6,
    "device": {"ovenStatus": 1, "cookingStatus": 3, "probeInsert": 1, "probeTemperature": 41, "tempUnit": 0},
    "control": {"recipeMenu": 9, "upPipeTemp": 200, "probeEnable": 1, "probeTime": 1500, "probeBeginTemp": 20,
                "probeTargetTemp": 65, "timeNow": 300, "updateTimeNow": 3}})";
// This report has no upPipeTime key at all, unlike the count-up one, where it is present and 0.
const char* const kKeepWarm = R"({"device_status": 1, "version": 7,
    "device": {"ovenStatus": 1, "cookingStatus": 3, "probeInsert": 1, "probeTemperature": 62, "tempUnit": 0},
    "control": {"recipeMenu": 4, "upPipeTemp": 70, "timeNow": 845, "updateTimeNow": 5}})";
// Carries cookFinishedTime in place of timeNow and upPipeTime, so the finished time is the only
// duration to show.
const char* const kComplete = R"({"device_status": 1, "version": 8,
    "device": {"ovenStatus": 1, "cookingStatus": 5, "probeInsert": 1, "probeTemperature": 63, "tempUnit": 0},
    "control": {"recipeMenu": 8, "cookFinishedTime": 1805}})";
// Holds neither temperatures nor times, so the card has to be drawn from the status and the mode
// alone.
const char* const kTimeout = R"({"device_status": 1, "version": 9,
    "device": {"ovenStatus": 1, "cookingStatus": 12, "tempUnit": 0},
    "control": {"recipeMenu": 9, "probeEnable": 1}})";

} // namespace

KORVEL_GALLERY_ITEM(
    QStringLiteral("cooking-card-preheat"), [] { return card(kPreheat); }, settleAndRelease);
KORVEL_GALLERY_ITEM(
    QStringLiteral("cooking-card-countdown"), [] { return card(kCountdown); }, settleAndRelease);
KORVEL_GALLERY_ITEM(
    QStringLiteral("cooking-card-count-up"), [] { return card(kCountUp); }, settleAndRelease);
KORVEL_GALLERY_ITEM(
    QStringLiteral("cooking-card-probe"), [] { return card(kProbe); }, settleAndRelease);
KORVEL_GALLERY_ITEM(
    QStringLiteral("cooking-card-keep-warm"), [] { return card(kKeepWarm); }, settleAndRelease);
KORVEL_GALLERY_ITEM(
    QStringLiteral("cooking-card-complete"), [] { return card(kComplete); }, settleAndRelease);
KORVEL_GALLERY_ITEM(
    QStringLiteral("cooking-card-timeout"), [] { return card(kTimeout); }, settleAndRelease);
KORVEL_GALLERY_ITEM(
    QStringLiteral("cooking-ball-countdown"), [] { return ballOverPage(kCountdown, false); },
    settleAndRelease);
KORVEL_GALLERY_ITEM(
    QStringLiteral("cooking-ball-preheat-list"), [] { return ballOverPage(kPreheat, true); },
    settleAndRelease);
KORVEL_GALLERY_ITEM(
    QStringLiteral("cooking-ball-keep-warm-list"), [] { return ballOverPage(kKeepWarm, true); },
    settleAndRelease);
