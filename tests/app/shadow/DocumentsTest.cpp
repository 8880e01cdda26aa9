/*
 * Checks what the shadow code sends to the oven: topic strings, the query document, command
 * bodies, the fragments for the cooking modes and some lookups beside them. The tests share a
 * fixture whose manual scheduler supplies the wall clock, so a timestamp can be compared to the
 * millisecond. A query starts as a fragment's getDict, gets its envelope from
 * getShadowResWithDesired and becomes a publish in pulishWithUid. Published text is parsed again
 * before it is compared, so member order and indentation play no part. Expected documents are
 * written out as literals, so a changed key, number or type shows up as a failure.
 */
#include "ShadowTestSupport.h"

#include "devicelink/KRVShadowCommandFactory.h"
#include "devicelink/KRVShadowResFactory.h"
#include "devicelink/Topic.h"
#include "shadow/KRVShadowModeDesired.h"
#include "shadow/KRVShadowRes.h"
#include "shadow/KRVShadowStopVideo.h"
#include "shadow/KRVShadowTool.h"
#include "shadow/KRVShadowVersion.h"
#include "shadow/KrvOvenDataService.h"

#include "KTManualScheduler.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace {

// The checks here are EXPECT because ASSERT returns without a value and cannot stand in a function
// that returns one. If the text does not parse, the test is marked as failed and the caller goes
// on with an empty object.
QJsonObject parsedBack(const KRVMQTTPublish& request) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(request.msg().toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_TRUE(doc.isObject());
    return doc.object();
}

// Gives each test its own manual clock. The scheduler is installed globally, so TearDown has to
// withdraw it, or a wall time set in one test would still be in force in the next.
class ShadowDocuments : public ::testing::Test {
protected:
    void SetUp() override { clock = KTManualScheduler::installNew(); }
    void TearDown() override { KTScheduler::install(nullptr); }
    std::shared_ptr<KTManualScheduler> clock;
};

// An empty user and an empty device are not treated alike. Without a user the segment goes
// together with its slash, giving $krv/iot/D/..., while an empty device leaves its place open,
// giving $krv/iot/U//.... The argument order differs too: getBizTopic takes the device first,
// getShadowTopic the user.
TEST_F(ShadowDocuments, TopicsAreBuiltLetterForLetter) {
    struct TopicCase {
        QString built;
        const char* expected;
    };
    // The last row takes its topic from a finished publish, which shows that pulishPublicWithUid
    // goes to shadow/update and not to the shadow/pub/desired topic that pulishWithUid uses.
    const TopicCase cases[] = {
        {getShadowTopic(QStringLiteral("U"), QStringLiteral("D"), Topic::Shadow::PUB_DESIRED),
         "$krv/iot/U/D/shadow/pub/desired"},
        {getShadowTopic(QString(), QStringLiteral("D"), Topic::Shadow::PUB_DESIRED),
         "$krv/iot/D/shadow/pub/desired"},
        {getShadowTopic(QStringLiteral("U"), QString(), Topic::Shadow::PUB_DESIRED),
         "$krv/iot/U//shadow/pub/desired"},
        {getShadowTopic(QString(), QStringLiteral("D"), Topic::Shadow::SUB_REPORTED),
         "$krv/iot/D/shadow/sub/reported"},
        {getShadowTopic(QStringLiteral("U"), QStringLiteral("D"), Topic::Shadow::UPDATE),
         "$krv/iot/U/D/shadow/update"},
        {getShadowTopic(QStringLiteral("U"), QStringLiteral("D"), Topic::Shadow::UPDATE_DOCUMENTS),
         "$krv/iot/U/D/shadow/update/documents"},
        {getShadowTopic(QStringLiteral("U"), QStringLiteral("D"), Topic::Shadow::DELETE_REJECTED),
         "$krv/iot/U/D/shadow/delete/rejected"},
        {getShadowTopic(QStringLiteral("U"), QStringLiteral("D"), Topic::Shadow::GET_ACCEPTED),
         "$krv/iot/U/D/shadow/get/accepted"},
        {getBizTopic(QStringLiteral("D"), QStringLiteral("U")), "$krv/iot/U/D/biz/event"},
        {KRVShadowCommandFactory::pulishPublicWithUid(QStringLiteral("U"), QStringLiteral("D"),
                                                      QStringLiteral("t"), 3, QJsonValue(1))
             .topic(),
         "$krv/iot/U/D/shadow/update"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.built, QString::fromUtf8(c.expected));
}

// The position in the list is part of the contract: reported first, events second. The reported
// topic leaves out the user even though "U" is passed in, while the event topic contains it.
TEST_F(ShadowDocuments, DefaultSubscriptionsNameReportedThenEvents) {
    const auto subscribe =
        KRVShadowResFactory::getDefaultSubscribeTopicsWithUid(QStringLiteral("U"), QStringLiteral("D"));
    ASSERT_EQ(subscribe.size(), 2);
    EXPECT_EQ(subscribe[0].topic(), QStringLiteral("$krv/iot/D/shadow/sub/reported"));
    EXPECT_EQ(subscribe[1].topic(), QStringLiteral("$krv/iot/U/D/biz/event"));
    EXPECT_EQ(subscribe[0].qos(), KRVQOS::qos2);
    EXPECT_EQ(subscribe[1].qos(), KRVQOS::qos2);
    // An MQTT broker compares an unsubscribe filter with the subscription character by character,
    // so both lists must hold the same strings; a differing one would leave the subscription
    // standing.
    const auto unsubscribe =
        KRVShadowResFactory::getDefaultUnSubscribeTopicsWithUid(QStringLiteral("U"), QStringLiteral("D"));
    ASSERT_EQ(unsubscribe.size(), 2);
    EXPECT_EQ(unsubscribe[0].topic(), subscribe[0].topic());
    EXPECT_EQ(unsubscribe[1].topic(), subscribe[1].topic());
}

TEST_F(ShadowDocuments, ShadowQueryIsPublishedAsTheGoldenDocument) {
    // The clock is set before the query is built, since the document carries the clock's time and
    // the golden text below holds exactly this number.
    clock->setWallNow(1767225600123LL);
    const QJsonObject query = KRVShadowRes().getShadowResWithDesired(
        KRVShadowGetDesired().getDict(), QStringLiteral("U"), QStringLiteral("D"));
    const auto request = KRVShadowResFactory::pulishWithUid(QStringLiteral("U"), QStringLiteral("D"), query);
    // ASSERT stops the test here when there is no request, because the lines below dereference the
    // optional.
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->topic(), QStringLiteral("$krv/iot/U/D/shadow/pub/desired"));
    EXPECT_EQ(request->qos(), KRVQOS::qos2);
    EXPECT_FALSE(request->retained());
    EXPECT_FALSE(request->dup());
    EXPECT_TRUE(request->msg().contains(QLatin1Char('\n'))); // indented, one member per line
    const QJsonObject golden = jsonObject(R"({"state": {"desired": {"action": 1}}, "timestamp": 1767225600123,
        "clientToken": "0", "version": 0, "did": "D", "uid": "U"})");
    const QJsonObject sent = parsedBack(*request);
    EXPECT_EQ(sent, golden);
    // The token is the text "0" while version beside it is the number 0; the two are different
    // JSON values and must not be swapped.
    EXPECT_TRUE(sent.value(QLatin1String("clientToken")).isString());

    // The same path without a user: the topic loses its user segment, and the action changes from
    // 1 to 2.
    const QJsonObject tempQuery = KRVShadowRes().getShadowResWithDesired(KRVShadowTempListDesired().getDict(),
                                                                         QString(), QStringLiteral("D"));
    const auto tempRequest = KRVShadowResFactory::pulishWithUid(QString(), QStringLiteral("D"), tempQuery);
    ASSERT_TRUE(tempRequest.has_value());
    EXPECT_EQ(tempRequest->topic(), QStringLiteral("$krv/iot/D/shadow/pub/desired"));
    EXPECT_EQ(parsedBack(*tempRequest).value(QLatin1String("state")).toObject(),
              jsonObject(R"({"desired": {"action": 2}})"));
}

// The chosen time ends in 999 ms, so cutting it to seconds would give ...601000 and rounding it
// would give ...602000; either would fail the comparison.
TEST_F(ShadowDocuments, TimestampsAreWholeMillisecondsOfTheWallClock) {
    clock->setWallNow(1767225601999LL);
    KRVShadowRes first;
    KRVShadowRes second;
    // toInteger gives 0 for a number with a fraction, so this also shows that the timestamp is
    // written as a whole number.
    const qint64 a = first.getShadowResWithDesired({}, {}, {}).value(QLatin1String("timestamp")).toInteger();
    const qint64 b = second.getShadowResWithDesired({}, {}, {}).value(QLatin1String("timestamp")).toInteger();
    EXPECT_EQ(a, 1767225601999LL);
    EXPECT_EQ(a, b);
    EXPECT_EQ(first.timestamp(), a);
    EXPECT_EQ(first.clientToken(), QStringLiteral("0"));
    EXPECT_EQ(KRVShadowTool::getVersion(), 0);

    // With no scheduler installed the timestamp comes from the system clock. Its exact value
    // cannot be known beforehand, so it is enclosed between a reading taken before and one taken
    // after.
    KTScheduler::install(nullptr);
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const qint64 now = KRVShadowTool::getTimestamp();
    EXPECT_GE(now, before);
    EXPECT_LE(now, QDateTime::currentMSecsSinceEpoch());
}

TEST_F(ShadowDocuments, CommandBodiesAreSentUnchangedOrNotAtAll) {
    // The body mixes a number beyond 32 bits, a boolean and text outside ASCII, the values most
    // easily altered on the way through text.
    const QJsonObject body = jsonObject(R"({"action": 5, "control": {"upPipeTemp": 200, "hotWindEnable": 1,
        "startCookingTime": 1767225600123, "preheat": true, "recipeName": "烘焙"}})");
    const auto request = KRVShadowResFactory::pulishWithUid(QStringLiteral("U"), QStringLiteral("D"), body);
    ASSERT_TRUE(request.has_value());
    const QJsonObject sent = parsedBack(*request);
    EXPECT_EQ(sent, body);
    EXPECT_TRUE(sent.value(QLatin1String("control")).toObject().value(QLatin1String("preheat")).isBool());
    // pulishWithUid adds no envelope of its own. Timestamp, token and ids are there only when the
    // caller has run the body through getShadowResWithDesired first.
    EXPECT_FALSE(sent.contains(QLatin1String("timestamp")));

    // The variant form has to give the same JSON types as the object form: the 64-bit time stays a
    // whole number, the flag a boolean, and the list keeps its mixed elements.
    QVariantMap variantBody{{QStringLiteral("action"), 5},
                            {QStringLiteral("control"),
                             QVariantMap{{QStringLiteral("timeNow"), qint64(1767225600123LL)},
                                         {QStringLiteral("flag"), true},
                                         {QStringLiteral("list"), QVariantList{1, QStringLiteral("a")}}}}};
    const auto fromVariants =
        KRVShadowResFactory::pulishWithUid(QStringLiteral("U"), QStringLiteral("D"), variantBody);
    ASSERT_TRUE(fromVariants.has_value());
    EXPECT_EQ(parsedBack(*fromVariants), jsonObject(R"({"action": 5, "control": {"timeNow": 1767225600123,
        "flag": true, "list": [1, "a"]}})"));

    // The shadow's enumerations travel as their numbers.
    const auto withEnums = KRVShadowResFactory::pulishWithUid(
        QStringLiteral("U"), QStringLiteral("D"),
        QVariantMap{{QStringLiteral("recipeMenu"), QVariant::fromValue(CookingModeBake)},
                    {QStringLiteral("optType"), QVariant::fromValue(CookingOptTypeLiveVideo)}});
    ASSERT_TRUE(withEnums.has_value());
    EXPECT_EQ(parsedBack(*withEnums), jsonObject(R"({"recipeMenu": 8, "optType": 7})"));

    // Values JSON cannot carry: no request at all, so nothing empty goes to the oven.
    const QVariantMap unwritable[] = {
        {{QStringLiteral("when"), QDateTime::currentDateTimeUtc()}},
        {{QStringLiteral("bytes"), QByteArray("\x01\x02")}},
        {{QStringLiteral("nested"), QVariantMap{{QStringLiteral("x"), QVariant::fromValue(std::nan(""))}}}},
        {{QStringLiteral("list"), QVariantList{1, QVariant::fromValue(static_cast<QObject*>(nullptr))}}},
        {{QStringLiteral("huge"), QVariant::fromValue(quint64(1) << 63)}},
    };
    // The refusal has to look into nested maps and lists: the NaN sits one level down, and the
    // null object pointer follows a valid 1. The "huge" value is 2^63, one more than the largest
    // signed 64-bit integer.
    for (const auto& map : unwritable)
        EXPECT_FALSE(
            KRVShadowResFactory::pulishWithUid(QStringLiteral("U"), QStringLiteral("D"), map).has_value());
    // A QJsonObject in memory can hold infinity, but Qt would write it out as null. The valid 1.0
    // before it makes the check go past the first element.
    QJsonObject infinite;
    QJsonArray withInfinity;
    withInfinity.append(1.0);
    withInfinity.append(qInf());
    infinite.insert(QLatin1String("x"), withInfinity);
    EXPECT_FALSE(
        KRVShadowResFactory::pulishWithUid(QStringLiteral("U"), QStringLiteral("D"), infinite).has_value());
}

TEST_F(ShadowDocuments, FixedFragmentsAreGolden) {
    EXPECT_EQ(KRVShadowGetDesired().getDict(), jsonObject(R"({"action": 1})"));
    EXPECT_EQ(KRVShadowStopVideo().getDict(), jsonObject(R"({"pullLiveUser": "", "optType": 7})"));

    // Setters inherited from the base do not widen this fragment: the menu and the temperature are
    // set, yet only the action is emitted.
    KRVShadowTempListDesired tempList;
    tempList.setRecipeMenu(CookingModeBake);
    tempList.setUpPipeTemp(200);
    EXPECT_EQ(tempList.getDict(), jsonObject(R"({"action": 2})"));

    // Clearing the action removes the key altogether; it is not written as null or 0.
    KRVShadowGetDesired unset;
    unset.setAction(std::nullopt);
    EXPECT_EQ(unset.getDict(), QJsonObject());
}

// A field is emitted once it holds a value, and an empty text counts as one, so recipeName appears
// as "". Setting nullopt takes a field back: downPipeTemp is given 175, then cleared, and is
// missing from the result.
TEST_F(ShadowDocuments, BaseFragmentEmitsWhatIsSetAsNumbers) {
    KRVShadowDesired desired;
    EXPECT_EQ(desired.getDict(), QJsonObject());
    desired.setAction(1);
    EXPECT_EQ(desired.getDict(), jsonObject(R"({"action": 1})"));
    desired.setRecipeName(QString());
    desired.setRecipeMenu(CookingModeBake);
    desired.setHotWindEnable(OvenHotWindEnableOn);
    desired.setRecipeCookingStatus(CookingStatusCooking);
    desired.setUpPipeTime(1767225600123LL);
    desired.setDownPipeTemp(175);
    desired.setDownPipeTemp(std::nullopt);
    const QJsonObject dict = desired.getDict();
    EXPECT_EQ(dict, jsonObject(R"({"action": 1, "recipeName": "", "recipeMenu": 8, "hotWindEnable": 1,
        "recipeCookingStatus": 3, "upPipeTime": 1767225600123})"));
    // isDouble is Qt's test for a JSON number, whole ones included, so the mode goes out as 8 and
    // not as the text "8".
    EXPECT_TRUE(dict.value(QLatin1String("recipeMenu")).isDouble());
}

// The mode fragments replace the base output instead of adding to it. Roast holds a temperature
// and a menu, yet emits only cookingMode, and as the text "4". Reheat and airfry emit nothing,
// although airfry does hold the mode "2".
TEST_F(ShadowDocuments, PerModeFragmentsAndTheFactory) {
    KRVShadowRoastDesired roast;
    roast.setDownPipeTemp(175);
    roast.setRecipeMenu(CookingModeRoast);
    EXPECT_EQ(roast.getDict(), jsonObject(R"({"cookingMode": "4"})"));
    EXPECT_EQ(KRVShadowBroilDesired().getDict(), jsonObject(R"({"cookingMode": "4"})"));
    EXPECT_EQ(KRVShadowReheatDesired(QStringLiteral("10-20")).getDict(), QJsonObject());
    EXPECT_EQ(KRVShadowAirfryDesired(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                     QStringLiteral("d"))
                  .getDict(),
              QJsonObject());
    EXPECT_EQ(KRVShadowAirfryDesired({}, {}, {}, {}).cookingMode(), QStringLiteral("2"));
    EXPECT_EQ(KRVShadowDehydrateDesired({}, {}, {}, {}).cookingMode(), QStringLiteral("5"));

    // A new cancel fragment already holds an empty mode, which is emitted; only nullopt makes the
    // key go away.
    KRVShadowCancelDesired cancel;
    EXPECT_EQ(cancel.getDict(), jsonObject(R"({"cookingMode": ""})"));
    cancel.setCookingMode(std::nullopt);
    EXPECT_EQ(cancel.getDict(), QJsonObject());

    // There are two kinds of empty result. Proof gives a "desired" member with nothing in it,
    // while temperature list, bake and the plain base give no "desired" member at all. The
    // temperature list does so although its own getDict returns action 2.
    const KRVDesiredFactory factory;
    EXPECT_EQ(factory.getDesiredDict(KRVShadowGetDesired()), jsonObject(R"({"desired": {"action": 1}})"));
    EXPECT_EQ(factory.getDesiredDict(KRVShadowKeepWarmDesired()),
              jsonObject(R"({"desired": {"cookingMode": "4"}})"));
    EXPECT_EQ(factory.getDesiredDict(KRVShadowProofDesired({}, {}, {})), jsonObject(R"({"desired": {}})"));
    EXPECT_EQ(factory.getDesiredDict(KRVShadowTempListDesired()), QJsonObject());
    EXPECT_EQ(factory.getDesiredDict(KRVShadowBakeDesired()), QJsonObject());
    EXPECT_EQ(factory.getDesiredDict(KRVShadowDesired()), QJsonObject());

    // Only 1 and 2 are actions; the neighbours 0 and 3 give nullopt, not a default.
    EXPECT_EQ(KRVShaodowActionFromRaw(1), KRVShaodowAction::get_action);
    EXPECT_EQ(KRVShaodowActionFromRaw(2), KRVShaodowAction::tempList_action);
    EXPECT_EQ(KRVShaodowActionFromRaw(0), std::nullopt);
    EXPECT_EQ(KRVShaodowActionFromRaw(3), std::nullopt);
}

// The incoming recipeMenu is not numbered like CookingMode: 9 builds the bake fragment, whose own
// menu is CookingModeBake, sent as 8, while an incoming 8 builds roast. A missing key acts like 0
// and gives the get fragment.
TEST_F(ShadowDocuments, RecipeMenuBuilderPicksTheModeFragment) {
    auto get = KRVShadowTool::getCookDesiredByDictWithDict(jsonObject(R"({"recipeMenu": 0})"));
    EXPECT_NE(dynamic_cast<KRVShadowGetDesired*>(get.get()), nullptr);
    auto bake = KRVShadowTool::getCookDesiredByDictWithDict(jsonObject(R"({"recipeMenu": 9})"));
    ASSERT_NE(dynamic_cast<KRVShadowBakeDesired*>(bake.get()), nullptr);
    EXPECT_EQ(bake->recipeMenu(), CookingModeBake);
    EXPECT_EQ(bake->downPipeTemp(), 175);
    EXPECT_EQ(bake->recipeName(), QStringLiteral("烘焙"));
    auto roast = KRVShadowTool::getCookDesiredByDictWithDict(jsonObject(R"({"recipeMenu": 8})"));
    ASSERT_NE(dynamic_cast<KRVShadowRoastDesired*>(roast.get()), nullptr);
    EXPECT_EQ(roast->startFromMobile(), 1);
    EXPECT_NE(dynamic_cast<KRVShadowCleanDesired*>(
                  KRVShadowTool::getCookDesiredByDictWithDict(jsonObject(R"({"recipeMenu": 12})")).get()),
              nullptr);
    EXPECT_NE(
        dynamic_cast<KRVShadowGetDesired*>(KRVShadowTool::getCookDesiredByDictWithDict(QJsonObject()).get()),
        nullptr);
    // Outside 0 to 12 the builder returns null, so its result has to be tested before use.
    EXPECT_EQ(KRVShadowTool::getCookDesiredByDictWithDict(jsonObject(R"({"recipeMenu": 13})")), nullptr);
    EXPECT_EQ(KRVShadowTool::getCookDesiredByDictWithDict(jsonObject(R"({"recipeMenu": -1})")), nullptr);
}

TEST_F(ShadowDocuments, ModeNamesAndVersionCheck) {
    const KrvOvenDataService& names = KrvOvenDataService::shared();
    EXPECT_EQ(names.getCookingModeNameWithModeId(1), QStringLiteral("空气炸"));
    EXPECT_EQ(names.getCookingModeNameWithModeId(10), QStringLiteral("菜谱"));
    EXPECT_EQ(names.getCookingModeNameWithModeId(12), QStringLiteral("清洁"));
    // The last id is 2^40 + 1. Cut to 32 bits it would become 1 and wrongly find the name of mode
    // 1, so the lookup must compare the full 64-bit value.
    for (qint64 none : {0LL, 13LL, -1LL, 1099511627777LL})
        EXPECT_TRUE(names.getCookingModeNameWithModeId(none).isEmpty());
    // Versions compare as numbers; as texts, "99999" would sort after "100012".
    EXPECT_TRUE(KRVShadowVersion::checkVersionWithVersion(100012, 99999));
    EXPECT_FALSE(KRVShadowVersion::checkVersionWithVersion(99999, 100012));
    EXPECT_EQ(KRVShadowVersion::getPublishVersionWithVersion(1767225600123LL), 1767225600123LL);
}

} // namespace
