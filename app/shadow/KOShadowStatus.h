#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// The oven's idle/busy rules, read from the two numbers it reports about its programme: the
// running cooking mode (control "recipeMenu") and the cooking status (device "cookingStatus").
// Every screen that asks "is the oven waiting?" or "what does a start button say while it is
// busy?" asks here, so they all agree. A missing value (nullopt) counts as 0.
class KOShadowStatus {
public:
    KOShadowStatus() = delete;

    using Number = std::optional<qint64>;

    // Waiting: cooking status 0, 6, 8, 10, 11 or 12, or menu 0 or 12 (none, cleaning).
    static bool isShowWaiting(Number recipeMenu, Number shadowMode);
    static bool isShowWorking(Number recipeMenu, Number shadowMode) {
        return !isShowWaiting(recipeMenu, shadowMode);
    }
    // As isShowWaiting, but cleaning (menu 12) alone does not make the device wait.
    static bool isDeviceWaiting(Number recipeMenu, Number shadowMode);
    static bool isDeviceWorking(Number recipeMenu, Number shadowMode) {
        return !isDeviceWaiting(recipeMenu, shadowMode);
    }
    // Preheating or preheated: cooking status 1, 9 or 2, whatever the menu.
    static bool isPreHeatStatus(Number recipeMenu, Number shadowMode);
    // Menu 0 or 12, or cooking status 0, 6, 8, 10 or 11 (a timed-out programme, 12, is not white).
    static bool isShowWhiteTabBar(Number recipeMenu, Number shadowMode);
    // The oven holds a programme (a recipe started into an empty oven) until the food goes in.
    static bool isWaitingForFood(Number recipeMenu, Number shadowMode);
    // A mode other than 0 and 12 cooking (status 3 or 4; a finished countdown, 7, is not).
    static bool isCookingStatus(Number recipeMenu, Number shadowMode);
    // A mode other than 0 and 12.
    static bool isShowWorkingMenu(Number recipeMenu);

    // The oven has a programme in hand: it works (oven status 1), or it is idle with start
    // (action 4) as its last command. A start page refuses a second start then.
    static bool checkDeviceIsWorkingWithActionType(Number action, Number ovenStatus);
    // A shadow after a start confirms it when the cooking status is not a waiting one (a
    // timed-out programme, 12, still counts as the start having arrived).
    static bool confirmsStart(Number shadowMode);

    // The start button's title while the oven is busy, localised; nullopt while it waits or for
    // a status without a title.
    static std::optional<QString> showCookingBtnTitleWithMenu(Number recipeMenu, Number shadowMode);
};
