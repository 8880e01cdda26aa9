#pragma once

#include "TBCloudEvents.h"
#include "TBCloudPush.h"
#include "TBCloudStore.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace httplib {
class SSLServer;
struct Request;
struct Response;
} // namespace httplib

struct TBCloudOptions {
    std::string dataDir;   // database, certificate, keys, outbox, uploaded pictures
    std::string staticDir; // pictures and pages the cloud serves under /app/static
    std::string ovensFile; // the ovens the cloud knows (shared with the simulator)
    std::string qrDir;     // where each sharing code issued is written as a camera picture; empty: not
    std::string host = "127.0.0.1";
    int port = 0; // 0: any free port
    std::string brokerHost = "127.0.0.1";
    int brokerPort = 0; // 0: no broker; events are only logged
    long long sessionTtlMs = 30LL * 24 * 3600 * 1000;
    long long codeTtlMs = 5 * 60 * 1000;
    long long codeResendMs = 60 * 1000;
    long long passwordFreshnessMs = 5 * 60 * 1000;
    long long verifiedWindowMs = 10 * 60 * 1000;
    long long shareKeyTtlMs = 5 * 60 * 1000;
};

// The local stand-in for the maker's REST service: the envelope, the account and device endpoints
// and the broker configuration, over HTTPS on loopback. Every route is one handler in the table of
// TBCloudServer.cpp; later features add theirs there.
class TBCloudServer {
public:
    TBCloudServer();
    ~TBCloudServer();

    // Opens the data, makes the keys on first start and binds the port. No request is served yet.
    bool start(const TBCloudOptions& options, std::string* error);
    // Serves until stop(); call on a thread of its own (or the main thread of the program).
    void run();
    void stop();
    // True while run() is serving. A stop() before that is not seen by run(), which then serves on.
    bool isServing() const;

    int port() const { return m_port; }
    std::string baseUrl() const; // "https://127.0.0.1:<port>/app"
    std::string pushUrl() const; // "https://127.0.0.1:<port>/push", where installations listen
    std::string certificatePath() const { return m_options.dataDir + "/cert.pem"; }
    std::string accountPublicKey() const { return m_publicKey; }
    // How long after a code the same number and purpose are refused another ("too often"), from
    // now on; suites that check the app's own window set it to 0.
    void setCodeResendMs(long long ms) { m_codeResendMs = ms; }

    using Params = nlohmann::json;
    struct Call;
    using Handler = std::function<void(Call&)>;

private:
    void route(const char* method, const std::string& path, bool needsSession, Handler handler);
    void installRoutes();
    void loadOvens();

    // account
    void sendCode(Call& c);
    void verifyCode(Call& c);
    void loginByCode(Call& c);
    void loginByPassword(Call& c);
    void logout(Call& c);
    void userInfo(Call& c);
    void resetPassword(Call& c);
    void modifyPassword(Call& c);
    void modifyPhone(Call& c);
    void modifyNickname(Call& c);
    void modifyPhoto(Call& c);
    void modifyLanguage(Call& c);
    // The open id behind an outside account's code ("third_code" of "third_type").
    static std::string thirdAccountId(long long type, const std::string& code);
    // Whether the user already has another account of the request's provider.
    bool linkedToOtherThirdAccount(Call& c, long long userId);
    void thirdLogin(Call& c);
    void thirdLoginBindPhone(Call& c);
    void thirdBind(Call& c);
    void thirdBindInfos(Call& c);
    void thirdUnbind(Call& c);
    // devices
    void bindDevice(Call& c);
    void deviceList(Call& c);
    void renameDevice(Call& c);
    void unbindDevice(Call& c);
    void updateSwitch(Call& c);
    void deviceInfos(Call& c);
    void feedback(Call& c);
    void shareQrCode(Call& c);
    // messages
    void messagesQuery(Call& c);
    void messagesBatchDelete(Call& c);
    void messageReadFlag(Call& c);
    void seedMessages(long long userId);
    // push
    void pushStream(Call& c);
    // Records a device reminder of the oven (an event code of TBCloudEvents, or "device_bind")
    // for each account bound to it whose switch for it is on, in the account's language, and
    // pushes it to the account's installations. The second form is for a request that already
    // holds m_lock.
    void recordReminder(const std::string& did, const std::string& eventCode);
    void recordReminderLocked(const std::string& did, const std::string& eventCode);
    // recipes
    void recipeList(Call& c);
    void recipeInfos(Call& c);
    void favoriteInsert(Call& c);
    void favoriteDelete(Call& c);
    void favoriteList(Call& c);
    void favoriteDeleteAll(Call& c);
    // camera
    void livePlayUrl(Call& c);
    // system
    void configInfos(Call& c);
    void upgradeDetect(Call& c);

    // helpers
    void signIn(Call& c, long long userId, const std::string& mobileId, bool confirm);
    int checkCode(const std::string& phone, int purpose, const std::string& code);
    void consumeCode(const std::string& phone, int purpose);
    bool hasVerified(const std::string& phone, int purpose);
    int decryptPassword(const std::string& cipher, std::string* password);
    long long userByPhone(const std::string& phone, bool create, const std::string& lang = "zh_CN");
    nlohmann::json userRecord(long long userId);
    nlohmann::json deviceRecord(const nlohmann::json& row);
    bool userHasDevice(long long userId, const std::string& did);
    void publishDeviceUsers(const std::string& did);
    void publishBizEvent(long long userId, const std::string& did, const nlohmann::json& event);
    std::string expand(const std::string& text) const;
    nlohmann::json expandAll(const nlohmann::json& value) const;
    bool isFavorite(const std::string& did, const std::string& cookId);

    TBCloudOptions m_options;
    std::atomic<long long> m_codeResendMs{0};
    TBCloudStore m_store;
    TBCloudEvents m_events;
    TBCloudPush m_push; // outlives the server, whose running streams read it
    std::unique_ptr<httplib::SSLServer> m_server;
    std::mutex m_lock; // one request at a time: the store's statements of a request see a stable state
    // Set through "/testbed/confirm-first": calls to this path without "login_confirm_flag" true
    // are answered with this code and message, as a service that asks before it goes on.
    struct ConfirmFirst {
        std::string path;
        int code = 0;
        std::string message;
    } m_confirmFirst;
    std::string m_publicKey;
    // Per oven: who was last handed the play address, and when (ms since 1970).
    struct LiveHandout {
        long long userId = 0;
        long long atMs = 0;
    };
    std::map<std::string, LiveHandout> m_liveHandouts;
    int m_port = 0;
};
