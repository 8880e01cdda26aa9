// Costs of the REST layer on the sign-in path: a request's parameters read from its properties,
// the password encrypted for the login text, and the session record saved.
#include "BenchMain.h"

#include "session/KOAccountRequests.h"
#include "session/KOLoginUtil.h"
#include "session/KOUserInfo.h"

#include <KPNetworkConfigure.h>
#include <KTPaths.h>
#include <KTSecretStore.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Keeps the benchmark's defaults and secrets out of a person's own folders.
void isolate() {
    static QTemporaryDir root;
    KTPaths::setRootOverride(root.path());
    KTSecretStore::setBackend(KTSecretStore::BackendFile);
}

} // namespace

static void BM_PasswordLoginParameters(benchmark::State& state) {
    isolate();
    KOPwdLoginRequest request;
    request.setTelephone(QStringLiteral("13800000000"));
    request.setFpassword(QStringLiteral("cipher"));
    for (auto _ : state)
        benchmark::DoNotOptimize(request.normalParams());
}
BENCHMARK(BM_PasswordLoginParameters);

static void BM_PasswordLoginUrlRequest(benchmark::State& state) {
    isolate();
    KPNetworkConfigure::shareInstance()->setGeneralServer(QStringLiteral("https://127.0.0.1:8443/app"));
    KOPwdLoginRequest request;
    request.setTelephone(QStringLiteral("13800000000"));
    request.setFpassword(QStringLiteral("cipher"));
    for (auto _ : state)
        benchmark::DoNotOptimize(request.generateRequest());
}
BENCHMARK(BM_PasswordLoginUrlRequest);

static void BM_EncryptPassword(benchmark::State& state) {
    isolate();
    for (auto _ : state)
        benchmark::DoNotOptimize(KOLoginUtil::encryptPassword(QStringLiteral("oven-pass1")));
}
BENCHMARK(BM_EncryptPassword)->Unit(benchmark::kMicrosecond);

static void BM_SaveSession(benchmark::State& state) {
    isolate();
    KOUserInfo* info = KOUserInfo::userInfo();
    info->setToken(QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef"));
    info->setMember_id(QStringLiteral("42"));
    info->setDeviceModel(KOOvenDeviceModel::fromDictionary({{"did", "KRV8A1C2E0001"}, {"product_id", 6001}}));
    for (auto _ : state)
        KOUserInfo::cacheInfo(info);
}
BENCHMARK(BM_SaveSession)->Unit(benchmark::kMicrosecond);
