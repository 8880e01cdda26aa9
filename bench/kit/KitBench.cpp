// Costs of the kit services on the app's hot paths: a notification post reaching its observers,
// an observable assignment reaching its subscribers, a timer scheduled and fired on the manual
// clock.
#include "BenchMain.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include "KTManualScheduler.h"
#include "KTNotificationCenter.h"
#include "KTObservable.h"

static void BM_NotificationPostToFiveObservers(benchmark::State& state) {
    KTNotificationCenter center;
    QObject owner;
    int hits = 0;
    for (int i = 0; i < 5; ++i)
        center.addObserver(QStringLiteral("MQTT_didReceiveMessage"), &owner,
                           [&](const KTNotification&) { ++hits; });
    const QVariantMap info{{QStringLiteral("topic"), QStringLiteral("$krv/iot/x")}};
    for (auto _ : state)
        center.post(QStringLiteral("MQTT_didReceiveMessage"), nullptr, info);
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_NotificationPostToFiveObservers);

static void BM_ObservableSetToTenSubscribers(benchmark::State& state) {
    KTObservable<int> value(0);
    KTDisposeBag bag;
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        bag += value.signal().distinct().subscribe([&](const int& v) { sum += v; });
    int n = 0;
    for (auto _ : state)
        value = ++n;
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_ObservableSetToTenSubscribers);

static void BM_ManualTimerScheduleAndFire(benchmark::State& state) {
    KTManualScheduler clock;
    int fired = 0;
    for (auto _ : state) {
        clock.after(1000, [&] { ++fired; });
        clock.advance(1000);
    }
    benchmark::DoNotOptimize(fired);
}
BENCHMARK(BM_ManualTimerScheduleAndFire);
