#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

struct mosquitto;

// The cloud's own link to the broker: it tells phones about sign-ins elsewhere and unbinding, tells
// the oven simulator who is bound to each oven, and listens to the ovens' on-line state so the device
// list can report it, and to their reported camera fields so the play-address route knows who watches.
// It also turns what the ovens report into device reminders (preheat finished, one minute left,
// cooking finished, a new version being installed) for the cloud to record and push.
// Without a broker the cloud still works; the events are then only logged.
class TBCloudEvents {
public:
    // Called on the broker's thread with the oven and the reminder's event code
    // ("warm_up_finish", "count_down", "cook_finish", "system_upgrade"), never under this
    // object's lock. Set before connect().
    using ReminderHandler = std::function<void(const std::string& did, const std::string& eventCode)>;
    void setReminderHandler(ReminderHandler handler) { m_reminder = std::move(handler); }

    TBCloudEvents() = default;
    ~TBCloudEvents();

    bool connect(const std::string& host, int port, std::string* error);
    void stop();
    bool connected() const { return m_mosq != nullptr; }

    void publish(const std::string& topic, const std::string& payload, bool retain = false);

    // The last on-line state an oven announced: 1 on line, 0 off line, -1 not known.
    int deviceOnline(const std::string& did);

    // What an oven last reported of its camera: the stream address (device "pullLiveUrl"), the
    // registered viewer (control "pullLiveUser", "<member id>$<name>", "" for nobody) and when that
    // viewer last changed (ms since 1970, 0 when never seen).
    struct LiveState {
        std::string pullLiveUrl;
        std::string pullLiveUser;
        long long viewerChangedMs = 0;
    };
    LiveState liveState(const std::string& did);

private:
    static void onConnect(mosquitto* m, void* self, int rc);
    static void onMessage(mosquitto* m, void* self, const struct mosquitto_message* msg);
    void onReported(const std::string& did, const std::string& payload);
    // Under m_mutex: takes one reported document of the oven, adding the reminders it gives.
    void follow(const std::string& did, const nlohmann::json& reported, std::vector<std::string>* reminders);

    // What an oven last reported of its programme, to tell one report's change from the next.
    struct Programme {
        int cookingStatus = -1; // -1: nothing seen yet
        int ovenStatus = -1;
        bool minuteLeftSaid = false;
    };

    mosquitto* m_mosq = nullptr;
    ReminderHandler m_reminder;
    std::map<std::string, Programme> m_programmes;
    std::mutex m_mutex;
    std::map<std::string, int> m_online;
    std::map<std::string, LiveState> m_live;
};
