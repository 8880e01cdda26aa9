// The oven-state view model: the waiting-card decision list, the values it copies and clears,
// and the order in which observers hear them.
#include "shadow/KOControlViewModel.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QStringList>

namespace {

// Builds a shadow with the action beside the device and control objects at the top level. Omitted
// arguments leave an empty object or an action of 0, so cvmShadow(1) reports a device status and
// no oven fields. A row of the decision list can then name just the fields its rule needs.
QJsonObject cvmShadow(qint64 deviceStatus, QJsonObject device = {}, QJsonObject control = {},
                      qint64 action = 0) {
    return QJsonObject{
        {"device_status", deviceStatus}, {"device", device}, {"control", control}, {"action", action}};
}

// A full report of a cooking oven: every value the view model copies is set and none is 0.
QJsonObject cvmFullShadow() {
    return cvmShadow(1,
                     {{"remoteControl", 0},
                      {"tempUnit", 1},
                      {"error", 0},
                      {"ovenStatus", 1},
                      {"cookingStatus", 3},
                      {"probeInsert", 1},
                      {"loadedFood", 1},
                      {"pullLiveUrl", "rtmp://oven/live"},
                      {"door", 1}},
                     {{"recipeMenu", 8}, {"probeEnable", 1}, {"pullLiveUser", "U7"}, {"hotWindEnable", 1}});
}

// Every value the view model publishes, in the order it publishes them.
QStringList cvmRecordEverything(KOControlViewModel& vm, KTDisposeBag& bag, QStringList* log) {
    // A signal hands its current value to a new observer, so skip(1) drops that one and the log
    // starts with the next publication. The inner lambda copies the log pointer and the name
    // pointer because it outlives this function; the names are string literals, and the caller's
    // list must live as long as the subscriptions in the bag.
    const auto watch = [&](const char* name, const auto& value) {
        bag += value.signal().skip(1).subscribe(
            [log, name](const auto&) { log->append(QString::fromLatin1(name)); });
    };
    // Each observer listens to a different value, so the log order comes from the view model's
    // publications and not from the order of these calls.
    watch("device_status_value", vm.device_status_value);
    watch("showWaitingType", vm.showWaitingType);
    watch("remoteControlValue", vm.remoteControlValue);
    watch("tempUnitValue", vm.tempUnitValue);
    watch("pullLiveUserValue", vm.pullLiveUserValue);
    watch("errorValue", vm.errorValue);
    watch("ovenStatusValue", vm.ovenStatusValue);
    watch("recipeCookingStatusValue", vm.recipeCookingStatusValue);
    watch("recipeMenuValue", vm.recipeMenuValue);
    watch("probeInsertValue", vm.probeInsertValue);
    watch("probeEnableValue", vm.probeEnableValue);
    watch("loadedFoodValue", vm.loadedFoodValue);
    watch("pullLiveUrlValue", vm.pullLiveUrlValue);
    watch("doorValue", vm.doorValue);
    watch("hotWindEnableValue", vm.hotWindEnableValue);
    // This is a copy taken before any later publication. The tests read the list they passed in,
    // since the copy does not grow with it.
    return *log;
}

// The waiting cards one shadow publishes, in order.
QList<qint64> cvmCardsFor(const QJsonObject& shadow) {
    // A fresh view model for each shadow keeps a card from an earlier case out of the result.
    KOControlViewModel vm;
    QList<qint64> cards;
    // The card is nil at the start and would be delivered on subscribing; ignoreNil drops it,
    // which leaves just the cards this shadow publishes.
    KTDisposable d = vm.showWaitingType.signal().ignoreNil().subscribe([&](qint64 v) { cards << v; });
    vm.updateSmartOvenShadow(shadow);
    // The observer writes to a local list by reference, so it is detached before the list is
    // returned.
    d.dispose();
    return cards;
}

// Checks that nil stands for "not reported" and stays distinct from a reported 0. The last step
// hands over a default-constructed snapshot, which must not be decided as an offline oven,
// although an empty JSON object is.
TEST(ControlViewModel, EverythingIsNilUntilTheFirstShadow) {
    KOControlViewModel vm;
    EXPECT_EQ(vm.ovenShadow.value(), nullptr);
    EXPECT_EQ(vm.showWaitingType.value(), std::nullopt);
    EXPECT_EQ(vm.device_status_value.value(), std::nullopt);
    EXPECT_EQ(vm.errorValue.value(), std::nullopt);
    EXPECT_EQ(vm.pullLiveUrlValue.value(), std::nullopt);
    // A null snapshot means nothing was reported yet: still nothing.
    vm.updateSmartOvenShadow(KRVShadowSnapshot());
    EXPECT_EQ(vm.showWaitingType.value(), std::nullopt);
}

// Runs each shadow through a new view model and compares the whole sequence of cards. Rows that
// satisfy two rules fix their order: device status 0 with error 197 gives the offline card, and
// error 197 with remoteControl 1 gives the fault card.
TEST(ControlViewModel, DecisionListFirstRuleWins) {
    struct Case {
        const char* name;
        QJsonObject shadow;
        // The full sequence matters, not just the last card: an ended programme publishes Hidden
        // and then Ready, while a running one publishes Hidden alone.
        QList<qint64> cards;
    };
    // Neighbouring rows often differ in one field, which shows what decides the card. With
    // ovenStatus 1, cookingStatus 3 and recipeMenu 8 the card is Hidden; the same fields with
    // action 6 or with ovenStatus 0 give Ready.
    const Case cases[] = {
        {"offline with a fault", cvmShadow(0, {{"error", 197}}), {ShowWaitingTypeOffline}},
        {"unavailable", cvmShadow(2, {{"ovenStatus", 0}}), {ShowWaitingTypeOffline}},
        {"no shadow fields at all", QJsonObject(), {ShowWaitingTypeOffline}},
        {"fault before remote control",
         cvmShadow(1, {{"error", 197}, {"remoteControl", 1}}),
         {ShowWaitingTypeFault}},
        {"unknown fault code reads as none", cvmShadow(1, {{"error", 202}}), {ShowWaitingTypeReady}},
        {"remote control disabled", cvmShadow(1, {{"remoteControl", 1}}), {ShowWaitingTypeRemoteDisabled}},
        {"preheat-only remote limit goes on", cvmShadow(1, {{"remoteControl", 2}}), {ShowWaitingTypeReady}},
        {"upgrading before cleaning",
         cvmShadow(1, {{"ovenStatus", 2}}, {{"recipeMenu", 12}}),
         {ShowWaitingTypeUpgrading}},
        {"cleaning",
         cvmShadow(1, {{"ovenStatus", 1}, {"cookingStatus", 3}}, {{"recipeMenu", 12}}),
         {ShowWaitingTypeCleaning}},
        {"first boot", cvmShadow(1, {{"ovenStatus", 4}}), {ShowWaitingTypeFirstBootSetup}},
        {"unavailable 3", cvmShadow(1, {{"ovenStatus", 3}}), {ShowWaitingTypeUnavailable}},
        {"unavailable 5", cvmShadow(1, {{"ovenStatus", 5}}), {ShowWaitingTypeUnavailable}},
        {"stop action",
         cvmShadow(1, {{"ovenStatus", 1}, {"cookingStatus", 3}}, {{"recipeMenu", 8}}, 6),
         {ShowWaitingTypeReady}},
        {"idle although cooking is reported",
         cvmShadow(1, {{"ovenStatus", 0}, {"cookingStatus", 3}}, {{"recipeMenu", 8}}),
         {ShowWaitingTypeReady}},
        {"working and cooking",
         cvmShadow(1, {{"ovenStatus", 1}, {"cookingStatus", 3}}, {{"recipeMenu", 8}}),
         {ShowWaitingTypeHidden}},
        {"working, programme quit",
         cvmShadow(1, {{"ovenStatus", 1}, {"cookingStatus", 6}}, {{"recipeMenu", 8}}),
         {ShowWaitingTypeHidden, ShowWaitingTypeReady}},
        {"working, inactive",
         cvmShadow(1, {{"ovenStatus", 1}, {"cookingStatus", 11}}, {{"recipeMenu", 8}}),
         {ShowWaitingTypeHidden, ShowWaitingTypeReady}},
        {"working, timed out keeps the pages",
         cvmShadow(1, {{"ovenStatus", 1}, {"cookingStatus", 12}}, {{"recipeMenu", 8}}),
         {ShowWaitingTypeHidden}},
        {"working, complete with no mode",
         cvmShadow(1, {{"ovenStatus", 1}, {"cookingStatus", 5}}, {{"recipeMenu", 0}}),
         {ShowWaitingTypeHidden, ShowWaitingTypeReady}},
        {"oven overheated", cvmShadow(1, {{"ovenStatus", 7}}), {ShowWaitingTypeHidden}},
        {"probe overheated", cvmShadow(1, {{"ovenStatus", 6}}), {ShowWaitingTypeHidden}},
        // The overheat ended the programme and the oven reports its stop: the cooking card that
        // says what overheated stays in front.
        {"oven overheated, programme stopped",
         cvmShadow(1, {{"ovenStatus", 7}, {"cookingStatus", 6}}, {{"recipeMenu", 0}}, ActionTypeStop),
         {ShowWaitingTypeHidden}},
        {"probe overheated, programme stopped",
         cvmShadow(1, {{"ovenStatus", 6}, {"cookingStatus", 6}}, {{"recipeMenu", 0}}, ActionTypeStop),
         {ShowWaitingTypeHidden}},
        {"status beyond the set reads idle", cvmShadow(1, {{"ovenStatus", 9}}), {ShowWaitingTypeReady}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cvmCardsFor(c.shadow), c.cards) << c.name;
}

// Fixes the publication order as well as the values. The card goes out second, so an observer that
// reacts to it and reads the menu or the cooking status still finds what the previous shadow left
// there.
TEST(ControlViewModel, CopiesTheShadowInTheDocumentedOrder) {
    KOControlViewModel vm;
    KTDisposeBag bag;
    QStringList log;
    cvmRecordEverything(vm, bag, &log);
    vm.updateSmartOvenShadow(cvmFullShadow());
    EXPECT_EQ(log,
              (QStringList{"device_status_value", "showWaitingType", "remoteControlValue", "tempUnitValue",
                           "pullLiveUserValue", "errorValue", "ovenStatusValue", "recipeCookingStatusValue",
                           "recipeMenuValue", "probeInsertValue", "probeEnableValue", "loadedFoodValue",
                           "pullLiveUrlValue", "doorValue", "hotWindEnableValue"}));
    EXPECT_EQ(vm.device_status_value.value(), 1);
    EXPECT_EQ(vm.showWaitingType.value(), ShowWaitingTypeHidden);
    EXPECT_EQ(vm.remoteControlValue.value(), 0);
    EXPECT_EQ(vm.tempUnitValue.value(), 1);
    EXPECT_EQ(vm.pullLiveUserValue.value(), QStringLiteral("U7"));
    EXPECT_EQ(vm.errorValue.value(), 0);
    EXPECT_EQ(vm.ovenStatusValue.value(), 1);
    EXPECT_EQ(vm.recipeCookingStatusValue.value(), 3);
    EXPECT_EQ(vm.recipeMenuValue.value(), 8);
    EXPECT_EQ(vm.probeInsertValue.value(), 1);
    EXPECT_EQ(vm.probeEnableValue.value(), 1);
    EXPECT_EQ(vm.loadedFoodValue.value(), 1);
    EXPECT_EQ(vm.pullLiveUrlValue.value(), QStringLiteral("rtmp://oven/live"));
    EXPECT_EQ(vm.doorValue.value(), 1);
    EXPECT_EQ(vm.hotWindEnableValue.value(), 1);
    // A fatal assertion, because the next line dereferences the pointer.
    ASSERT_NE(vm.ovenShadow.value(), nullptr);
    EXPECT_EQ(vm.ovenShadow.value()->control().recipeMenu(), CookingModeBake);

    // An ended programme: the card is published twice, Hidden first, in its usual place.
    log.clear();
    QList<qint64> cards;
    // The Hidden card of the first shadow is still the current value, so skip(1) keeps it out of
    // the list. Both cards collected below come from the second shadow.
    bag += vm.showWaitingType.signal().skip(1).ignoreNil().subscribe([&](qint64 v) { cards << v; });
    QJsonObject ended = cvmFullShadow();
    // QJsonObject hands out a copy of the nested object, so the changed device has to be inserted
    // again to take effect.
    QJsonObject device = ended.value("device").toObject();
    device.insert("cookingStatus", 6);
    ended.insert("device", device);
    vm.updateSmartOvenShadow(ended);
    EXPECT_EQ(cards, (QList<qint64>{ShowWaitingTypeHidden, ShowWaitingTypeReady}));
    // Only the head of the log is compared: the two cards must be adjacent, with no other value
    // published between them.
    EXPECT_EQ(log.mid(0, 4), (QStringList{"device_status_value", "showWaitingType", "showWaitingType",
                                          "remoteControlValue"}));
    EXPECT_EQ(vm.showWaitingType.value(), ShowWaitingTypeReady);
}

TEST(ControlViewModel, AnAbsentTextIsNilNotEmpty) {
    KOControlViewModel vm;
    vm.updateSmartOvenShadow(cvmShadow(1, {{"ovenStatus", 0}}));
    EXPECT_EQ(vm.pullLiveUrlValue.value(), std::nullopt);
    EXPECT_EQ(vm.pullLiveUserValue.value(), std::nullopt);
    // Numbers the shadow lacks read as 0, which is a value (not nil).
    EXPECT_EQ(vm.errorValue.value(), 0);
    EXPECT_EQ(vm.tempUnitValue.value(), 0);
}

// Fills the view model first so that clearing is visible, then reports device status 2. The values
// that are kept are not published again either, which is why door, probe-enable and live-user are
// missing from the expected log.
TEST(ControlViewModel, UnavailableOvenClearsEightValuesAndKeepsTheRest) {
    KOControlViewModel vm;
    vm.updateSmartOvenShadow(cvmFullShadow());

    // Subscribing after the full shadow lets skip(1) swallow its values, so the log covers the
    // second shadow alone.
    KTDisposeBag bag;
    QStringList log;
    cvmRecordEverything(vm, bag, &log);
    int nonNilErrors = 0;
    bag += vm.errorValue.signal().skip(1).ignoreNil().subscribe([&](qint64) { ++nonNilErrors; });

    // Error and door are both sent as 0 to show that neither is copied: the error ends as nil and
    // the door stays 1.
    vm.updateSmartOvenShadow(cvmShadow(2, {{"error", 0}, {"door", 0}}));
    // The clearing has its own order, different from copying: the oven status and the menu become
    // nil before the error does.
    EXPECT_EQ(log,
              (QStringList{"device_status_value", "showWaitingType", "remoteControlValue", "ovenStatusValue",
                           "recipeMenuValue", "errorValue", "recipeCookingStatusValue", "probeInsertValue",
                           "tempUnitValue", "loadedFoodValue", "pullLiveUrlValue", "hotWindEnableValue"}));
    EXPECT_EQ(vm.showWaitingType.value(), ShowWaitingTypeOffline);
    EXPECT_EQ(vm.device_status_value.value(), 2);
    // The list needs one pointer type, so the live address, which is a text, is checked on its own
    // below.
    for (const auto* cleared :
         {&vm.ovenStatusValue, &vm.recipeMenuValue, &vm.errorValue, &vm.recipeCookingStatusValue,
          &vm.probeInsertValue, &vm.tempUnitValue, &vm.loadedFoodValue, &vm.hotWindEnableValue})
        EXPECT_EQ(cleared->value(), std::nullopt);
    EXPECT_EQ(vm.pullLiveUrlValue.value(), std::nullopt);
    // Kept from the earlier shadow, although this one says otherwise.
    EXPECT_EQ(vm.doorValue.value(), 1);
    EXPECT_EQ(vm.probeEnableValue.value(), 1);
    EXPECT_EQ(vm.pullLiveUserValue.value(), QStringLiteral("U7"));
    // Observers that skip nil hear nothing of the clearing.
    EXPECT_EQ(nonNilErrors, 0);
}

// Device statuses 0 and 2 show the same offline card but treat the values differently: 0 copies
// them, 2 clears them.
TEST(ControlViewModel, OfflineOvenStillCopiesItsValues) {
    KOControlViewModel vm;
    vm.updateSmartOvenShadow(cvmShadow(0, {{"error", 197}, {"ovenStatus", 1}}, {{"recipeMenu", 8}}));
    EXPECT_EQ(vm.showWaitingType.value(), ShowWaitingTypeOffline);
    EXPECT_EQ(vm.errorValue.value(), 197);
    EXPECT_EQ(vm.ovenStatusValue.value(), 1);
    EXPECT_EQ(vm.recipeMenuValue.value(), 8);
}

// The card is decided from the shadow itself, not from the published values, so the fault card can
// stand while the error value is nil. A remoteControl of 1 clears the values although the device
// status is 1.
TEST(ControlViewModel, RemoteControlOffShowsTheFaultButClearsTheValues) {
    KOControlViewModel vm;
    vm.updateSmartOvenShadow(cvmFullShadow());
    vm.updateSmartOvenShadow(cvmShadow(1, {{"error", 197}, {"remoteControl", 1}}));
    EXPECT_EQ(vm.showWaitingType.value(), ShowWaitingTypeFault);
    EXPECT_EQ(vm.remoteControlValue.value(), 1);
    EXPECT_EQ(vm.errorValue.value(), std::nullopt);
    EXPECT_EQ(vm.recipeMenuValue.value(), std::nullopt);
    // The second shadow has no door field; copying it would have published 0, so 1 proves the
    // value was left alone.
    EXPECT_EQ(vm.doorValue.value(), 1);
}

// Clearing directly, without a new shadow, empties the cooking values but decides no card, so
// Hidden from the full shadow remains.
TEST(ControlViewModel, ClearingByTheOvenTabKeepsTheCardAndConnectionValues) {
    KOControlViewModel vm;
    vm.updateSmartOvenShadow(cvmFullShadow());
    vm.clearControlViewModelData();
    EXPECT_EQ(vm.showWaitingType.value(), ShowWaitingTypeHidden);
    EXPECT_EQ(vm.device_status_value.value(), 1);
    EXPECT_EQ(vm.remoteControlValue.value(), 0);
    EXPECT_EQ(vm.recipeCookingStatusValue.value(), std::nullopt);
    EXPECT_EQ(vm.pullLiveUrlValue.value(), std::nullopt);
    EXPECT_EQ(vm.probeEnableValue.value(), 1);
}

// The view model does not filter repeats. An observer that wants changes only has to add
// distinct() itself: two equal shadows give two Hidden cards but one distinct card.
TEST(ControlViewModel, TheSameShadowTwiceIsHandledTwice) {
    KOControlViewModel vm;
    int cards = 0, distinctCards = 0, menus = 0, shadows = 0;
    KTDisposeBag bag;
    bag += vm.showWaitingType.signal().ignoreNil().subscribe([&](qint64) { ++cards; });
    bag += vm.showWaitingType.signal().ignoreNil().distinct().subscribe([&](qint64) { ++distinctCards; });
    bag += vm.recipeMenuValue.signal().ignoreNil().subscribe([&](qint64) { ++menus; });
    // The initial null shadow is dropped by skip(1), so the counter equals the number of
    // hand-overs.
    bag += vm.ovenShadow.signal().skip(1).subscribe([&](const auto&) { ++shadows; });
    const QJsonObject shadow = cvmShadow(1, {{"ovenStatus", 1}, {"cookingStatus", 3}}, {{"recipeMenu", 8}});
    vm.updateSmartOvenShadow(shadow);
    vm.updateSmartOvenShadow(shadow);
    EXPECT_EQ(cards, 2);
    EXPECT_EQ(distinctCards, 1);
    EXPECT_EQ(menus, 2);
    EXPECT_EQ(shadows, 2);

    // The gateway's snapshot is handled the same way, once per hand-over.
    const KRVShadowSnapshot snapshot(shadow);
    vm.updateSmartOvenShadow(snapshot);
    vm.updateSmartOvenShadow(snapshot);
    // The counters run on from the JSON hand-overs: two from before plus two snapshots make four.
    EXPECT_EQ(cards, 4);
    EXPECT_EQ(shadows, 4);
}

// One shadow changes two values one after the other, so a combined observer briefly sees a pair
// that no shadow contained. Code that combines menu and status has to cope with it.
TEST(ControlViewModel, CombinedMenuAndStatusSeeTheNewStatusWithTheOldMenuFirst) {
    KOControlViewModel vm;
    vm.updateSmartOvenShadow(cvmShadow(1, {{"ovenStatus", 1}, {"cookingStatus", 3}}, {{"recipeMenu", 8}}));
    QList<std::pair<qint64, qint64>> pairs;
    // Both values are already set, so subscribing delivers the pair 8 and 3 at once; skip(1) drops
    // it.
    KTDisposable d = KTCombineLatest(vm.recipeMenuValue.signal().ignoreNil(),
                                     vm.recipeCookingStatusValue.signal().ignoreNil())
                         .skip(1)
                         .subscribe([&](const std::tuple<qint64, qint64>& t) {
                             pairs.append({std::get<0>(t), std::get<1>(t)});
                         });
    vm.updateSmartOvenShadow(cvmShadow(1, {{"ovenStatus", 1}, {"cookingStatus", 6}}, {{"recipeMenu", 0}}));
    d.dispose();
    // The status is published before the menu. Status 6 first joins the old menu 8, giving 8 and
    // 6; then menu 0 arrives and gives 0 and 6.
    EXPECT_EQ(pairs, (QList<std::pair<qint64, qint64>>{{8, 6}, {0, 6}}));
}

} // namespace
