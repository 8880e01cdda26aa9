/*
 * Measures what the network module costs a request, with and without a connection. One benchmark
 * builds a request and hands the module a ready-made answer; the other sends batches to an HTTPS
 * server on loopback and waits for the replies. Both write their settings into the shared
 * configuration first, and main has the certificate and the server ready before either runs.
 */
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "KPNetworkModule.h"
#include "KPTestHttpsServer.h"
#include "KTAppExit.h"
#include "KTLog.h"

namespace {

// Shaped like the app's requests: a handful of own fields, JSON body, shared headers.
class BenchRequest : public KPNetworkRequest {
public:
    BenchRequest() {
        setRequestURL(QStringLiteral("/v1.0/users/user-bind/bind-device-list"));
        setRequestContenType(RequestContentTypeJson);
        setRequestSerializer(RequestSerializerTypeJson);
    }
    QJsonObject normalParams() const override {
        return {{"phone", "13800000000"}, {"mobile_id", "A1B2C3D4E5F6"}, {"page", 1}, {"flag", true}};
    }
};

// The configuration is one shared object, so each benchmark calls this before its loop to put its
// own server in place of the one set before.
void configure(const QString& server) {
    KPNetworkConfigure* config = KPNetworkConfigure::shareInstance();
    config->setGeneralServer(server);
    // The name main generates the certificate under, in the directory it sets as search path.
    config->setSecurityCerName(QStringLiteral("bench-server"));
    config->setRespondeMsgKeys({"msg", "message"});
    config->setRespondeDataKeys({"data"});
    config->setRespondeSuccessCode("0");
    config->setGeneralHeaders({{"platform", "iOS"}, {"version", "1.0.0"}, {"channel", "App Store"}});
    config->setGeneralDynamicHeaders([](const QJsonObject&) {
        return KPHeaderDictionary{{"token", "0123456789abcdef"}, {"lang", "zh_CN"}};
    });
    config->setResponseUnifiedCallBack([](const QJsonValue&, const KPNetworkError*) {});
}

// A 2 KB envelope like the bound-device list.
QByteArray envelope() {
    QJsonArray devices;
    // A device takes 101 bytes in compact form, so the loop ends at 19 devices and 1939 bytes; the
    // code and msg around them make the body 1968.
    while (QJsonDocument(devices).toJson(QJsonDocument::Compact).size() < 1900) {
        devices.append(QJsonObject{{"did", "KV-OVEN-000123"},
                                   {"name", "厨房烤箱"},
                                   {"model", "KO-30"},
                                   {"online", true},
                                   {"bindTime", 1767225600000.0}});
    }
    return QJsonDocument(QJsonObject{{"code", 0}, {"msg", "ok"}, {"data", devices}})
        .toJson(QJsonDocument::Compact);
}

void BM_ModuleCostPerRequest(benchmark::State& state) {
    // Only goes into the requests' configuration: this benchmark never calls sendRequest.
    configure(QStringLiteral("https://127.0.0.1:1/app"));
    const QByteArray body = envelope();
    KPNetworkModule* module = KPNetworkModule::shareModule();
    qint64 delivered = 0;
    const KPNetworkModule::CompletionBlock complete = [&](const KPNetworkResponse& r) {
        delivered += r.data().toArray().size();
    };
    // Counts up so that each answer is handed over under an id of its own.
    quint64 id = 1;
    for (auto _ : state) {
        BenchRequest request;
        const KPNetworkURLRequest urlRequest = request.generateRequest();
        module->requestFinishedWithBlock(complete, id++, urlRequest, 200, body, KPNetworkError(), QString());
    }
    benchmark::DoNotOptimize(delivered);
    state.SetItemsProcessed(state.iterations());
    state.counters["envelope_bytes"] = double(body.size());
}
BENCHMARK(BM_ModuleCostPerRequest)->Unit(benchmark::kMicrosecond);

// Benchmark functions take only their state, so main passes its local server through this pointer,
// set before the benchmarks run.
KPTestHttpsServer* s_server = nullptr;

void BM_RoundTripsLoopback(benchmark::State& state) {
    configure(s_server->baseUrl());
    const int inFlight = int(state.range(0));
    KPNetworkModule* module = KPNetworkModule::shareModule();
    for (auto _ : state) {
        int done = 0;
        int failed = 0;
        // Keeps the batch's requests alive while they are under way, as sendRequest is given a
        // bare pointer.
        std::vector<std::unique_ptr<KPNetworkRequest>> requests;
        for (int i = 0; i < inFlight; ++i) {
            auto r = std::make_unique<KPNetworkRequest>();
            r->setRequestURL(QStringLiteral("/echo"));
            r->setNormalParams({{"i", i}});
            module->sendRequest(r.get(), [&](const KPNetworkResponse& resp) {
                ++done;
                failed += resp.isSuccess() ? 0 : 1;
            });
            requests.push_back(std::move(r));
        }
        // Ten seconds for the whole batch, not for each request. Events are processed here because
        // main never enters an event loop.
        QDeadlineTimer deadline(10000);
        while (done < inFlight && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        // One failed or overdue answer ends the run as an error; SkipWithError does not leave the
        // loop by itself, hence the break.
        if (failed || done < inFlight) {
            state.SkipWithError("a round trip failed");
            break;
        }
    }
    // Counts round trips, not batches: 100 iterations with 4 in flight are 400 items.
    state.SetItemsProcessed(state.iterations() * inFlight);
}
// Wall time, because the loop mostly waits for replies and this thread's CPU time would not show
// that.
BENCHMARK(BM_RoundTripsLoopback)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // As the program does: network managers and threads end before the application object goes.
    const KTAppExit::Scope endsWork;
    // Console lines of the module would dominate what is measured.
    KTLog::setMinimumLevel(KTLog::LevelWarning);
    // Declared before the server and kept to the end of main, since the directory is deleted with
    // this object.
    QTemporaryDir dir;
    const KPTestCertificate cert = KPTestCertificate::generate(dir.path(), "bench-server", "IP:127.0.0.1");
    KPNetworkModule::setCertificateSearchPaths({dir.path()});
    KPTestHttpsServer server;
    if (!server.start(cert))
        return 1;
    s_server = &server;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server.stop();
    return 0;
}
