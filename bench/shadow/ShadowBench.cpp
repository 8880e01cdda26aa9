// Reading a received report: the device link's message in, the shared model out.
//   cmake --build --preset release --target bench_shadow
//   build/release/bin/bench_shadow --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include "BenchMain.h"

#include "devicelink/KRVParsingRev.h"
#include "shadow/KRVShadowData.h"
#include "shadow/KRVShadowSnapshot.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// A running recipe as the oven reports it, with an oven curve of the given number of points (one
// a minute). 200 points make a 6.7 KB document, 80 points a 3 KB one.
QByteArray realisticReport(int points) {
    QJsonArray oven;
    // The remainder keeps temp between 25 and 214 however many points are asked for: i = 27 gives
    // 25 + 189 = 214, and i = 28 gives 25 + 6 = 31. As 7 and 190 share no factor, values repeat
    // only after 190 points. timeNow counts seconds from zero, so 200 points end at 199 * 60 =
    // 11940.
    for (int i = 0; i < points; ++i)
        oven.append(
            QJsonObject{{QStringLiteral("temp"), 25 + (i * 7) % 190}, {QStringLiteral("timeNow"), i * 60}});
    const QJsonObject opts{{QStringLiteral("canGoOn"), true},    {QStringLiteral("probe"), false},
                           {QStringLiteral("preHeat"), true},    {QStringLiteral("hotWind"), 1},
                           {QStringLiteral("cookMode"), 8},      {QStringLiteral("probeTemp"), 70},
                           {QStringLiteral("preHeatTemp"), 175}, {QStringLiteral("goOnTime"), 300},
                           {QStringLiteral("cookLevel"), 2}};
    // The options sit two arrays deep, control_steps and then control_step, so a reader has to
    // walk both to reach them. The id 4711 stands here, in the step's recipe_id and in recipeId of
    // the control block; change all three together.
    const QJsonObject recipeCtrl{
        {QStringLiteral("id"), 4711},
        {QStringLiteral("lang"), QStringLiteral("zh_CN")},
        {QStringLiteral("name"), QStringLiteral("蜂蜜烤鸡翅")},
        {QStringLiteral("control_steps"),
         QJsonArray{QJsonObject{
             {QStringLiteral("product_id"), 3},
             {QStringLiteral("id"), 1},
             {QStringLiteral("recipe_id"), 4711},
             {QStringLiteral("control_step"),
              QJsonArray{QJsonObject{{QStringLiteral("position"), 1}, {QStringLiteral("opts"), opts}}}}}}}};
    // The clocks are in milliseconds and agree with each other: timeNow is 1,200,000 ms (20
    // minutes) after startCookingTime, and cookFinishedTime is 1,800,000 ms after it, which
    // matches upPipeTime of 1800 seconds. The LL values do not fit in 32 bits, and probeTime is
    // the largest signed 32-bit number.
    const QJsonObject control{{QStringLiteral("recipeCtrl"), recipeCtrl},
                              {QStringLiteral("updateTimeNow"), 1767225600123LL},
                              {QStringLiteral("optType"), 1},
                              {QStringLiteral("downPipeEnable"), 1},
                              {QStringLiteral("upPipeEnable"), 1},
                              {QStringLiteral("upPipeTemp"), 200},
                              {QStringLiteral("upPipeTime"), 1800},
                              {QStringLiteral("recipeGear"), 0},
                              {QStringLiteral("currentCookingTime"), 1767226800123LL},
                              {QStringLiteral("cookFinishedTime"), 1767227400123LL},
                              {QStringLiteral("hotWindEnable"), 1},
                              {QStringLiteral("preheatBeginTemp"), 25},
                              {QStringLiteral("preheatEnable"), 1},
                              {QStringLiteral("probeTime"), 2147483647},
                              {QStringLiteral("probeTargetTemp"), 0},
                              {QStringLiteral("probeBeginTemp"), 0},
                              {QStringLiteral("probeEnable"), 0},
                              {QStringLiteral("recipeMenu"), 10},
                              {QStringLiteral("timeNow"), 1767226800123LL},
                              {QStringLiteral("startCookingTime"), 1767225600123LL},
                              {QStringLiteral("userMemberId"), QStringLiteral("100234")},
                              {QStringLiteral("userMemberNickname"), QStringLiteral("厨房小王")},
                              {QStringLiteral("pullLiveIp"), QString()},
                              {QStringLiteral("pullLiveUser"), QString()},
                              {QStringLiteral("recipeId"), 4711},
                              {QStringLiteral("cookParamsIndex"), 0},
                              {QStringLiteral("recipeStep"), QStringLiteral("1")},
                              {QStringLiteral("programsCookMode"), 8}};
    const QJsonObject device{{QStringLiteral("probeTemperature"), 0},
                             {QStringLiteral("ovenTemperature"), 198},
                             {QStringLiteral("door"), 0},
                             {QStringLiteral("remoteControl"), 0},
                             {QStringLiteral("error"), 0},
                             {QStringLiteral("probeInsert"), 0},
                             {QStringLiteral("pullLiveUrl"), QString()},
                             {QStringLiteral("loadedFood"), 1},
                             {QStringLiteral("tempUnit"), 0},
                             {QStringLiteral("ovenStatus"), 1},
                             {QStringLiteral("cookingStatus"), 3}};
    // The probe is off throughout: probeEnable and probeInsert are 0, and its curve is present but
    // empty. Only the oven curve therefore grows with the points argument.
    const QJsonObject reported{
        {QStringLiteral("action"), 5},
        {QStringLiteral("control"), control},
        {QStringLiteral("device"), device},
        {QStringLiteral("tempList"), QJsonObject{{QStringLiteral("ovenTempList"), oven},
                                                 {QStringLiteral("probeTempList"), QJsonArray()}}},
        {QStringLiteral("bizErrorCode"), 0}};
    // version and timestamp repeat the control block's timeNow, and they are constants, so every
    // report built here carries the same version whatever its number of points.
    const QJsonObject document{{QStringLiteral("state"), QJsonObject{{QStringLiteral("reported"), reported}}},
                               {QStringLiteral("version"), 1767226800123LL},
                               {QStringLiteral("timestamp"), 1767226800123LL}};
    // Compact output has no indentation or line breaks, so the size counted later is that of the
    // data itself.
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

// Carries the same text twice, as raw UTF-8 bytes and as a decoded string. The benchmarks call
// this before their loops, so that decoding is not in their times.
QVariantMap messageFor(const QByteArray& payload) {
    return {{QStringLiteral("topic"), QStringLiteral("$krv/iot/D1/shadow/sub/reported")},
            {QStringLiteral("payload"), payload},
            {QStringLiteral("string"), QString::fromUtf8(payload)}};
}

// What the gateway does per report: parse the message, add the connection state, read the model
// once into the snapshot every page shares.
void BM_ReportToSharedModel(benchmark::State& state) {
    const QByteArray payload = realisticReport(int(state.range(0)));
    const QVariantMap msg = messageFor(payload);
    // One store serves all iterations while the message never changes. The figures stand for a
    // full read only as long as parsing does not cut a repeated version short.
    KRVShadowData store;
    for (auto _ : state) {
        // A new dictionary is made each time because the next line changes it. The snapshot also
        // lives for one iteration only, so building and freeing both are part of the time.
        QJsonObject dict = KRVParsingRev::parsingRevShadowWithDict(msg, store);
        dict.insert(QStringLiteral("device_status"), 1);
        KRVShadowSnapshot snapshot(dict);
        // Using the curve's size keeps the compiler from dropping the work as unused.
        benchmark::DoNotOptimize(snapshot.shadow().tempList().ovenTempList().size());
    }
    state.counters["payload_bytes"] = double(payload.size());
}
// The two sizes separate fixed cost from cost per point: the difference of their times divided by
// 120 is roughly what one more curve point costs.
BENCHMARK(BM_ReportToSharedModel)->Arg(200)->Arg(80)->Unit(benchmark::kMicrosecond);

// The model alone, from the normalised dictionary.
void BM_ModelFromDict(benchmark::State& state) {
    KRVShadowData store;
    // Parsing and the added device_status happen once, ahead of the loop, so the dictionary
    // matches the one the first benchmark makes from 200 points but its making is not timed.
    QJsonObject dict = KRVParsingRev::parsingRevShadowWithDict(messageFor(realisticReport(200)), store);
    dict.insert(QStringLiteral("device_status"), 1);
    for (auto _ : state) {
        // Each iteration starts from a default-constructed model, so no earlier result is updated
        // in place.
        KRVShadow shadow = KRVShadow().upDateShadowWithDict(dict);
        benchmark::DoNotOptimize(shadow.control().timeNow());
    }
}
BENCHMARK(BM_ModelFromDict)->Unit(benchmark::kMicrosecond);

// Qt's JSON decoding of the same 200-point document alone: the floor under the first benchmark.
void BM_JsonDecodeOnly(benchmark::State& state) {
    const QByteArray payload = realisticReport(200);
    for (auto _ : state) {
        // The document is freed at the end of each iteration, so the time covers decoding and
        // release. Compare it with the 200-point run of the first benchmark, not the 80-point one.
        const QJsonDocument document = QJsonDocument::fromJson(payload);
        benchmark::DoNotOptimize(document.isObject());
    }
}
BENCHMARK(BM_JsonDecodeOnly)->Unit(benchmark::kMicrosecond);

} // namespace
