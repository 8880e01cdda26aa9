/*
 * Exercises the shadow store from both sides: JSON events and documents go in through its update
 * methods, and the tests read the result from its getters and observers. Observers deliver the
 * current value on subscription and then one value per write, so the lists and counts here include
 * that first value unless skip(1) drops it. Each test builds a store of its own, so no values
 * carry over from one test to the next.
 */
#include "ShadowTestSupport.h"

#include "shadow/KRVShadowData.h"

#include <gtest/gtest.h>

namespace {

// Records every value the key-path observers receive, the current one at subscription included.
struct Spy {
    explicit Spy(KRVShadowData& store)
        : online(), bound(),
          appUser(), bag{store.observeDeviceOnline().subscribe([this](bool v) { online.append(v); }),
                         store.observeUserUnbind().subscribe([this](bool v) { bound.append(v); }),
                         store.observeAppUserOnline().subscribe([this](bool v) { appUser.append(v); }),
                         store.deviceState().subscribe([this](const KRVDeviceState&) { ++states; })} {}
    // The subscriptions capture this, so they are disposed before the lists they append to are
    // destroyed; a store that outlives the spy can then be written again.
    ~Spy() {
        for (auto& d : bag)
            d.dispose();
    }
    // These lists and states must stay declared above bag. Members are initialised in declaration
    // order, and the subscriptions made for bag deliver a value at once, which needs the lists
    // built and states already set to 0.
    QList<bool> online;
    QList<bool> bound;
    QList<bool> appUser;
    int states = 0;
    std::vector<KTDisposable> bag;
};

// The body is pasted in as text, not built as a QJsonObject, so a test can pass a body of any
// kind, and 1, "0" or 5 keep the JSON type they were written with.
QJsonObject onlineEvent(const char* body) {
    return jsonObject((QByteArray(R"({"eventType": "onlineType", "body": )") + body + "}").constData());
}
QJsonObject bindEvent(const char* body) {
    return jsonObject((QByteArray(R"({"eventType": "bindType", "body": )") + body + "}").constData());
}

TEST(ShadowStore, NewStoreHoldsItsInitialValues) {
    KRVShadowData store;
    EXPECT_EQ(store.version(), 0);
    EXPECT_TRUE(store.clientToken().isEmpty());
    const KRVDeviceState& state = store.deviceState().value();
    EXPECT_TRUE(state.deviceOnline);
    EXPECT_TRUE(state.appUserOnline);
    EXPECT_TRUE(state.userUnbind);
    EXPECT_FALSE(state.userBind.has_value());
    EXPECT_FALSE(store.state().value().desired().has_value());
    ASSERT_TRUE(store.state().value().reported());
    EXPECT_EQ(store.state().value().reported()->device().loadedFood(), OvenLoadedFoodEmpty);
    EXPECT_EQ(&KRVShadowData::shared(), &KRVShadowData::shared());
}

TEST(ShadowStore, EveryEventWriteNotifiesEqualValuesToo) {
    KRVShadowData store;
    Spy spy(store);
    store.updateDeviceDataWithDict(onlineEvent(R"({"online": false})"));
    store.updateDeviceDataWithDict(onlineEvent(R"({"online": false})"));
    EXPECT_EQ(spy.online, (QList<bool>{true, false, false}));
    // A write of one field is not a write of another.
    EXPECT_EQ(spy.bound, QList<bool>{true});
    // One value at subscription plus two writes: the whole device state is told again even though
    // the second write changed nothing.
    EXPECT_EQ(spy.states, 3);

    // These four bodies add a single true between them. The integer 1 is taken as a boolean, while
    // 2, the string "0" and a missing key write nothing, not even a repeat of the old value.
    store.updateDeviceDataWithDict(onlineEvent(R"({"online": 1})"));
    store.updateDeviceDataWithDict(onlineEvent(R"({"online": 2})"));
    store.updateDeviceDataWithDict(onlineEvent(R"({"online": "0"})"));
    store.updateDeviceDataWithDict(onlineEvent(R"({})"));
    EXPECT_EQ(spy.online, (QList<bool>{true, false, false, true}));

    store.updateDeviceDataWithDict(bindEvent(R"({"bind": false})"));
    EXPECT_EQ(spy.bound, (QList<bool>{true, false}));
    // With bind true the uid matters: an empty or a different string uid writes nothing, and
    // neither does a bind given as text. The numeric uid 5 further down does not hold the write
    // back, so true arrives there.
    store.updateDeviceDataWithDict(bindEvent(R"({"bind": true, "uid": ""})"));
    store.updateDeviceDataWithDict(bindEvent(R"({"bind": true, "uid": "other"})"));
    store.updateDeviceDataWithDict(bindEvent(R"({"bind": "true"})"));
    EXPECT_EQ(spy.bound, (QList<bool>{true, false}));
    store.updateDeviceDataWithDict(bindEvent(R"({"bind": true, "uid": 5})"));
    EXPECT_EQ(spy.bound, (QList<bool>{true, false, true}));
    EXPECT_EQ(spy.appUser, QList<bool>{true});
}

TEST(ShadowStore, EventsThatCarryNothingChangeNothing) {
    KRVShadowData store;
    Spy spy(store);
    // Each entry fails at its own step: an unknown, missing or non-string type, then a body that
    // is missing, null, text, an array or a number. The first one carries both fields, so only its
    // type can keep them out.
    const char* const events[] = {
        R"({"eventType": "loginType", "body": {"online": false, "bind": false}})",
        R"({"body": {"online": false}})",
        R"({"eventType": 1, "body": {"online": false}})",
        R"({"eventType": "onlineType"})",
        R"({"eventType": "onlineType", "body": null})",
        R"({"eventType": "onlineType", "body": "x"})",
        R"({"eventType": "bindType", "body": [false]})",
        R"({"eventType": "bindType", "body": 0})",
    };
    for (const char* e : events)
        store.updateDeviceDataWithDict(jsonObject(e));
    store.updateDeviceDataWithDict(QJsonObject());
    // The one state is the value given at subscription; even an empty write would have made it
    // two.
    EXPECT_EQ(spy.states, 1);
    EXPECT_EQ(store.deviceState().value(), KRVDeviceState());
}

TEST(ShadowStore, ResetNotifiesInitialValuesAndKeepsDocumentFields) {
    KRVShadowData store;
    store.updateShadowDataWithDict(jsonObject(
        R"({"version": 7, "clientToken": 5, "code": 3, "message": "m", "timeStamp": 1767225600123, "metadata": {"a": 1}})"));
    EXPECT_EQ(store.version(), 7);
    // The token arrived as the number 5 and is not converted, so it stays empty, whereas the
    // numeric time stamp is turned into its decimal text.
    EXPECT_TRUE(store.clientToken().isEmpty());
    EXPECT_EQ(store.code(), 3);
    EXPECT_EQ(store.timeStamp(), QStringLiteral("1767225600123"));
    // This document holds only the token; the version 7 and code 3 checked after the reset show
    // that keys it lacks keep their earlier values.
    store.updateShadowDataWithDict(jsonObject(R"({"clientToken": "t"})"));

    store.updateDeviceDataWithDict(bindEvent(R"({"bind": false})"));
    store.updateDeviceDataWithDict(onlineEvent(R"({"online": false})"));
    // Subscribing after both writes makes false the first entry of each list, so the true that
    // follows can only come from the reset.
    Spy spy(store);
    int stateWrites = 0;
    KTDisposable d = store.state().signal().skip(1).subscribe([&](const KRVShadowState&) { ++stateWrites; });

    store.cleanData();
    EXPECT_EQ(spy.online, (QList<bool>{false, true}));
    EXPECT_EQ(spy.bound, (QList<bool>{false, true}));
    EXPECT_EQ(stateWrites, 1);
    EXPECT_EQ(store.deviceState().value(), KRVDeviceState());
    // A reset leaves no report at all, unlike a new store, which starts with an empty one.
    EXPECT_FALSE(store.state().value().reported());
    EXPECT_EQ(store.version(), 7);
    EXPECT_EQ(store.clientToken(), QStringLiteral("t"));
    EXPECT_EQ(store.code(), 3);
    EXPECT_EQ(store.message(), QStringLiteral("m"));
    EXPECT_EQ(store.timeStamp(), QStringLiteral("1767225600123"));
    d.dispose();
}

TEST(ShadowStore, DocumentStateIsReplacedEvenWhenEqual) {
    KRVShadowData store;
    int stateWrites = 0;
    KTDisposable d = store.state().signal().skip(1).subscribe([&](const KRVShadowState&) { ++stateWrites; });
    const QJsonObject doc = jsonObject(R"({"state": {"desired": {"action": 1}, "reported": {"action": 4}}})");
    store.updateShadowDataWithDict(doc);
    const auto first = store.state().value().reported();
    store.updateShadowDataWithDict(doc);
    EXPECT_EQ(stateWrites, 2);
    // This compares the two pointers, not the contents: the same document must still produce a new
    // report object.
    EXPECT_NE(store.state().value().reported(), first);
    EXPECT_EQ(store.state().value().reported()->action(), ActionTypeStart);
    EXPECT_EQ(store.state().value().desired(), jsonObject(R"({"action": 1})"));

    // A state of the wrong shape still replaces the slot, with nothing desired and an empty report.
    store.updateShadowDataWithDict(jsonObject(R"({"state": {"desired": 3, "reported": "x"}})"));
    EXPECT_EQ(stateWrites, 3);
    EXPECT_FALSE(store.state().value().desired().has_value());
    EXPECT_EQ(*store.state().value().reported(), KRVShadow().upDateShadowWithDict(QJsonObject()));
    d.dispose();
}

// An observer that writes another field while being told must not make the field observers
// misattribute the outer write.
TEST(ShadowStore, NestedWritesAreAttributedToTheirOwnField) {
    KRVShadowData store;
    QList<bool> online;
    QList<bool> bound;
    bool reacted = false;
    KTDisposable a = store.observeUserUnbind().skip(1).subscribe([&](bool v) {
        bound.append(v);
        if (!reacted) {
            reacted = true;
            store.setDeviceOnline(false);
        }
    });
    KTDisposable b = store.observeDeviceOnline().skip(1).subscribe([&](bool v) { online.append(v); });
    // The outer write tells the first observer, which writes the other field before returning. One
    // entry in each list shows that neither field was told again when the outer notification went
    // on; reacted limits the nested write to one, so an extra entry could not come from the test
    // itself.
    store.setUserUnbind(false);
    EXPECT_EQ(online, QList<bool>{false});
    EXPECT_EQ(bound, QList<bool>{false});
    a.dispose();
    b.dispose();
}

} // namespace
