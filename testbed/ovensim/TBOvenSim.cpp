/*
 * Bridges a set of simulated ovens to an MQTT broker. start() loads the ovens and connects, then
 * run() advances each oven by scaled wall time and publishes whatever documents that produces.
 * Incoming messages arrive on mosquitto's own thread, where handleMessage() sorts them by topic
 * into control lines, account lists and desired documents. Ticks, messages, control lines and
 * finished camera starts all collect an oven's outputs in a list and hand it to emit(). They run
 * on different threads, so m_mutex guards the ovens and the maps keyed by oven id.
 */
#include "TBOvenSim.h"

#include "TBPrivateFile.h"
#include "TBPrivateFolder.h"
#include "TBQrCode.h"
#include "TBScreenPicture.h"

#include <mosquitto.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

using nlohmann::json;

namespace {

// Uses the system clock because the value seeds an oven's timestamps; run() measures its ticks on
// the steady clock instead, which no clock adjustment can move.
long long wallMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Empty pieces are kept, so n separators give n + 1 parts: "a//b" becomes "a", "", "b".
// handleMessage() relies on this when it recognises topics by their number of parts.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    parts.push_back(cur);
    return parts;
}

} // namespace

TBOvenSim::~TBOvenSim() {
    stop();
    if (m_mosq) {
        // The network thread still uses the handle and calls back into this object, so it has to
        // end before the handle is destroyed. Also covers a start() that failed after creating the
        // client.
        mosquitto_loop_stop(m_mosq, true);
        mosquitto_destroy(m_mosq);
    }
}

// Order matters: the ovens are loaded before the network thread starts, because onConnect() walks
// them, and the callbacks are set before connecting so the first connection is not missed. On
// failure it returns false with the reason in error.
bool TBOvenSim::start(const TBOvenSimOptions& options, std::string* error) {
    m_options = options;
    m_speed = options.speed;
    std::ifstream in(options.ovensFile);
    // Parsing without exceptions gives a discarded value for a missing or malformed file, which
    // the array check below turns into the same error as an empty list.
    json ovens = json::parse(in, nullptr, false);
    if (!ovens.is_array() || ovens.empty()) {
        *error = "no ovens in " + options.ovensFile;
        return false;
    }
    for (const auto& o : ovens) {
        // Positional initialisation: the order must follow the fields of TBOven::Identity. Absent
        // keys fall back to empty text or 0.
        TBOven::Identity id{o.value("did", ""),
                            o.value("key", ""),
                            o.value("product_id", 0LL),
                            o.value("product_model", ""),
                            o.value("device_os_version", ""),
                            o.value("device_ecu_version", ""),
                            o.value("device_app_version", "")};
        auto oven = std::make_unique<TBOven>(id, wallMs());
        // The interval counts oven seconds, so setting it to the speed gives about one report per
        // wall second: at speed 60, a 50 ms tick is 3 oven seconds and a report falls due after 60
        // of them.
        oven->setReportEvery(options.speed);
        m_ovens.push_back(std::move(oven));
    }
    writeQrCodes();
    mosquitto_lib_init();
    // The process id keeps client ids apart, since a broker drops an older client when another
    // connects with the same id. The session is clean, so subscriptions do not outlast a
    // connection.
    m_mosq = mosquitto_new(("testbed-ovensim-" + std::to_string(getpid())).c_str(), true, this);
    mosquitto_int_option(m_mosq, MOSQ_OPT_TCP_NODELAY, 1);
    mosquitto_connect_callback_set(m_mosq, &TBOvenSim::onConnect);
    mosquitto_message_callback_set(m_mosq, &TBOvenSim::onMessage);
    // After a lost connection the network thread retries by itself, waiting between 1 and 5
    // seconds.
    mosquitto_reconnect_delay_set(m_mosq, 1, 5, false);
    const int rc = mosquitto_connect(m_mosq, options.brokerHost.c_str(), options.brokerPort, 30);
    if (rc != MOSQ_ERR_SUCCESS) {
        *error = std::string("broker: ") + mosquitto_strerror(rc);
        return false;
    }
    mosquitto_loop_start(m_mosq);
    m_running = true;
    return true;
}

void TBOvenSim::writeQrCodes() {
    // The codes bind the ovens: written only into a folder no one else can read.
    const bool writable = !m_options.qrDir.empty() && TBPrivateFolder::make(m_options.qrDir);
    if (!m_options.qrDir.empty() && !writable)
        std::fprintf(stderr, "ovensim: %s is no private folder of this user's; no codes written there\n",
                     m_options.qrDir.c_str());
    for (const auto& oven : m_ovens) {
        const std::string did = oven->identity().did;
        const std::pair<const char*, std::string> forms[] = {
            {"json", oven->qrJson()}, {"url", oven->qrUrl()}, {"encoded", oven->qrEncoded()}};
        for (const auto& [name, text] : forms) {
            // The loop goes on without a writable folder because printing the codes below does not
            // depend on it.
            if (!writable)
                continue;
            // Each where its name stands: a link planted there is replaced, never written through.
            const std::string base = m_options.qrDir + "/" + did + "-" + name;
            TBPrivateFile::write(base + ".txt", text + "\n");
            TBPrivateFile::write(base + ".png", TBQrCode::png(text, 8));
        }
        // What a phone's camera sees of the oven's display, which shows the encoded form: the
        // picture the app plays as its camera on a machine without one.
        if (writable)
            TBPrivateFile::write(m_options.qrDir + "/" + did + "-screen.png",
                                 TBScreenPicture::png(oven->qrEncoded()));
        if (m_options.printQr) {
            std::printf("ovensim: oven %s (product %lld), binding code:\n%s", did.c_str(),
                        oven->identity().productId, TBQrCode::terminal(oven->qrJson()).c_str());
            std::printf("ovensim:   json    %s\novensim:   url     %s\novensim:   encoded %s\n",
                        oven->qrJson().c_str(), oven->qrUrl().c_str(), oven->qrEncoded().c_str());
        }
    }
    std::fflush(stdout);
}

// Blocks the calling thread until stop(), and returns almost at once if start() has not succeeded,
// as m_running is then still false.
void TBOvenSim::run() {
    auto last = std::chrono::steady_clock::now();
    while (m_running) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto now = std::chrono::steady_clock::now();
        // The time really elapsed is used rather than the nominal 50 ms, so a late tick makes the
        // next step longer and the ovens do not fall behind.
        const double wall = std::chrono::duration<double>(now - last).count();
        last = now;
        // Taken after the sleep and released each round, so messages and control lines get their
        // turn between ticks.
        std::lock_guard lock(m_mutex);
        for (auto& oven : m_ovens) {
            std::vector<TBOven::Output> out;
            oven->advance(wall * m_speed, &out);
            emit(*oven, out);
        }
    }
    // Leaving takes the ovens off line for everyone who listens.
    std::lock_guard lock(m_mutex);
    // Retained, so it replaces the "1" left by onConnect() and later subscribers also learn that
    // the oven is gone.
    for (auto& oven : m_ovens)
        if (m_mosq)
            mosquitto_publish(m_mosq, nullptr, ("$krv/testbed/" + oven->identity().did + "/online").c_str(),
                              1, "0", 1, true);
    if (m_mosq) {
        mosquitto_disconnect(m_mosq);
    }
}

void TBOvenSim::stop() {
    // Only sets an atomic flag, which lets main's signal handler call it. run() notices after its
    // current sleep and then does the signing off itself.
    m_running = false;
}

// Runs on mosquitto's thread after each connection attempt the broker answers. Subscribing here
// rather than in start() restores the subscriptions after a reconnect, which the clean session
// would otherwise lose.
void TBOvenSim::onConnect(mosquitto* m, void* self, int rc) {
    auto* sim = static_cast<TBOvenSim*>(self);
    if (rc != 0)
        return;
    mosquitto_subscribe(m, nullptr, controlTopic, 1);
    // The + stands for exactly one topic level, so a reply id must not contain a slash.
    mosquitto_subscribe(m, nullptr, (std::string(controlTopic) + "/+").c_str(), 1);
    mosquitto_subscribe(m, nullptr, "$krv/testbed/+/users", 1);
    std::lock_guard lock(sim->m_mutex);
    for (auto& oven : sim->m_ovens) {
        const std::string did = oven->identity().did;
        // Phones publish with their user id in the topic, queries may come without it.
        mosquitto_subscribe(m, nullptr, ("$krv/iot/+/" + did + "/shadow/pub/desired").c_str(), 2);
        mosquitto_subscribe(m, nullptr, ("$krv/iot/" + did + "/shadow/pub/desired").c_str(), 2);
        const char* state = oven->online() ? "1" : "0";
        mosquitto_publish(m, nullptr, ("$krv/testbed/" + did + "/online").c_str(), 1, state, 1, true);
    }
    std::printf("ovensim: connected, %zu ovens, speed x%g\n", sim->m_ovens.size(), sim->m_speed.load());
    std::fflush(stdout);
}

void TBOvenSim::onMessage(mosquitto*, void* self, const mosquitto_message* msg) {
    // Copied by length, because the payload is raw bytes and belongs to mosquitto only for the
    // duration of the callback.
    const std::string payload(static_cast<const char*>(msg->payload), static_cast<size_t>(msg->payloadlen));
    static_cast<TBOvenSim*>(self)->handleMessage(msg->topic, payload);
}

// Call with m_mutex held. The pointer stays valid after the call because the ovens are created in
// start() and not removed while the simulator lives; an unknown id gives nullptr.
TBOven* TBOvenSim::find(const std::string& did) {
    for (auto& oven : m_ovens)
        if (oven->identity().did == did)
            return oven.get();
    return nullptr;
}

// Whether a desired document asks for a change (start, modify, stop) rather than a query.
static bool isChange(const json& document) {
    // Each level is checked before it is entered, so malformed documents count as no change and
    // are left for applyDesired() to judge.
    if (!document.is_object() || !document.contains("state") || !document["state"].is_object())
        return false;
    const json& desired = document["state"].value("desired", json());
    if (!desired.is_object() || !desired.contains("action") || !desired["action"].is_number_integer())
        return false;
    const long long action = desired["action"].get<long long>();
    return action == 4 || action == 5 || action == 6;
}

void TBOvenSim::handleMessage(const std::string& topic, const std::string& payload) {
    // command() locks again further down on the same thread, which is why the mutex is recursive.
    std::lock_guard lock(m_mutex);
    const auto parts = split(topic, '/');
    const std::string replyPrefix = std::string(controlTopic) + "/";
    // rfind with position 0 is a prefix test. Control lines are handled first since their topic
    // also has four parts, like the account lists below.
    if (topic == controlTopic || topic.rfind(replyPrefix, 0) == 0) {
        const Answer answer = command(payload);
        std::printf("ovensim: control \"%s\": %s\n", payload.c_str(), answer.text.c_str());
        std::fflush(stdout);
        if (topic != controlTopic) {
            const std::string text = json{{"accepted", answer.accepted}, {"text", answer.text}}.dump();
            // The last topic part is the sender's reply id: a line on controlTopic/send-1 is
            // answered on answerTopic/send-1.
            const std::string to = std::string(answerTopic) + "/" + parts.back();
            mosquitto_publish(m_mosq, nullptr, to.c_str(), static_cast<int>(text.size()), text.data(), 1,
                              false);
        }
        return;
    }
    // $krv/testbed/<did>/users: who is bound to the oven, as the cloud keeps it.
    if (parts.size() == 4 && parts[1] == "testbed" && parts[3] == "users") {
        json uids = json::parse(payload, nullptr, false);
        auto& users = m_users[parts[2]];
        // Indexing creates the entry even if the list turns out empty or unreadable. From then on
        // the oven counts as known to the cloud, and with an empty set it refuses changes from
        // everyone.
        auto& bound = m_bound[parts[2]];
        users.clear();
        bound.clear();
        if (uids.is_array())
            for (const auto& u : uids)
                if (u.is_string()) {
                    users.insert(u.get<std::string>());
                    bound.insert(u.get<std::string>());
                }
        return;
    }
    // $krv/iot/[<uid>/]<did>/shadow/pub/desired
    std::string did, uid;
    // With a user id the topic splits into seven parts, without one into six. Any other shape
    // leaves did empty.
    if (parts.size() == 7 && parts[1] == "iot") {
        uid = parts[2];
        did = parts[3];
    } else if (parts.size() == 6 && parts[1] == "iot") {
        did = parts[2];
    }
    TBOven* oven = find(did);
    if (!oven)
        return;
    json document = json::parse(payload, nullptr, false);
    std::string reason;
    std::vector<TBOven::Output> out;
    if (document.is_discarded()) {
        reason = "not JSON";
    } else {
        // The user id in the topic takes precedence; the one in the document only fills in when
        // the topic has none.
        if (uid.empty() && document.is_object() && document.contains("uid") && document["uid"].is_string())
            uid = document["uid"].get<std::string>();
        // An oven takes changes only from the accounts bound to it, as far as the cloud has told
        // (an account the cloud has let go may still be on the broker). Queries stay answered.
        if (isChange(document) && m_bound.count(did) && !m_bound[did].count(uid)) {
            std::fprintf(stderr, "ovensim: refused document on %s: account \"%s\" is not bound\n",
                         topic.c_str(), uid.c_str());
            return;
        }
        // Whoever addresses the oven, even with a query, hears its events from now on, until the
        // next account list replaces the set.
        if (!uid.empty())
            m_users[did].insert(uid);
        if (oven->applyDesired(document, &out, &reason)) {
            reason.clear();
            // The phone asks for the picture with its public address and the live-video change
            // (optType 7, a number or a numeric text); the oven then streams and reports where.
            const json& c = document["state"]["desired"].value("control", json::object());
            const json opt = c.is_object() ? c.value("optType", json()) : json();
            const bool liveVideo = (opt.is_number_integer() && opt.get<long long>() == 7) ||
                                   (opt.is_string() && opt.get<std::string>() == "7");
            if (liveVideo && c.contains("pullLiveIp") && c["pullLiveIp"].is_string() &&
                !c["pullLiveIp"].get<std::string>().empty())
                startCamera(did);
        }
    }
    // From here an empty reason means accepted. Otherwise the outputs are dropped and the sender
    // gets no reply, only the console line.
    if (!reason.empty()) {
        std::fprintf(stderr, "ovensim: ignored document on %s: %s\n", topic.c_str(), reason.c_str());
        return;
    }
    emit(*oven, out);
}

// Call with m_mutex held, as it reads m_users. Outputs go out in list order: a reported shadow
// once on the oven's topic, an event once per listening account.
void TBOvenSim::emit(TBOven& oven, const std::vector<TBOven::Output>& outputs) {
    const std::string did = oven.identity().did;
    for (const auto& o : outputs) {
        if (o.kind == TBOven::Output::Reported) {
            const std::string text = o.document.dump(2);
            const std::string topic = "$krv/iot/" + did + "/shadow/sub/reported";
            mosquitto_publish(m_mosq, nullptr, topic.c_str(), static_cast<int>(text.size()), text.data(), 2,
                              false);
        } else {
            const std::string text = o.document.dump(2);
            for (const auto& uid : m_users[did]) {
                const std::string topic = "$krv/iot/" + uid + "/" + did + "/biz/event";
                mosquitto_publish(m_mosq, nullptr, topic.c_str(), static_cast<int>(text.size()), text.data(),
                                  2, false);
            }
            // Each event also refreshes the retained state, so subscribers who come later see the
            // same as those who heard the event.
            const char* state = oven.online() ? "1" : "0";
            mosquitto_publish(m_mosq, nullptr, ("$krv/testbed/" + did + "/online").c_str(), 1, state, 1,
                              true);
        }
    }
}

// Call with m_mutex held. Returns at once; the script runs on a detached thread that keeps using
// this object, so the simulator must outlive it.
void TBOvenSim::startCamera(const std::string& did) {
    if (m_options.cameraScript.empty() || m_cameraStarting.count(did))
        return;
    // Marked before the thread starts, so repeated requests from a phone do not launch the script
    // again while one start is under way.
    m_cameraStarting.insert(did);
    const unsigned resets = m_resets[did];
    // nginx and ffmpeg take a moment to come up; the oven reports the address once they have.
    std::thread([this, did, resets] {
        const std::string cmd = "'" + m_options.cameraScript + "' start " +
                                std::to_string(m_options.cameraPort) + " '" + did + "' '" + m_options.runDir +
                                "' 2>>'" + m_options.runDir + "/camera.log'";
        std::string url;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[512];
            // Each read overwrites the last, so only the script's final line counts as the address
            // and earlier output is ignored.
            while (std::fgets(buf, sizeof buf, p))
                url = buf;
            pclose(p);
        }
        while (!url.empty() && (url.back() == '\n' || url.back() == '\r'))
            url.pop_back();
        // Locked only now: the script may take seconds, and the ovens must keep ticking and
        // answering meanwhile.
        std::lock_guard lock(m_mutex);
        // An oven reset meanwhile was never asked for this stream.
        if (m_resets[did] != resets)
            return;
        m_cameraStarting.erase(did);
        if (TBOven* oven = find(did)) {
            std::vector<TBOven::Output> out;
            oven->setStreamUrl(url.rfind("rtmp://", 0) == 0 ? url : "", &out);
            emit(*oven, out);
        }
    }).detach();
}

// Called from the console thread and from handleMessage(). Lists are answered here, "speed" acts
// on all ovens, and everything else goes to one oven's control().
TBOvenSim::Answer TBOvenSim::command(const std::string& rawLine) {
    std::lock_guard lock(m_mutex);
    std::string line = rawLine;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    std::istringstream in(line);
    std::string first;
    in >> first;
    if (first.empty())
        return {false, "empty command"};
    if (first == "ovens" || first == "status") {
        std::string text;
        for (auto& oven : m_ovens)
            text += (text.empty() ? "" : "\n") + oven->identity().did +
                    (first == "status" ? " " + oven->reportedDocument().dump() : "");
        return {true, text};
    }
    TBOven* oven = find(first);
    std::string rest = line;
    // "<did> door open" leaves "door open" for that oven. Without a known id the whole line goes
    // to the first oven, which exists because start() refuses an empty list.
    if (oven) {
        rest = line.substr(line.find(first) + first.size());
        rest.erase(0, rest.find_first_not_of(' '));
    } else {
        oven = m_ovens.front().get();
    }
    std::istringstream restIn(rest);
    std::string cmd;
    restIn >> cmd;
    // The ovens share one clock, so the factor named after an oven id is every oven's.
    if (cmd == "speed") {
        double factor = 0;
        std::string extra;
        // The second read must fail, so "speed 60" passes while "speed 60 x", "speed 0" and "speed
        // fast" are refused.
        if (!(restIn >> factor) || (restIn >> extra) || factor <= 0 || factor > 100000)
            return {false, "speed needs one factor above 0 and at most 100000"};
        m_speed = factor;
        for (auto& o : m_ovens) {
            // Moves the report interval along with the factor, keeping about one report per wall
            // second as in start().
            o->setReportEvery(factor);
            std::vector<TBOven::Output> announced;
            o->announceClock(&announced);
            emit(*o, announced);
        }
        return {true, "ok"};
    }
    std::vector<TBOven::Output> out;
    std::string reason;
    if (!oven->control(rest, &out, &reason))
        return {false, reason};
    // Reached only when the oven accepted the line. Raising the count makes a camera start still
    // running discard its address, and clearing the mark lets a new request start the camera
    // straight away.
    if (cmd == "reset") {
        const std::string& did = oven->identity().did;
        ++m_resets[did];
        m_cameraStarting.erase(did);
    }
    emit(*oven, out);
    return {true, "ok"};
}
