// What the logger's masking costs a line on its way out: a request and its answer as the network
// layer logs them (300 characters), and a long answer logged whole (a recipe page, 150,000
// characters of JSON with the account's secrets in it). The floor is the same line encoded for
// the console, which every line pays whether it is masked or not.
#include "BenchMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <benchmark/benchmark.h>

#include "KTLog.h"

namespace {

QString requestLine() {
    QString line = QStringLiteral(
        R"j([net] POST /app/v1.0/users/login-by-code {"phone":"13800138000","mobile_code":"843756",)j"
        R"j("login_confirm_flag":0,"mobile_id":"3f2a1380-0138-4000-8000-00000000abcd"} -> 200 )j"
        R"j({"code":0,"msg":"登录成功","data":{"id":"1024","token":"eyJhbGciOiJIUzI1NiJ9.e30.sig",)j"
        R"j("nick_name":"用户8000","tags":["a","b"]}} in 41 ms )j");
    while (line.size() < 300)
        line += QLatin1Char('.');
    return line.left(300);
}

// A page of recipes as the cloud answers it, with the session's token and the member's number
// among them, written on one line.
QString longJsonLine() {
    QJsonArray list;
    for (int i = 0; list.size() < 2000; ++i) {
        list.append(QJsonObject{
            {QStringLiteral("id"), QString::number(1000 + i)},
            {QStringLiteral("name"), QStringLiteral("烤鸡翅 %1").arg(i)},
            {QStringLiteral("img"),
             QStringLiteral("https://127.0.0.1:41234/app/static/recipes/%1.png").arg(i)},
            {QStringLiteral("cookTime"), 1200 + i},
            {QStringLiteral("steps"), QJsonArray{180, 200, 220}},
            {QStringLiteral("user"),
             QJsonObject{{QStringLiteral("phone"), QStringLiteral("13800138000")},
                         {QStringLiteral("token"), QJsonArray{QStringLiteral("ab12")}}}},
        });
    }
    const QString json = QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("data"), list}})
            .toJson(QJsonDocument::Compact));
    return QStringLiteral("[net] answer ") + json.left(150000 - 13);
}

void maskLine(benchmark::State& state, const QString& line) {
    for (auto _ : state)
        benchmark::DoNotOptimize(KTRedact::text(line));
    state.counters["chars"] = double(line.size());
}

void encodeLine(benchmark::State& state, const QString& line) {
    for (auto _ : state)
        benchmark::DoNotOptimize(line.toLocal8Bit());
    state.counters["chars"] = double(line.size());
}

void BM_MaskRequestLine(benchmark::State& state) {
    maskLine(state, requestLine());
}
void BM_EncodeRequestLine(benchmark::State& state) {
    encodeLine(state, requestLine());
}
void BM_MaskLongJsonLine(benchmark::State& state) {
    maskLine(state, longJsonLine());
}
void BM_EncodeLongJsonLine(benchmark::State& state) {
    encodeLine(state, longJsonLine());
}

} // namespace

BENCHMARK(BM_EncodeRequestLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MaskRequestLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeLongJsonLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MaskLongJsonLine)->Unit(benchmark::kMillisecond);
