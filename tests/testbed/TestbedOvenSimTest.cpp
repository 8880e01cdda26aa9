// The oven simulator as a program, through a real mosquitto: commands in, reported states out.
#include "TBTestKit.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

using nlohmann::json;

namespace {

const std::string kDid = "KRV8A1C2E0001";
const std::string kDesired = "$krv/iot/U7/" + kDid + "/shadow/pub/desired";
const std::string kReported = "$krv/iot/" + kDid + "/shadow/sub/reported";

class OvenSimFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_broker.start());
        m_sim.setProcessChannelMode(QProcess::SeparateChannels);
        KTTestSupport::endWithTest(m_sim);
        m_sim.start(QStringLiteral(TB_OVENSIM_BIN),
                    {QStringLiteral("--broker-port"), QString::number(m_broker.port()),
                     QStringLiteral("--ovens"),
                     KTTestSupport::sourceDir() + QStringLiteral("/testbed/ovensim/ovens.json"),
                     QStringLiteral("--speed"), QStringLiteral("300"), QStringLiteral("--quiet")});
        ASSERT_TRUE(m_sim.waitForStarted(KTTestSupport::realPartDeadlineMs));
        ASSERT_TRUE(m_client.connect(m_broker.port()));
        m_client.subscribe(kReported);
        m_client.subscribe("$krv/iot/U7/" + kDid + "/biz/event");
        // The simulator is ready once it answers a shadow query.
        ASSERT_TRUE(KTTestSupport::waitUntil([&] {
            m_client.publish(kDesired, query(1).dump());
            return m_client.waitFor([](const auto& m) { return m.topic == kReported; }, 200).has_value();
        }));
        // A probe answered after its 200 ms is answered all the same, into the test's own reports.
        // The simulator answers in order, so once a query of another kind is answered, every
        // earlier probe's answer is in.
        m_client.publish(kDesired, query(2).dump());
        ASSERT_TRUE(m_client.waitFor([](const auto& m) {
            return m.topic == kReported && m.json()["state"]["reported"]["action"] == 2;
        }));
        m_client.clear();
    }
    void TearDown() override {
        m_sim.terminate();
        if (!m_sim.waitForFinished(3000))
            m_sim.kill();
    }

    static json query(int action) {
        return {{"state", {{"desired", {{"action", action}}}}},
                {"timestamp", 1},
                {"clientToken", "0"},
                {"version", 0},
                {"did", kDid},
                {"uid", "U7"}};
    }
    static json command(int action, const json& control) {
        return {{"state", {{"desired", {{"control", control}, {"action", action}}}}}, {"version", 0}};
    }
    std::vector<json> reports() {
        std::vector<json> out;
        for (const auto& m : m_client.messages())
            if (m.topic == kReported)
                out.push_back(m.json());
        return out;
    }
    void control(const std::string& line) { m_client.publish("$krv/testbed/ovensim/control", line); }

    TBTestKit::Broker m_broker;
    TBTestKit::Client m_client;
    QProcess m_sim;
};

} // namespace

TEST_F(OvenSimFixture, StartCommandProducesTheReportedStatesInOrder) {
    m_client.publish(kDesired, command(4, {{"recipeMenu", 8},
                                           {"upPipeTemp", 180},
                                           {"upPipeTime", 300},
                                           {"preheatEnable", 1},
                                           {"downPipeEnable", 1},
                                           {"userMemberId", "U7"}})
                                   .dump(2));
    auto waitStatus = [&](int status) {
        return m_client
            .waitFor([&](const auto& m) {
                const json j = m.json();
                return m.topic == kReported && j["state"]["reported"]["device"]["cookingStatus"] == status;
            })
            .has_value();
    };
    ASSERT_TRUE(waitStatus(2)) << "preheat reaches its temperature under the time factor";
    control(kDid + " food load");
    ASSERT_TRUE(waitStatus(5));

    std::vector<int> statuses;
    long long lastVersion = 0;
    for (const json& r : reports()) {
        const int s = r["state"]["reported"]["device"]["cookingStatus"];
        if (statuses.empty() || statuses.back() != s)
            statuses.push_back(s);
        EXPECT_GT(r["version"].get<long long>(), lastVersion) << "version rises on every change";
        lastVersion = r["version"];
    }
    EXPECT_EQ(statuses, (std::vector<int>{1, 2, 3, 7, 5}));
}

TEST_F(OvenSimFixture, ChangeCommandsComeBackAsTheReportedState) {
    auto waitReport = [&](const std::function<bool(const json&)>& pred) {
        return m_client
            .waitFor(
                [&](const auto& m) { return m.topic == kReported && pred(m.json()["state"]["reported"]); })
            .has_value();
    };
    m_client.publish(
        kDesired,
        command(4, {{"recipeMenu", 2}, {"upPipeTemp", 90}, {"recipeGear", 1}, {"upPipeTime", 21600}}).dump());
    ASSERT_TRUE(waitReport([](const json& r) { return r["device"]["cookingStatus"] == 3; }));
    // The slow-cook gear: temperatures as texts, the gear as a number.
    m_client.publish(
        kDesired,
        command(5, {{"upPipeTemp", "120"}, {"downPipeTemp", "120"}, {"recipeGear", 2}, {"optType", 5}})
            .dump());
    ASSERT_TRUE(waitReport([](const json& r) {
        return r["action"] == 5 && r["control"]["upPipeTemp"] == 120 && r["control"]["recipeGear"] == 2 &&
               r["control"]["optType"] == 5;
    }));
    // A probe target with the open-ended sentinel.
    control(kDid + " probe in");
    m_client.publish(kDesired, command(5, {{"probeTargetTemp", 70},
                                           {"probeEnable", 1},
                                           {"probeTime", 2147483647},
                                           {"upPipeTime", 0},
                                           {"downPipeTime", 0},
                                           {"optType", 3}})
                                   .dump());
    ASSERT_TRUE(waitReport([](const json& r) {
        return r["control"]["optType"] == 3 && r["control"]["probeEnable"] == 1 &&
               r["control"]["probeTargetTemp"] == 70 && r["control"]["probeTime"] == 2147483647LL &&
               r["control"]["upPipeTime"] == 0 && r["device"]["cookingStatus"] == 3;
    }));
    // Cancel: an empty control with the stop action.
    m_client.publish(kDesired, command(6, json::object()).dump());
    ASSERT_TRUE(waitReport([](const json& r) {
        return r["action"] == 6 && r["device"]["ovenStatus"] == 0 && r["control"]["recipeMenu"] == 0;
    }));
}

TEST_F(OvenSimFixture, QueriesAreAnsweredWithAndWithoutTheUserSegment) {
    m_client.publish("$krv/iot/" + kDid + "/shadow/pub/desired", query(2).dump());
    auto list = m_client.waitFor([](const auto& m) { return m.json()["state"]["reported"]["action"] == 2; });
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->json()["state"]["reported"]["tempList"]["ovenTempList"].is_array());
}

TEST_F(OvenSimFixture, BadDocumentsAreIgnoredAndLogged) {
    m_client.publish(kDesired, "{not json");
    m_client.publish(kDesired, json{{"state", {{"desired", {{"action", 9}}}}}}.dump());
    m_client.publish(kDesired, query(1).dump()); // a good one after them still gets its answer
    ASSERT_TRUE(m_client.waitFor([](const auto& m) { return m.topic == kReported; }));
    EXPECT_EQ(reports().size(), 1u);
    QByteArray err;
    ASSERT_TRUE(KTTestSupport::waitUntil([&] {
        err += m_sim.readAllStandardError();
        return err.count("ignored document") >= 2;
    })) << err.toStdString();
}

TEST_F(OvenSimFixture, OnlineEventsReachTheBoundUsers) {
    m_client.publish("$krv/testbed/" + kDid + "/users", "[\"U7\"]");
    control(kDid + " offline");
    auto off =
        m_client.waitFor([](const auto& m) { return m.topic.find("/biz/event") != std::string::npos; });
    ASSERT_TRUE(off);
    EXPECT_EQ(off->json()["eventType"], "onlineType");
    EXPECT_EQ(off->json()["body"]["online"], false);
    // Off line the oven answers nothing.
    m_client.clear();
    m_client.publish(kDesired, query(1).dump());
    EXPECT_FALSE(m_client.waitFor([](const auto& m) { return m.topic == kReported; }, 300));
    control(kDid + " online");
    auto on = m_client.waitFor([](const auto& m) { return m.json()["body"]["online"] == true; });
    ASSERT_TRUE(on);
}

// Once the cloud has said who is bound to the oven, a change from any other account (one the cloud
// has just let go, still on the broker) is refused and logged, while the bound accounts' changes
// and everyone's queries are answered. The camera viewer clear of an unbound account is the case
// that matters: it would end another account's viewing mid-cook.
TEST_F(OvenSimFixture, ChangesComeOnlyFromTheAccountsTheCloudBoundToTheOven) {
    const auto viewer = [&](const std::string& uid, const std::string& who) {
        m_client.publish("$krv/iot/" + uid + "/" + kDid + "/shadow/pub/desired",
                         command(5, {{"pullLiveUser", who}, {"optType", 7}}).dump());
    };
    const auto lastViewer = [&] {
        const std::vector<json> all = reports();
        return all.empty() ? json() : all.back()["state"]["reported"]["control"]["pullLiveUser"];
    };
    // Before the cloud says anything, the oven takes anyone's change (a simulator without a cloud).
    viewer("U9", "U9$Bo");
    ASSERT_TRUE(m_client.waitFor([](const auto& m) {
        return m.topic == kReported && m.json()["state"]["reported"]["control"]["pullLiveUser"] == "U9$Bo";
    }));
    // U7 and U9 bound; then the cloud lets U7 go.
    m_client.publish("$krv/testbed/" + kDid + "/users", R"(["U7","U9"])");
    m_client.publish("$krv/testbed/" + kDid + "/users", R"(["U9"])");
    m_client.clear();
    viewer("U7", "");
    m_client.publish("$krv/iot/" + kDid + "/shadow/pub/desired", command(6, json::object()).dump());
    // The query after them is answered, in order: the refused changes left the viewer as it was.
    m_client.publish(kDesired, query(1).dump());
    ASSERT_TRUE(m_client.waitFor([](const auto& m) { return m.topic == kReported; }));
    EXPECT_EQ(reports().size(), 1u) << "only the query was answered";
    EXPECT_EQ(lastViewer(), "U9$Bo");
    QByteArray err;
    ASSERT_TRUE(KTTestSupport::waitUntil([&] {
        err += m_sim.readAllStandardError();
        return err.count("is not bound") >= 2;
    })) << err.toStdString();
    // The bound account's change is taken.
    m_client.clear();
    viewer("U9", "");
    ASSERT_TRUE(m_client.waitFor([](const auto& m) {
        return m.topic == kReported && m.json()["state"]["reported"]["control"]["pullLiveUser"] == "";
    }));
}

// A line sent from a shell with --send comes back with the simulator's answer: "ok" and status 0
// when it took effect, why it was refused and status 1 when not.
TEST_F(OvenSimFixture, SendPrintsTheSimulatorsAnswer) {
    struct Case {
        std::string line;
        int status;
        std::string out; // stdout, then stderr
        std::string err;
    };
    const Case cases[] = {
        {kDid + " door open", 0, "ok\n", ""},
        {"door sideways", 1, "", "ovensim: refused: door open|close\n"},
        {kDid + " bake now", 1, "", "ovensim: refused: unknown command: bake\n"},
        {"speed 40", 0, "ok\n", ""},
        {kDid + " speed 2", 0, "ok\n", ""},
        {kDid + " speed fast", 1, "",
         "ovensim: refused: speed needs one factor above 0 and at most 100000\n"},
        {"speed 0", 1, "", "ovensim: refused: speed needs one factor above 0 and at most 100000\n"},
        {"ovens", 0, kDid + "\nKRV8A1C2E0002\n", ""},
    };
    for (const Case& c : cases) {
        QProcess send;
        send.start(QStringLiteral(TB_OVENSIM_BIN),
                   {QStringLiteral("--broker-port"), QString::number(m_broker.port()),
                    QStringLiteral("--send"), QString::fromStdString(c.line)});
        ASSERT_TRUE(send.waitForFinished(KTTestSupport::realPartDeadlineMs)) << c.line;
        EXPECT_EQ(send.exitStatus(), QProcess::NormalExit) << c.line;
        EXPECT_EQ(send.exitCode(), c.status) << c.line;
        EXPECT_EQ(send.readAllStandardOutput().toStdString(), c.out) << c.line;
        EXPECT_EQ(send.readAllStandardError().toStdString(), c.err) << c.line;
    }
    // The accepted lines took effect: the door is open, and the oven clock runs at the last factor
    // accepted, 2 (it started at 300): over a measured wall interval it gains about twice that.
    auto ovenClock = [&] {
        m_client.clear();
        m_client.publish(kDesired, query(1).dump());
        auto report = m_client.waitForBlocking([](const auto& m) { return m.topic == kReported; }, 5000);
        EXPECT_TRUE(report);
        return report ? report->json() : json();
    };
    QElapsedTimer wall;
    wall.start();
    const json first = ovenClock();
    EXPECT_EQ(first["state"]["reported"]["device"]["door"], 1);
    ASSERT_FALSE(m_client.waitFor([](const auto&) { return false; }, 400)); // lets wall time pass
    const json second = ovenClock();
    const double ovenMs = second["timestamp"].get<double>() - first["timestamp"].get<double>();
    EXPECT_GT(ovenMs, 0);
    EXPECT_LT(ovenMs, 20.0 * static_cast<double>(wall.elapsed())) << "the clock still runs at x300";
}

// Without a simulator on the broker nothing answers, and --send says so rather than passing quietly.
TEST(OvenSimSend, NoSimulatorIsAFailure) {
    TBTestKit::Broker broker;
    ASSERT_TRUE(broker.start());
    QProcess send;
    send.start(QStringLiteral(TB_OVENSIM_BIN),
               {QStringLiteral("--broker-port"), QString::number(broker.port()), QStringLiteral("--send"),
                QStringLiteral("door open")});
    ASSERT_TRUE(send.waitForFinished(KTTestSupport::realPartDeadlineMs));
    EXPECT_EQ(send.exitCode(), 1);
    EXPECT_EQ(send.readAllStandardOutput().toStdString(), "");
    EXPECT_EQ(send.readAllStandardError().toStdString(),
              "ovensim: no answer from the simulator on port " + std::to_string(broker.port()) + "\n");
}

// Desired-to-reported round trip through the broker on loopback (the figure in the closing note).
TEST_F(OvenSimFixture, RoundTripFigure) {
    std::vector<double> ms;
    for (int i = 0; i < 50; ++i) {
        m_client.clear();
        const auto t0 = std::chrono::steady_clock::now();
        m_client.publish(kDesired, query(1).dump(2));
        auto got = m_client.waitForBlocking([](const auto& m) { return m.topic == kReported; }, 20000);
        ASSERT_TRUE(got);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("round trip desired->reported: median %.2f ms, p90 %.2f ms (50 queries, QoS 2)\n", ms[25],
                ms[45]);
    EXPECT_LT(ms[25], 100.0);
}
