// The oven's idle/busy predicates and the busy title of a start button.
#include "shadow/KOShadowStatus.h"

#include <KTLocalization.h>

#include <gtest/gtest.h>
#include <optional>

namespace {

using ShadowStatusNumber = std::optional<qint64>;
// One name fills both the number columns and the optional title column, because std::nullopt_t
// converts to any std::optional.
constexpr std::nullopt_t shadowStatusNil = std::nullopt;

// Two inputs, menu and status, followed by the expected answers. The two "working" predicates have
// no column, since the test requires them to be the exact opposite of the matching "waiting" ones.
struct ShadowStatusCase {
    const char* name;
    ShadowStatusNumber menu;
    ShadowStatusNumber status;
    bool waiting;
    // Differs from waiting in just one row: menu 12 with status 3 shows as waiting, while the
    // device itself counts as working.
    bool deviceWaiting;
    // Follows the status even without a mode: menu 0 with status 1 is still preheat, although the
    // same row is waiting and has no title.
    bool preheat;
    // Matches waiting except in two rows, (5, 12) and (8, 10), which are waiting yet must not get
    // the white bar. With menu 0, status 10 gets it again.
    bool whiteTabBar;
    bool cooking;
    // No value means there is no busy title. Not waiting does not guarantee one: (8, 13) is
    // working and still has none. The strings are lookup keys, so these rows hold while the
    // current language shows the keys unchanged.
    std::optional<QString> title;
};

TEST(ShadowStatus, PredicatesAndTitleOverTheEdgeCases) {
    const ShadowStatusCase cases[] = {
        // name, menu, status, waiting, device waiting, preheat, white bar, cooking, title
        {"both nil", shadowStatusNil, shadowStatusNil, true, true, false, true, false, shadowStatusNil},
        {"cleaning while the status says cooking", 12, 3, true, false, false, true, false, shadowStatusNil},
        {"timeout with a mode", 5, 12, true, true, false, false, false, shadowStatusNil},
        {"countdown done", 8, 7, false, false, false, false, false, QStringLiteral("烹饪中")},
        {"quit", 8, 6, true, true, false, true, false, shadowStatusNil},
        {"inactive", 8, 8, true, true, false, true, false, shadowStatusNil},
        // The oven holds the programme until the food is in: not cooking yet, but working on the
        // oven tab, whose bar and pages show it with its stop.
        {"wait for food", 8, 10, true, true, false, false, false, shadowStatusNil},
        {"wait for food with no mode", 0, 10, true, true, false, true, false, shadowStatusNil},
        {"inactive too", 8, 11, true, true, false, true, false, shadowStatusNil},
        {"status beyond the set", 8, 13, false, false, false, false, false, shadowStatusNil},
        {"no mode while the status says cooking", 0, 3, true, true, false, true, false, shadowStatusNil},
        {"preheating", 8, 1, false, false, true, false, false, QStringLiteral("预热中")},
        {"preheating, other code", 8, 9, false, false, true, false, false, QStringLiteral("预热中")},
        {"preheat done", 8, 2, false, false, true, false, false, QStringLiteral("请放入食物")},
        {"cooking", 8, 3, false, false, false, false, true, QStringLiteral("烹饪中")},
        {"cooking, other code", 1, 4, false, false, false, false, true, QStringLiteral("烹饪中")},
        {"complete", 9, 5, false, false, false, false, false, QStringLiteral("烹饪完成")},
        {"preheat status with no mode", 0, 1, true, true, true, true, false, shadowStatusNil},
        {"menu nil, status cooking", shadowStatusNil, 3, true, true, false, true, false, shadowStatusNil},
        {"menu set, status nil", 8, shadowStatusNil, true, true, false, true, false, shadowStatusNil},
    };
    // The same pair goes through all the predicates, so a change to one that breaks its agreement
    // with the others shows up under the row's name.
    for (const ShadowStatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KOShadowStatus::isShowWaiting(c.menu, c.status), c.waiting);
        EXPECT_EQ(KOShadowStatus::isShowWorking(c.menu, c.status), !c.waiting);
        EXPECT_EQ(KOShadowStatus::isDeviceWaiting(c.menu, c.status), c.deviceWaiting);
        EXPECT_EQ(KOShadowStatus::isDeviceWorking(c.menu, c.status), !c.deviceWaiting);
        EXPECT_EQ(KOShadowStatus::isPreHeatStatus(c.menu, c.status), c.preheat);
        EXPECT_EQ(KOShadowStatus::isShowWhiteTabBar(c.menu, c.status), c.whiteTabBar);
        EXPECT_EQ(KOShadowStatus::isCookingStatus(c.menu, c.status), c.cooking);
        EXPECT_EQ(KOShadowStatus::showCookingBtnTitleWithMenu(c.menu, c.status), c.title);
    }
}

// Both ends of the range are pinned: 0 and 12 are out, 1 and 11 are in, and a missing menu counts
// as no mode.
TEST(ShadowStatus, WorkingMenuIsAnyModeButNoneAndCleaning) {
    EXPECT_FALSE(KOShadowStatus::isShowWorkingMenu(shadowStatusNil));
    EXPECT_FALSE(KOShadowStatus::isShowWorkingMenu(0));
    EXPECT_FALSE(KOShadowStatus::isShowWorkingMenu(12));
    for (qint64 menu = 1; menu <= 11; ++menu)
        EXPECT_TRUE(KOShadowStatus::isShowWorkingMenu(menu)) << menu;
}

// Oven status 1 is enough whatever the action, even a missing one. Otherwise action 4 is needed,
// and the oven status must be 0 or absent: (4, 0) and (4, none) are true, (4, 2) and (5, 0) are
// false.
TEST(ShadowStatus, AProgrammeInHandIsAWorkingOvenOrAnIdleOneLastToldToStart) {
    struct Case {
        ShadowStatusNumber action;
        ShadowStatusNumber ovenStatus;
        bool working;
    };
    const Case cases[] = {
        {0, 1, true},
        {6, 1, true},
        {4, 0, true},
        {5, 0, false},
        {4, 2, false},
        {4, 6, false},
        {shadowStatusNil, shadowStatusNil, false},
        {4, shadowStatusNil, true},
        {shadowStatusNil, 1, true},
    };
    // A missing number prints as -1 in the failure message, a value no row uses.
    for (const Case& c : cases)
        EXPECT_EQ(KOShadowStatus::checkDeviceIsWorkingWithActionType(c.action, c.ovenStatus), c.working)
            << c.action.value_or(-1) << " " << c.ovenStatus.value_or(-1);
}

TEST(ShadowStatus, TitleIsLookedUpInTheCurrentLanguage) {
    KTLocalization::setTableOverride(QStringLiteral("en_US"),
                                     {{QStringLiteral("烹饪中"), QStringLiteral("Cooking")}});
    // Read before the switch, so that the language found here can be put back at the end.
    const QString before = KTLocalization::currentLanguage();
    KTLocalization::setLanguage(QStringLiteral("en_US"));
    EXPECT_EQ(KOShadowStatus::showCookingBtnTitleWithMenu(8, 3), QStringLiteral("Cooking"));
    // A key the table lacks shows as itself.
    EXPECT_EQ(KOShadowStatus::showCookingBtnTitleWithMenu(8, 5), QStringLiteral("烹饪完成"));
    // Language and overrides are shared by the whole process; left in place, they would change the
    // titles later tests compare. The checks above are EXPECTs, so a failed one still reaches this
    // cleanup.
    KTLocalization::setLanguage(before);
    KTLocalization::clearOverrides();
}

} // namespace
