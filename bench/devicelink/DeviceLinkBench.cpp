// bench_devicelink [rounds]: prints the median tap-to-publish cost, the median command-to-report
// round trip and the resident memory after 100 and after 10,000 received shadows.
#include "devicelink/KRVConnect.h"
#include "devicelink/KRVMqttMsgService.h"
#include "session/KOLoginUtil.h"
#include "session/KOUserInfo.h"

#include "devicelink/KPMQTTRedirect.h"

#include "KTAppExit.h"
#include "KTLog.h"
#include "KTNotificationCenter.h"
#include "MosquittoBroker.h"
#include "TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace {
// Turns the event loop without sleeping, so a round trip is timed to the event that ends it.
bool spinUntil(const std::function<bool()>& pred, int timeoutMs = 5000) {
    QElapsedTimer t;
    t.start();
    // The condition is tested before the clock, so one that already holds returns true without
    // turning the loop at all.
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return false;
        // Without WaitForMoreEvents this returns at once when nothing is pending. The loop keeps a
        // core busy, and no wake-up delay is added to the timed figure.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

// Sorts its own copy, so the caller's order stays. An even count gives the upper of the two middle
// values: {1, 2, 3, 4} gives v[2] = 3. An empty list gives 0, which ratio() below takes as no
// figure.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Linux only: finds the line of the form "VmRSS:   51200 kB", drops its first six characters and
// the padding, and takes the first word, here 51200. Gives 0 when there is no such line.
long residentKiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// One whole shadow as the oven reports it. The version stands at the top, beside "state", where
// the waits below read it; the cavity is put 10 degrees under the target, so 180 gives 170.
QByteArray reportDoc(qint64 version, int temp) {
    QJsonObject control{{"cookingMode", 3},    {"targetTemp", temp},        {"cookTime", 3600},
                        {"preheatEnable", 1},  {"preheatTargetTemp", temp}, {"probeEnable", 0},
                        {"userMemberId", "U7"}};
    QJsonObject device{{"cavityTemperature", temp - 10},
                       {"cookingStatus", 2},
                       {"currentTime", 1200},
                       {"door", 0},
                       {"remoteControl", 1},
                       {"error", 0}};
    QJsonObject doc{
        {"state",
         QJsonObject{{"reported", QJsonObject{{"action", 0}, {"control", control}, {"device", device}}}}},
        {"version", version}};
    return QJsonDocument(doc).toJson(QJsonDocument::Compact);
}
} // namespace

// Exit code 1 means the broker or the gateway's first connection did not come up; otherwise the
// figures are printed and the code is 0, whatever they are.
int main(int argc, char** argv) {
    // Must come before the application object, which picks its platform plugin as it is
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    KTTestSupport::isolateStorage();
    QApplication app(argc, argv);
    // As the program does: network managers and threads end before the application object goes.
    const KTAppExit::Scope endsWork;
    KTLog::setMinimumLevel(KTLog::LevelWarning);
    const int rounds = argc > 1 ? atoi(argv[1]) : 1000;

    MosquittoBroker broker;
    if (!broker.start()) {
        std::fprintf(stderr, "mosquitto did not start\n");
        return 1;
    }
    // The ids U7 and D1 come back in the login JSON, in the topics the peers use and in reportDoc,
    // so they have to change together.
    KOUserInfo* session = KOUserInfo::userInfo();
    session->setMember_id("U7");
    session->setNick_name("Chef");
    auto device = std::make_shared<KOOvenDeviceModel>();
    device->setDid("D1");
    session->setDeviceModel(device);
    session->setCurrDeviceModel(device);

    // The oven: answers every command with a report one version up.
    TestMqttPeer oven(broker.port());
    // Shared by the command handler and the soak further down, so report numbers go on rising
    // through the whole run and never repeat.
    std::atomic<qint64> version{1};
    oven.onMessage = [&](const TestMqttPeer::Message& m) {
        const QJsonObject doc = QJsonDocument::fromJson(m.payload).object();
        // A missing key reads as 0, so a payload that is no JSON, or has no desired action, is
        // passed over here as well.
        if (doc.value("state").toObject().value("desired").toObject().value("action").toInt() != 5)
            return;
        // Raised before use: the first answer carries version 2. The new number is what ends the
        // wait in the rounds below.
        oven.publish("$krv/iot/D1/shadow/sub/reported", reportDoc(++version, 180), 1);
    };
    // Subscribed only once the handler is set, so no command can arrive without one.
    oven.subscribe("$krv/iot/U7/D1/shadow/pub/desired");

    KRVMqttMsgService* gateway = KRVMqttMsgService::share();
    KTNotificationCenter::defaultCenter().post(KOLoginUtil::CheckVersionFinishNotification);
    auto config = std::make_shared<KRVMQTTConfigInfos>();
    config->setHost("127.0.0.1");
    config->setPort(QString::number(broker.port()));
    config->setClientID("app_ios_U7_bench");
    config->setUsername("{\"did\":\"D1\",\"uid\":\"U7\"}");
    gateway->connectMQTTServiceWithDevice(device, config);
    if (!KTTestSupport::waitUntil([&] { return gateway->isConnectedSucc(); }, 5000))
        return 1;
    // The condition never holds, so this is a pause of the full 300 ms; the same form is used for
    // the pauses further down.
    KTTestSupport::waitUntil([] { return false; }, 300);

    // The broker's own floor: a bare client publishing the app's command at quality of service 2
    // to a bare echo client that answers it at quality of service 2. Its rounds alternate with the
    // app's, so both meet the machine in the same state.
    TestMqttPeer echo(broker.port(), QStringLiteral("bare-echo"));
    echo.onMessage = [&echo](const TestMqttPeer::Message& m) {
        echo.publish("bench/bare/reply", m.payload, 2);
    };
    echo.subscribe("bench/bare/command", 2);
    TestMqttPeer asker(broker.port(), QStringLiteral("bare-asker"));
    std::atomic<int> echoes{0};
    asker.onMessage = [&echoes](const TestMqttPeer::Message&) { ++echoes; };
    asker.subscribe("bench/bare/reply", 2);
    QByteArray command;

    // Tap to publish: the command call itself (document, session, the client's queue).
    std::vector<double> tap, trip, bare;
    QElapsedTimer timer;
    for (int i = 0; i < rounds; ++i) {
        // Read before the command goes out, so that the answer's version shows as a change from
        // it.
        const qint64 before = gateway->smartOvenShadow().value().dict().value("version").toInteger();
        timer.start();
        gateway->controlSmartOven(QJsonObject{{"targetTemp", 180}, {"cookingMode", 3}}, 5);
        tap.push_back(timer.nsecsElapsed() / 1000.0);
        spinUntil(
            [&] { return gateway->smartOvenShadow().value().dict().value("version").toInteger() != before; });
        // The timer has run on since before the command call, so the trip includes the tap: a 50
        // us call and a report 900 us later give 950 us.
        trip.push_back(timer.nsecsElapsed() / 1000.0);

        // The first round keeps the payload the oven received, and every bare round sends those
        // same bytes, so both paths carry a command of the same size.
        if (command.isEmpty()) {
            const QList<TestMqttPeer::Message> sent = oven.messages();
            command = sent.isEmpty() ? QByteArray("{}") : sent.last().payload;
        }
        const int echoed = echoes;
        timer.start();
        asker.publish("bench/bare/command", command, 2);
        const bool answered = spinUntil([&] { return echoes != echoed; });
        // A round without an answer is left out, so the bare list can be shorter than the number
        // of rounds; its own size is printed with it.
        if (answered)
            bare.push_back(timer.nsecsElapsed() / 1000.0);
    }
    const double bareMedian = median(bare);
    // The guard keeps a run without any echo from dividing by zero. A 900 us trip against a 600 us
    // echo gives 1.50.
    const auto ratio = [bareMedian](double v) { return bareMedian > 0 ? v / bareMedian : 0.0; };
    std::printf("tap-to-publish median: %.1f us (%d commands)\n", median(tap), rounds);
    std::printf("bare broker echo (quality of service 2 both ways), median: %.1f us (%zu commands)\n",
                bareMedian, bare.size());
    std::printf("command-to-report round trip through a plain peer, median: %.1f us (%d commands); "
                "round trip / bare broker echo: %.2f\n",
                median(trip), rounds, ratio(median(trip)));
#ifdef KORVEL_OVENSIM_PATH
    {
        // The same through the testbed's simulated oven: a running programme whose target
        // temperature each command changes; the round trip ends when the report shows it.
        const QString did = QStringLiteral("KRV8A1C2E0001");
        auto simDevice = std::make_shared<KOOvenDeviceModel>();
        simDevice->setDid(did);
        session->setDeviceModel(simDevice);
        session->setCurrDeviceModel(simDevice);
        QProcess sim;
        sim.start(QStringLiteral(KORVEL_OVENSIM_PATH),
                  {"--broker-port", QString::number(broker.port()), "--ovens",
                   KTTestSupport::sourceDir() + "/testbed/ovensim/ovens.json", "--quiet"});
        sim.waitForStarted(5000);
        oven.publish("$krv/testbed/" + did + "/users", QByteArray("[\"U7\"]"), 1);
        KTTestSupport::waitUntil([] { return false; }, 300);
        gateway->connectMQTTServiceWithDevice(simDevice, config);
        KTTestSupport::waitUntil([&] { return gateway->isConnectedSucc(); }, 5000);
        // Both helpers fetch the current shadow on each call, so a wait built on them sees new
        // reports as they come in.
        auto control = [&] { return gateway->smartOvenShadow().value().dict().value("control").toObject(); };
        auto reported = [&] { return gateway->smartOvenShadow().value().dict().value("device").toObject(); };
        // The starting 150 is neither of the targets used in the rounds, so the first round also
        // has a change to wait for.
        gateway->controlSmartOven(QJsonObject{{"recipeMenu", 1}, {"upPipeTemp", 150}, {"upPipeTime", 0}}, 4);
        KTTestSupport::waitUntil([&] { return reported().value("ovenStatus").toInt() == 1; }, 5000);
        std::vector<double> simTrip;
        for (int i = 0; i < rounds; ++i) {
            // Alternates 160 and 161, so the report of the round before can't satisfy this round's
            // wait.
            const int target = 160 + i % 2;
            timer.start();
            gateway->controlSmartOven(QJsonObject{{"upPipeTemp", target}}, 5);
            if (!spinUntil([&] { return control().value("upPipeTemp").toInt() == target; }))
                break;
            // Only completed rounds are kept, since a timeout leaves the loop; the count printed
            // is therefore the list's size.
            simTrip.push_back(timer.nsecsElapsed() / 1000.0);
        }
        std::printf(
            "command-to-report round trip through the oven simulator, median: %.1f us (%zu commands); "
            "round trip / bare broker echo: %.2f\n",
            median(simTrip), simTrip.size(), ratio(median(simTrip)));
        gateway->controlSmartOven(QJsonObject{}, 6);
        gateway->disConnectMQTTService();
        sim.terminate();
        sim.waitForFinished(3000);
        // The session goes back to D1 before the gateway reconnects, because the soak below
        // publishes on D1's topic and waits for the gateway to show those reports.
        session->setDeviceModel(device);
        session->setCurrDeviceModel(device);
        gateway->connectMQTTServiceWithDevice(device, config);
        KTTestSupport::waitUntil([&] { return gateway->isConnectedSucc(); }, 5000);
        KTTestSupport::waitUntil([] { return false; }, 300);
    }
#endif

    // Memory over a long run of reports.
    // Paced in batches of 50 as an oven reports (one every few seconds, compressed), so the
    // figure shows what the app keeps rather than a burst waiting in the queues.
    auto soak = [&](int count) {
        for (int done = 0; done < count; done += 50) {
            // The last batch takes what is left: a count of 120 would go as 50, 50 and 20.
            const int batch = std::min(50, count - done);
            // Worked out before the inner loop raises the version: from 1001, a batch of 50 ends
            // at 1051.
            const qint64 target = version + batch;
            for (int i = 0; i < batch; ++i)
                oven.publish("$krv/iot/D1/shadow/sub/reported", reportDoc(++version, 150 + i % 50), 0);
            KTTestSupport::waitUntil(
                [&] {
                    // Reaching the batch's last version is enough; the versions between need not
                    // be seen one by one.
                    return gateway->smartOvenShadow().value().dict().value("version").toInteger() >= target;
                },
                60000);
        }
    };
    soak(100);
    gateway->redirect()->flush();
    const long after100 = residentKiB();
    // With the first 100 this makes 10,000. The earlier reading is the baseline, taken when the
    // first reports have already been through.
    soak(9900);
    gateway->redirect()->flush();
    const long after10000 = residentKiB();
    std::printf("resident memory after 100 shadows: %ld KiB, after 10000: %ld KiB (%+ld KiB)\n", after100,
                after10000, after10000 - after100);
    // The variable only has to exist, even with an empty value. Two further readings, 10,000
    // reports apart, show whether memory levels off or keeps growing.
    if (qEnvironmentVariableIsSet("KORVEL_BENCH_LONG")) {
        soak(10000);
        gateway->redirect()->flush();
        std::printf("after 20000: %ld KiB\n", residentKiB());
        soak(10000);
        gateway->redirect()->flush();
        std::printf("after 30000: %ld KiB\n", residentKiB());
    }
    std::printf("updates shown: %llu\n", (unsigned long long)gateway->updateCount());
    gateway->disConnectMQTTService();
    return 0;
}
