/*
 * Feeds hand-built message maps to the static parser functions of KRVParsingRev and checks both of
 * their outputs: the JSON object they return and the changes they make in the KRVShadowData passed
 * in. The topic picks the path: a report comes back as a flattened object, while online and bind
 * events change the store and return nothing. Observers attached to the store count those changes.
 * The later tests carry a parsed report on into KRVShadowSnapshot and the store's own state, to
 * show that values survive the whole way.
 */
#include "ShadowTestSupport.h"

#include "devicelink/KRVParsingRev.h"
#include "shadow/KRVShadowData.h"
#include "shadow/KRVShadowSnapshot.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace {

// The third segment holds the user id and the fourth the oven id. The reported topic below has no
// user segment, so both topics split into six segments and the count alone cannot tell them apart.
const char* const kEventTopic = "$krv/iot/U1/D1/biz/event";
const char* const kReportedTopic = "$krv/iot/D1/shadow/sub/reported";

// Builds a delivered message with the same payload twice, as UTF-8 bytes under "payload" and as
// text under "string". The parser needs the text entry, so a case that changes what is parsed has
// to change "string".
QVariantMap message(const QString& topic, const QString& payload) {
    return {{QStringLiteral("id"), 7},           {QStringLiteral("qos"), 2},
            {QStringLiteral("topic"), topic},    {QStringLiteral("payload"), payload.toUtf8()},
            {QStringLiteral("retained"), false}, {QStringLiteral("dup"), false},
            {QStringLiteral("string"), payload}};
}

// Counts what the store tells its observers while a case runs.
struct StoreSpy {
    // The store and both lists are declared before the subscriptions because members are
    // initialised in order: the callbacks append to lists that must already exist.
    KRVShadowData store;
    QList<bool> online;
    QList<bool> bound;
    // skip(1) drops the first value delivered, so a list holds just what arrives after it. The
    // callback captures this, so a StoreSpy must stay where it was built and not be copied or
    // moved.
    KTDisposable a = store.observeDeviceOnline().skip(1).subscribe([this](bool v) { online.append(v); });
    KTDisposable b = store.observeUserUnbind().skip(1).subscribe([this](bool v) { bound.append(v); });
    // Ends both subscriptions while the lists the callbacks write to are still alive.
    ~StoreSpy() {
        a.dispose();
        b.dispose();
    }
};

struct ParseCase {
    const char* name;
    const char* topic;
    // A null pointer stands for the deeply nested payload built in the test, which would be
    // unwieldy as a literal.
    const char* payload;
    const char* expected; // the result as JSON; "{}" for an empty result
    // Values seen on the online and unbind observers together. The count does not say which of the
    // two fired; EventsReachTheStoreTheyAreGiven checks that.
    int storeWrites;
};

// Runs each payload against a topic, since neither decides the outcome alone: the same online
// event gives one store write on the event topic and none on the reported topic.
TEST(ShadowParser, TopicTimesPayload) {
    const char* const report = R"({"state": {"reported": {"action": 4, "control": {"recipeMenu": 8},
        "device": {"ovenTemperature": 180}, "tempList": {"ovenTempList": []}, "bizErrorCode": 1,
        "device_status": 2}}, "version": 1767225600123, "clientToken": "x", "timestamp": 1})";
    // The version moves from the top level to sit beside action. bizErrorCode, device_status,
    // clientToken and timestamp are in the report but not in the result, so the parser copies
    // chosen keys and not the whole object.
    const char* const reportResult = R"({"action": 4, "control": {"recipeMenu": 8},
        "device": {"ovenTemperature": 180}, "tempList": {"ovenTempList": []}, "version": 1767225600123})";
    const char* const online = R"({"eventType": "onlineType", "body": {"online": false}})";
    // A login event is the one event here whose message is handed back, with its unrelated "extra"
    // array intact, and it writes nothing to the store.
    const char* const login = R"({"eventType": "loginType", "body": {"mobile_id": "phone-1"}, "extra": [1]})";

    // The report rows fix a different fallback for each key. An action that is not a number gives
    // 0, and a control that is not an object gives {}. A missing device or version gives null, but
    // one of another kind passes through, as "abc" and "v" do. A tempList that is not an object is
    // left out altogether.
    const ParseCase cases[] = {
        {"report on reported topic", kReportedTopic, report, reportResult, 0},
        {"report on event topic", kEventTopic, report, "{}", 0},
        {"online on event topic", kEventTopic, online, "{}", 1},
        {"online on reported topic", kReportedTopic, online, "{}", 0},
        {"bind on event topic", kEventTopic, R"({"eventType": "bindType", "body": {"bind": false}})", "{}",
         1},
        {"login returned whole", kEventTopic, login, login, 0},
        {"event type letter case", kEventTopic, R"({"eventType": "OnlineType", "body": {"online": false}})",
         "{}", 0},
        {"unknown event", kEventTopic, R"({"eventType": "otaType", "body": {}})", "{}", 0},
        {"event without type", kEventTopic, R"({"body": {"online": false}})", "{}", 0},
        {"event type not text", kEventTopic, R"({"eventType": 1, "body": {"online": false}})", "{}", 0},
        {"online body missing", kEventTopic, R"({"eventType": "onlineType"})", "{}", 0},
        {"online body not object", kEventTopic, R"({"eventType": "onlineType", "body": "online"})", "{}", 0},
        {"bind body array", kEventTopic, R"({"eventType": "bindType", "body": [false]})", "{}", 0},
        {"report without action or version", kReportedTopic, R"({"state": {"reported": {"control": [1]}}})",
         R"({"action": 0, "control": {}, "device": null, "version": null})", 0},
        {"action as text", kReportedTopic, R"({"state": {"reported": {"action": "4"}}, "version": "v"})",
         R"({"action": 0, "control": {}, "device": null, "version": "v"})", 0},
        {"action true is not a number", kReportedTopic,
         R"({"state": {"reported": {"action": true}}, "version": 1})",
         R"({"action": 0, "control": {}, "device": null, "version": 1})", 0},
        {"action 2^40", kReportedTopic, R"({"state": {"reported": {"action": 1099511627776}}, "version": 1})",
         R"({"action": 1099511627776, "control": {}, "device": null, "version": 1})", 0},
        {"action 4.0 and device of another kind", kReportedTopic,
         R"({"state": {"reported": {"action": 4.0, "device": "abc", "tempList": [1]}}, "version": 2})",
         R"({"action": 4, "control": {}, "device": "abc", "version": 2})", 0},
        {"state without reported", kReportedTopic, R"({"state": {"desired": {}}})", "{}", 0},
        {"reported not object", kReportedTopic, R"({"state": {"reported": [1]}})", "{}", 0},
        {"state not object", kReportedTopic, R"({"state": 1})", "{}", 0},
        {"invalid json, reported", kReportedTopic, R"({"state": {"reported": )", "{}", 0},
        {"invalid json, event", kEventTopic, R"({"eventType": "onlineType", )", "{}", 0},
        {"top level array", kReportedTopic, R"([{"state": {"reported": {}}}])", "{}", 0},
        {"top level array, event", kEventTopic, R"([{"eventType": "onlineType", "body": {"online": false}}])",
         "{}", 0},
        {"top level number", kReportedTopic, "42", "{}", 0},
        {"top level text", kEventTopic, R"("onlineType")", "{}", 0},
        {"empty payload", kReportedTopic, "", "{}", 0},
        {"deep nesting", kReportedTopic, nullptr, "{}", 0},
        {"other topic of the oven", "$krv/iot/U1/D1/shadow/pub/desired", report, "{}", 0},
        {"reported with user segment", "$krv/iot/U1/D1/shadow/sub/reported", report, "{}", 0},
        {"no prefix", "D1/shadow/sub/reported", report, "{}", 0},
        {"another root of the same shape", "$krv/iox/D1/shadow/sub/reported", report, "{}", 0},
        {"event with a segment too many", "$krv/iot/U1/X/D1/biz/event", online, "{}", 0},
        {"word inside a segment", "$krv/iot/U1/D1/biz/events", online, "{}", 0},
        // An oven id holding "event" must not hide the oven's reports; a user id holding
        // "reported" must not turn events into reports.
        {"oven id holding event", "$krv/iot/eventD/shadow/sub/reported", report, reportResult, 0},
        {"user id holding reported", "$krv/iot/reportedU/D1/biz/event", online, "{}", 1},
        {"oven id holding both", "$krv/iot/event-reported/shadow/sub/reported", report, reportResult, 0},
    };
    // 5000 opening and 5000 closing brackets form balanced JSON, so the case tests depth and not a
    // syntax error. Its top level is an array, so an empty result is right whether or not the JSON
    // reader accepts that depth.
    const QString deep =
        QString(QStringLiteral("[")).repeated(5000) + QString(QStringLiteral("]")).repeated(5000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh store for each case keeps an earlier event from changing what a later one
        // reports.
        StoreSpy spy;
        const QString payload = c.payload ? QString::fromUtf8(c.payload) : deep;
        const QJsonObject result =
            KRVParsingRev::parsingRevShadowWithDict(message(QString::fromUtf8(c.topic), payload), spy.store);
        // QJsonObject comparison ignores key order but tells a null value from an absent key, so
        // the "device": null in an expected result really has to be there.
        EXPECT_EQ(result, jsonObject(c.expected))
            << QJsonDocument(result).toJson(QJsonDocument::Compact).constData();
        EXPECT_EQ(spy.online.size() + spy.bound.size(), c.storeWrites);
    }
}

// Each map starts as a complete report and loses or changes one entry, so an empty result can be
// put down to that entry.
TEST(ShadowParser, MissingOrNonTextEntriesGiveAnEmptyResult) {
    KRVShadowData store;
    const QString report = QStringLiteral(R"({"state": {"reported": {}}})");
    QVariantMap noTopic = message(QString::fromUtf8(kReportedTopic), report);
    noTopic.remove(QStringLiteral("topic"));
    EXPECT_TRUE(KRVParsingRev::parsingRevShadowWithDict(noTopic, store).isEmpty());

    QVariantMap bytesTopic = message(QString::fromUtf8(kReportedTopic), report);
    // insert replaces the text topic with the same characters as bytes. QVariant would convert
    // them to a string on request, so the empty result shows that the parser checks the stored
    // type first.
    bytesTopic.insert(QStringLiteral("topic"), QByteArray(kReportedTopic));
    EXPECT_TRUE(KRVParsingRev::parsingRevShadowWithDict(bytesTopic, store).isEmpty());

    QVariantMap noString = message(QString::fromUtf8(kReportedTopic), report);
    // The "payload" bytes still hold the full report here, so this also shows that the parser does
    // not fall back to them.
    noString.remove(QStringLiteral("string"));
    EXPECT_TRUE(KRVParsingRev::parsingRevShadowWithDict(noString, store).isEmpty());

    EXPECT_TRUE(KRVParsingRev::parsingRevShadowWithDict(QVariantMap(), store).isEmpty());
}

// Sends both events to one store, in order, and reads the effect from the observers and from the
// state.
TEST(ShadowParser, EventsReachTheStoreTheyAreGiven) {
    StoreSpy spy;
    KRVParsingRev::parsingRevShadowWithDict(
        message(QString::fromUtf8(kEventTopic),
                QStringLiteral(R"({"eventType": "onlineType", "body": {"online": false}})")),
        spy.store);
    KRVParsingRev::parsingRevShadowWithDict(
        message(QString::fromUtf8(kEventTopic),
                QStringLiteral(R"({"eventType": "bindType", "body": {"bind": false, "uid": "someone"}})")),
        spy.store);
    EXPECT_EQ(spy.online, QList<bool>{false});
    // The bind event, whose body also carries a uid, reaches no unbind observer here, yet
    // userUnbind reads true below. That is why the state is checked as well as the lists.
    EXPECT_TRUE(spy.bound.isEmpty());
    EXPECT_FALSE(spy.store.deviceState().value().deviceOnline);
    EXPECT_TRUE(spy.store.deviceState().value().userUnbind);
}

// A parsed report goes into one snapshot whose model every reader shares; the 64-bit version
// and booleans pass through unchanged.
TEST(ShadowParser, ReportRoundTripsIntoTheSharedModel) {
    KRVShadowData store;
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold. Passing through a
    // double anywhere would turn it into 9007199254740992 and fail the checks on version and
    // timeNow.
    const QJsonObject result = KRVParsingRev::parsingRevShadowWithDict(
        message(QString::fromUtf8(kReportedTopic), QStringLiteral(R"({"state": {"reported": {"action": 5,
            "device": {"door": true, "ovenTemperature": 212}, "control": {"timeNow": 9007199254740993}}},
            "version": 9007199254740993})")),
        store);
    EXPECT_EQ(result.value(QLatin1String("version")).toInteger(), 9007199254740993LL);
    // The parser leaves door as a JSON boolean; it becomes OvenDoorStateOpen when the model reads
    // it.
    EXPECT_TRUE(result.value(QLatin1String("device")).toObject().value(QLatin1String("door")).isBool());

    QJsonObject kept = result;
    // The parser drops device_status, so it is added by hand to show that the snapshot reads it
    // from the same flat object.
    kept.insert(QLatin1String("device_status"), 1);
    const KRVShadowSnapshot snapshot(kept);
    EXPECT_EQ(snapshot.shadow().action(), ActionTypeModify);
    EXPECT_EQ(snapshot.shadow().device().door(), OvenDoorStateOpen);
    EXPECT_EQ(snapshot.shadow().device().ovenTemperature(), 212);
    EXPECT_EQ(snapshot.shadow().control().timeNow(), 9007199254740993LL);
    EXPECT_EQ(snapshot.shadow().device_status(), 1);
}

// Unlike parsingRevShadowWithDict, parsingRevMsgWithDict writes a report into the store as well as
// returning the document with its top-level version.
TEST(ShadowParser, MessageParserFeedsTheStoreDocumentSlot) {
    KRVShadowData store;
    int stateWrites = 0;
    KTDisposable d = store.state().signal().skip(1).subscribe([&](const KRVShadowState&) { ++stateWrites; });
    const QJsonObject document = KRVParsingRev::parsingRevMsgWithDict(
        message(QString::fromUtf8(kReportedTopic),
                QStringLiteral(R"({"version": 7, "state": {"reported": {"device": {"loadedFood": 1}}}})")),
        store);
    EXPECT_EQ(document.value(QLatin1String("version")).toInteger(), 7);
    EXPECT_EQ(store.version(), 7);
    // Version and reported part must arrive in a single write, so that no observer sees the new
    // version with the old report.
    EXPECT_EQ(stateWrites, 1);
    // Stops the test here if there is no reported part, because the next line dereferences it.
    ASSERT_TRUE(store.state().value().reported());
    EXPECT_EQ(store.state().value().reported()->device().loadedFood(), OvenLoadedFoodLoaded);
    d.dispose();

    // The two getters treat a value that is not an object differently: desired gives no value at
    // all, while reported gives an empty object. Callers can therefore tell a bad desired part
    // from an empty one.
    EXPECT_EQ(KRVParsingRev::getRevDesiredWithState(jsonObject(R"({"desired": {"action": 1}})")),
              jsonObject(R"({"action": 1})"));
    EXPECT_EQ(KRVParsingRev::getRevDesiredWithState(jsonObject(R"({"desired": 1})")), std::nullopt);
    EXPECT_EQ(KRVParsingRev::getRevReportedWithState(jsonObject(R"({"reported": "x"})")), QJsonObject());
    EXPECT_TRUE(KRVParsingRev::parsingGetRevShawodWithDict(message(QString::fromUtf8(kReportedTopic), "{}"))
                    .isEmpty());
}

} // namespace
