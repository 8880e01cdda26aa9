/*
 * Answers yes/no questions about the oven, and picks a button title, from the menu, status and
 * action numbers it reports. The rules are built on two private tests, one for waiting statuses
 * and one for the menus that count as idle, so a change to either test shifts several public
 * answers at once. Nothing is kept between calls, so they can be made in any order.
 */
#include "shadow/KOShadowStatus.h"

#include "shadow/KRVShadowEnums.h"

#include <KTLocalization.h>

namespace {

// 0 is both the "none" menu and a waiting status, so an oven that has reported neither number
// counts as waiting.
qint64 koShadowStatusValue(const KOShadowStatus::Number& n) {
    return n.value_or(0);
}

// A number not listed here, even one the enum does not name, counts as not waiting.
bool koShadowStatusIsWaitingStatus(qint64 status) {
    switch (status) {
    case CookingStatusIdle:
    case CookingStatusQuit:
    case CookingStatusInactiveA:
    case CookingStatusWaitFood:
    case CookingStatusInactiveB:
    case CookingStatusTimeout:
        return true;
    default:
        return false;
    }
}

bool koShadowStatusIsIdleMenu(qint64 menu) {
    return menu == CookingModeNone || menu == CookingModeClean;
}

} // namespace

bool KOShadowStatus::isShowWaiting(Number recipeMenu, Number shadowMode) {
    return koShadowStatusIsWaitingStatus(koShadowStatusValue(shadowMode)) ||
           koShadowStatusIsIdleMenu(koShadowStatusValue(recipeMenu));
}

// Menu 12 with cooking status 3 shows the difference: isShowWaiting gives true, this gives false.
bool KOShadowStatus::isDeviceWaiting(Number recipeMenu, Number shadowMode) {
    return koShadowStatusIsWaitingStatus(koShadowStatusValue(shadowMode)) ||
           koShadowStatusValue(recipeMenu) == CookingModeNone;
}

bool KOShadowStatus::isPreHeatStatus(Number, Number shadowMode) {
    const qint64 status = koShadowStatusValue(shadowMode);
    return status == CookingStatusPreheating || status == CookingStatusPreheatingAlt ||
           status == CookingStatusPreheatDone;
}

bool KOShadowStatus::isShowWhiteTabBar(Number recipeMenu, Number shadowMode) {
    // An oven that holds a programme and waits for the food is working: the oven tab shows it,
    // with its stop, rather than an idle oven that refuses every start.
    if (isWaitingForFood(recipeMenu, shadowMode))
        return false;
    // confirmsStart is false while the oven waits for food, so without the early return above a
    // held programme would turn the bar white here.
    return koShadowStatusIsIdleMenu(koShadowStatusValue(recipeMenu)) || !confirmsStart(shadowMode);
}

bool KOShadowStatus::isWaitingForFood(Number recipeMenu, Number shadowMode) {
    return koShadowStatusValue(shadowMode) == CookingStatusWaitFood &&
           !koShadowStatusIsIdleMenu(koShadowStatusValue(recipeMenu));
}

bool KOShadowStatus::checkDeviceIsWorkingWithActionType(Number action, Number ovenStatus) {
    const qint64 status = koShadowStatusValue(ovenStatus);
    // The action counts only while the oven is idle; in any other status but working, a last
    // command of start still gives false.
    return status == OvenStatusWorking ||
           (status == OvenStatusIdle && koShadowStatusValue(action) == ActionTypeStart);
}

bool KOShadowStatus::confirmsStart(Number shadowMode) {
    const qint64 status = koShadowStatusValue(shadowMode);
    // Timeout is also in the waiting list, so it has to be let through by name.
    return status == CookingStatusTimeout || !koShadowStatusIsWaitingStatus(status);
}

bool KOShadowStatus::isCookingStatus(Number recipeMenu, Number shadowMode) {
    const qint64 status = koShadowStatusValue(shadowMode);
    return isShowWorkingMenu(recipeMenu) &&
           (status == CookingStatusCooking || status == CookingStatusCookingAlt);
}

bool KOShadowStatus::isShowWorkingMenu(Number recipeMenu) {
    return !koShadowStatusIsIdleMenu(koShadowStatusValue(recipeMenu));
}

std::optional<QString> KOShadowStatus::showCookingBtnTitleWithMenu(Number recipeMenu, Number shadowMode) {
    // This test comes first so that cleaning gets no title even at a cooking status.
    if (isShowWaiting(recipeMenu, shadowMode))
        return std::nullopt;
    switch (koShadowStatusValue(shadowMode)) {
    case CookingStatusPreheating:
    case CookingStatusPreheatingAlt:
        return KOLocalized(QStringLiteral("预热中"));
    case CookingStatusPreheatDone:
        return KOLocalized(QStringLiteral("请放入食物"));
    case CookingStatusCooking:
    case CookingStatusCookingAlt:
    case CookingStatusCountdownDone:
        return KOLocalized(QStringLiteral("烹饪中"));
    case CookingStatusComplete:
        return KOLocalized(QStringLiteral("烹饪完成"));
    default:
        return std::nullopt;
    }
}
