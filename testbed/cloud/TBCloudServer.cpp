/*
 * Answers the app's HTTPS calls for accounts, ovens, messages, recipes, favourites and the camera
 * from the database in m_store. start() prepares folders, keys, store, broker link and routes and
 * binds the port; run() then serves until stop(). A call passes through the wrapper that route()
 * builds: it gathers the parameters, takes m_lock, checks the session where one is needed and runs
 * one handler, which answers through its Call. Events leave through m_events, and the ovens'
 * reminders come in on the broker's thread through recordReminder(), which takes the same lock
 * before storing and pushing them.
 */
#include "TBCloudServer.h"
#include "TBCloudRecipes.h"

#include "TBCloudCrypto.h"
#include "TBCloudTexts.h"
#include "TBPrivateFile.h"
#include "TBPrivateFolder.h"
#include "TBQrCode.h"
#include "TBScreenPicture.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <sys/stat.h>

using nlohmann::json;
namespace fs = std::filesystem;

// The most message ids one batch delete takes; the app sends a longer list as several requests.
constexpr long TBMessagesDeleteMax = 200;

// Result codes of the envelope. The app reacts to several of them by number; the rest only show
// their message. testbed/README.md lists them all.
enum TBCode : int {
    TBCodeOk = 0,
    TBCodeNoUpdate = 1,
    // Two ways a session fails in route(): 1003 when its time has run out, 231 when the token is
    // unknown or was revoked, for instance by a sign-out, a takeover or a password reset.
    TBCodeSessionExpired = 1003,
    TBCodeSessionRevoked = 231,
    TBCodeBadRequest = 10001,
    // The caller is bound to this oven already; 60105 is the answer when the oven's own key is
    // sent while another account holds the oven.
    TBCodeAlreadyBound = 20004,
    TBCodeNotRegistered = 60002,
    // 60003 says that the phone number belongs to another account, 60004 that the number's account
    // already has a different outside account of the same provider.
    TBCodePhoneBoundAlt = 60003,
    TBCodePhoneBound = 60004,
    TBCodeThirdAccountBound = 60008,
    TBCodeThirdNotBound = 60009,
    TBCodeUsePhoneCode = 60011,
    TBCodeWrongPassword = 60012,
    TBCodeWrongCode = 60013,
    // Covers each way the encrypted password text can fail, from a text that does not decrypt to a
    // time outside the window. A wrong password in a good text is 60012.
    TBCodeStalePassword = 60014,
    TBCodeLoggedInElsewhere = 60015,
    TBCodeBadPhone = 60016,
    TBCodeTooFrequent = 60017,
    // The usual answer when the caller has no binding to the oven it names, whether it was unbound
    // or never theirs.
    TBCodeDeviceCleared = 60101,
    TBCodeBindKeyInvalid = 60104,
    TBCodeBoundToOther = 60105,
    TBCodeShareKeyExpired = 60110,
    // The camera is taken: another user watches (text in "msg") or is starting to (text in
    // "message").
    TBCodeLiveInUse = 202,
    TBCodeLiveStarting = 204,
};

// One request on its way through route() and its handler. It refers to the library's request and
// response, so it must not outlive the wrapper's call; a stream that goes on afterwards, as in
// pushStream(), keeps copies of what it needs. userId and token stay 0 and empty on routes that
// need no session.
struct TBCloudServer::Call {
    const httplib::Request& req;
    httplib::Response& res;
    // Query, form and JSON body fields together, so a handler need not care which way a value
    // came; str(), integer() and boolean() even out the types.
    json params = json::object();
    long long userId = 0;
    std::string token;
    // Set by whatever writes the answer. A handler that fills res itself has to set it too, or
    // route() replaces its answer with a 500.
    bool answered = false;

    // The language the request asks for, as its "lang" header names it.
    std::string lang() const { return req.get_header_value("lang"); }
    // The answer's own text in the language the request asks for.
    std::string text(const std::string& chinese) const { return TBCloudTexts::localised(chinese, lang()); }
    // Refusals travel as HTTP 200 with their reason in "code", unless the caller passes another
    // httpStatus. msg is the Chinese text and is translated here, so handlers pass it
    // untranslated.
    void reply(int code, const std::string& msg, const json& data = nullptr, int httpStatus = 200) {
        json body = {{"code", code}, {"msg", text(msg)}, {"data", data}};
        res.status = httpStatus;
        // Stored texts are checked on the way in; replacing stray bytes here keeps any old row from
        // turning an answer into an exception.
        res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace),
                        "application/json; charset=utf-8");
        answered = true;
    }
    void ok(const json& data = nullptr, const std::string& msg = "请求成功") { reply(TBCodeOk, msg, data); }
    // A success whose envelope carries more top-level fields (a list's "total").
    void okWith(const json& data, const json& extra) {
        // The extra fields are laid over the envelope last, so one named "code", "msg" or "data"
        // would replace the envelope's own.
        json body = {{"code", TBCodeOk}, {"msg", text("请求成功")}, {"data", data}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            body[it.key()] = it.value();
        res.status = 200;
        res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace),
                        "application/json; charset=utf-8");
        answered = true;
    }
};

namespace {

// Wall-clock time, because these values are stored in the database and must still mean the same
// after a restart.
long long nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Local time in a fixed width with the largest unit first, so comparing two such texts as texts
// orders them in time. messagesQuery() relies on this for its createTime limit and its sorting.
std::string nowText() {
    std::time_t t = std::time(nullptr);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", std::localtime(&t));
    return buf;
}

// Values arrive as JSON numbers, booleans or texts (form and query parameters are always text);
// the readers accept each form a real client sends for the field.
std::optional<std::string> str(const json& p, const char* key) {
    // A fraction, null, list or object counts as missing, so callers fall back to their default.
    if (!p.is_object() || !p.contains(key))
        return std::nullopt;
    const json& v = p[key];
    if (v.is_string())
        return v.get<std::string>();
    if (v.is_number_integer())
        return std::to_string(v.get<long long>());
    if (v.is_boolean())
        return v.get<bool>() ? "true" : "false";
    return std::nullopt;
}

// Texts are limited to 18 digits so that std::stoll cannot overflow: 999999999999999999 still fits
// a 64-bit number. A fraction loses the part after the point (2.9 gives 2), and a text that is no
// whole number counts as missing.
std::optional<long long> integer(const json& p, const char* key) {
    if (!p.is_object() || !p.contains(key))
        return std::nullopt;
    const json& v = p[key];
    if (v.is_number_integer())
        return v.get<long long>();
    if (v.is_number_float())
        return static_cast<long long>(v.get<double>());
    if (v.is_boolean())
        return v.get<bool>() ? 1 : 0;
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if (!s.empty() && std::regex_match(s, std::regex("^-?[0-9]{1,18}$")))
            return std::stoll(s);
    }
    return std::nullopt;
}

// Anything missing or not recognised is false. Texts are compared exactly, so "TRUE" and "yes" are
// false as well.
bool boolean(const json& p, const char* key) {
    if (!p.is_object() || !p.contains(key))
        return false;
    const json& v = p[key];
    if (v.is_boolean())
        return v.get<bool>();
    if (v.is_number())
        return v.get<double>() != 0;
    if (v.is_string())
        return v == "true" || v == "1" || v == "YES";
    return false;
}

// Eleven digits starting with 1. Handlers check this before they let userByPhone() create an
// account, which needs the last four digits for the nickname.
bool validPhone(const std::string& phone) {
    return std::regex_match(phone, std::regex("^1[0-9]{10}$"));
}

// Counts characters by skipping continuation bytes (10xxxxxx), so length limits treat Chinese and
// Latin names alike: "智能烤箱" is 12 bytes and counts as 4.
size_t utf8Length(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

// Form and query texts must be UTF-8 before they are stored or echoed in JSON.
bool validUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // n is how many continuation bytes the lead byte announces, or -1 for a byte that cannot
        // lead. They must all lie inside the text: with n = 2 at i = 0, a size of 3 passes and a
        // size of 2 is refused.
        const int n = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (n < 0 || i + static_cast<size_t>(n) >= s.size() + (n == 0))
            return false;
        for (int k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0xC0) != 0x80)
                return false;
        i += static_cast<size_t>(n) + 1;
    }
    return true;
}

// 13800001234 is logged as 138****1234; a text of any other length shows nothing of itself.
std::string maskPhone(const std::string& phone) {
    return phone.size() == 11 ? phone.substr(0, 3) + "****" + phone.substr(7) : "***";
}

} // namespace

TBCloudServer::TBCloudServer() = default;

TBCloudServer::~TBCloudServer() {
    stop();
}

// Gets everything ready up to a bound port but serves nothing until run(). The data folder comes
// first, since the certificate, the account key, the database and the pictures all go into it. A
// failure returns false with the reason in *error, so error must not be null.
bool TBCloudServer::start(const TBCloudOptions& options, std::string* error) {
    m_options = options;
    m_codeResendMs = options.codeResendMs;
    if (!TBPrivateFolder::make(m_options.dataDir)) {
        *error = "the data folder " + m_options.dataDir + " is no private folder of this user's";
        return false;
    }
    if (!m_options.qrDir.empty() && !TBPrivateFolder::make(m_options.qrDir)) {
        *error = "the code folder " + m_options.qrDir + " is no private folder of this user's";
        return false;
    }
    if (!TBPrivateFolder::make(m_options.dataDir + "/photos")) {
        *error = "the pictures' folder " + m_options.dataDir + "/photos is no private folder of this user's";
        return false;
    }
    if (!TBCloudCrypto::ensureServerCertificate(m_options.dataDir, error) ||
        !TBCloudCrypto::ensureAccountKey(m_options.dataDir, error))
        return false;
    m_publicKey = TBCloudCrypto::accountPublicKeyBase64(m_options.dataDir);
    if (!m_store.open(m_options.dataDir + "/cloud.sqlite", error))
        return false;
    loadOvens();
    // A port of 0 means no broker at all. A link that fails does not fail the start, because the
    // rest of the cloud works without it.
    if (m_options.brokerPort > 0) {
        std::string brokerError;
        if (!m_events.connect(m_options.brokerHost, m_options.brokerPort, &brokerError))
            std::fprintf(stderr, "cloud: no broker link (%s); events are only logged\n", brokerError.c_str());
    }
    const std::string cert = m_options.dataDir + "/cert.pem";
    const std::string key = m_options.dataDir + "/key.pem";
    m_server = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
    if (!m_server->is_valid()) {
        *error = "cannot load the server certificate";
        return false;
    }
    m_server->set_keep_alive_max_count(1000);
    // Answers go out at once; waiting for the client's acknowledgement cost 40 ms a request.
    m_server->set_tcp_nodelay(true);
    // Larger than the 5 MiB that modifyPhoto() accepts, so a picture slightly too large still
    // reaches that handler and gets its message; beyond this limit the library itself refuses the
    // request.
    m_server->set_payload_max_length(8 * 1024 * 1024);
    // Each installation listening for pushes holds a worker for as long as it listens: enough
    // workers that a few of them leave the requests theirs.
    m_server->new_task_queue = [] { return new httplib::ThreadPool(32); };
    installRoutes();
    m_events.setReminderHandler(
        [this](const std::string& did, const std::string& eventCode) { recordReminder(did, eventCode); });
    // m_port is the port really bound: with an option of 0 the system picks a free one, and
    // baseUrl() and pushUrl() have to carry that one. Both branches give -1 when binding fails.
    if (m_options.port > 0)
        m_port = m_server->bind_to_port(m_options.host.c_str(), m_options.port) ? m_options.port : -1;
    else
        m_port = m_server->bind_to_any_port(m_options.host.c_str());
    if (m_port <= 0) {
        *error = "cannot listen on " + m_options.host + ":" + std::to_string(m_options.port);
        return false;
    }
    return true;
}

// Blocks the calling thread until stop() is called from another one; without a server from start()
// it returns at once.
void TBCloudServer::run() {
    if (m_server)
        m_server->listen_after_bind();
}

bool TBCloudServer::isServing() const {
    return m_server && m_server->is_running();
}

// Handlers publish through m_events, so the broker link closes after the server has stopped. The
// destructor calls this as well, so it has to bear being run twice.
void TBCloudServer::stop() {
    // The streams let their workers go first, or the server's stop would wait for them.
    m_push.stop();
    if (m_server)
        m_server->stop();
    m_events.stop();
}

std::string TBCloudServer::baseUrl() const {
    return "https://" + m_options.host + ":" + std::to_string(m_port) + "/app";
}

std::string TBCloudServer::pushUrl() const {
    return "https://" + m_options.host + ":" + std::to_string(m_port) + "/push";
}

// Used when an answer is written, so a stored marker stays good when the port changes between
// runs. Each round searches from the start again, which ends only because the base address does
// not hold the marker itself.
std::string TBCloudServer::expand(const std::string& text) const {
    std::string out = text;
    const std::string marker = "{server}";
    for (auto pos = out.find(marker); pos != std::string::npos; pos = out.find(marker))
        out.replace(pos, marker.size(), baseUrl());
    return out;
}

// Brings the ovens of the file into the devices table at each start. A missing or broken file is
// logged and skipped, as parsing without exceptions then gives a value that is no array. An oven
// known already gets its key, product fields, versions and description renewed, while region,
// type, model, organisation, number and creation time stay as first stored.
void TBCloudServer::loadOvens() {
    if (m_options.ovensFile.empty())
        return;
    std::ifstream in(m_options.ovensFile);
    json ovens = json::parse(in, nullptr, false);
    if (!ovens.is_array()) {
        std::fprintf(stderr, "cloud: cannot read the ovens in %s\n", m_options.ovensFile.c_str());
        return;
    }
    // Counts the file's entries from 1 and becomes device_number for an oven stored for the first
    // time.
    int number = 1;
    for (const auto& o : ovens) {
        // value() gives the fallback only for a missing key and throws for a value of another
        // type, so these fields have to be texts in the file.
        auto get = [&](const char* k) { return o.value(k, std::string()); };
        m_store.exec(
            "INSERT INTO devices (did, bind_key, product_id, product_model, product_pic_url,"
            " device_os_version, device_ecu_version, device_app_version, deviceExplain, region, deviceType,"
            " model, orgName, device_number, created_time) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"
            " ON CONFLICT(did) DO UPDATE SET bind_key=excluded.bind_key, product_id=excluded.product_id,"
            " product_model=excluded.product_model, product_pic_url=excluded.product_pic_url,"
            " device_os_version=excluded.device_os_version, device_ecu_version=excluded.device_ecu_version,"
            " device_app_version=excluded.device_app_version, deviceExplain=excluded.deviceExplain",
            {get("did"), get("key"), o.value("product_id", 0LL), get("product_model"), get("product_pic_url"),
             get("device_os_version"), get("device_ecu_version"), get("device_app_version"),
             get("deviceExplain"), o.value("region", std::string("CN")),
             o.value("deviceType", std::string("oven")), get("product_model"),
             o.value("orgName", std::string("Korvel")), number++, nowText()});
    }
}

// ---------------------------------------------------------------------------------------------
// Routing

void TBCloudServer::route(const char* method, const std::string& path, bool needsSession, Handler handler) {
    // The favourites service reads a form body even under a JSON content type (the app sends it so).
    const bool formBody = path.rfind("/app/cloudcookbook/", 0) == 0;
    // Runs around each handler: read the parameters, lock, check the session, then call. What a
    // step refuses is answered here and the handler does not run, so handlers of session routes
    // can take c.userId as a signed-in user.
    auto wrapped = [this, needsSession, formBody, handler](const httplib::Request& req,
                                                           httplib::Response& res) {
        Call c{req, res, json::object(), 0, std::string(), false};
        for (const auto& [k, v] : req.params) {
            if (!validUtf8(k) || !validUtf8(v)) {
                c.reply(TBCodeBadRequest, "参数格式错误");
                return;
            }
            c.params[k] = v;
        }
        const std::string type = req.get_header_value("Content-Type");
        // The body's fields are laid over those of the query, so the body wins where both use a
        // name.
        if (formBody && !req.body.empty()) {
            httplib::Params form;
            httplib::detail::parse_query_text(req.body, form);
            for (const auto& [k, v] : form) {
                if (!validUtf8(k) || !validUtf8(v)) {
                    c.reply(TBCodeBadRequest, "参数格式错误");
                    return;
                }
                c.params[k] = v;
            }
        } else if (!req.body.empty() && type.find("json") != std::string::npos) {
            // Without exceptions, bad JSON gives a discarded value. The parser refuses ill-formed
            // UTF-8 itself, so this branch needs no validUtf8() check. Bodies of other content
            // types are not read here; modifyPhoto() takes its picture from the request directly.
            json body = json::parse(req.body, nullptr, false);
            if (body.is_discarded() || !body.is_object()) {
                c.reply(TBCodeBadRequest, "参数格式错误");
                return;
            }
            for (auto& [k, v] : body.items())
                c.params[k] = v;
        }
        // Taken after parsing and held to the end of the handler, so handlers run one at a time
        // and can share m_confirmFirst and m_liveHandouts without locks of their own.
        // recordReminder() takes it too, so a handler has to call recordReminderLocked() instead.
        std::lock_guard lock(m_lock);
        if (needsSession) {
            c.token = req.get_header_value("token");
            // A missing token gives HTTP status 401, while a token that is no longer good is told
            // through the envelope's code under status 200.
            if (c.token.empty()) {
                c.reply(401, "请先登录", nullptr, 401);
                return;
            }
            json s = m_store.queryOne("SELECT user_id, expires_ms, revoked FROM sessions WHERE token = ?",
                                      {c.token});
            // Revocation is tested before expiry, so a session that was taken over keeps answering
            // 231 after its time has run out as well.
            if (s.is_null() || s["revoked"].get<long long>() != 0) {
                c.reply(TBCodeSessionRevoked, "登录已失效，请重新登录");
                return;
            }
            if (s["expires_ms"].get<long long>() <= nowMs()) {
                c.reply(TBCodeSessionExpired, "用户登录超时");
                return;
            }
            c.userId = s["user_id"].get<long long>();
        }
        // Comes after the session check, so a bad session is still reported as such, and before
        // the handler, so a call answered here changes nothing. The path is compared whole,
        // including its "/app/v1.0" part.
        if (!m_confirmFirst.path.empty() && req.path == m_confirmFirst.path &&
            !boolean(c.params, "login_confirm_flag")) {
            c.reply(m_confirmFirst.code, m_confirmFirst.message);
            return;
        }
        // An exception from a handler, for example over a database value of an unexpected type,
        // becomes a 500 answer that replaces any body the handler had already written.
        try {
            handler(c);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "cloud: %s %s failed: %s\n", req.method.c_str(), req.path.c_str(), e.what());
            c.reply(500, "服务器内部错误", nullptr, 500);
        }
        if (!c.answered)
            c.reply(500, "服务器内部错误", nullptr, 500);
    };
    // A method name other than these four would register nothing and give no error.
    const std::string m = method;
    if (m == "GET")
        m_server->Get(path, wrapped);
    else if (m == "POST")
        m_server->Post(path, wrapped);
    else if (m == "PUT")
        m_server->Put(path, wrapped);
    else if (m == "DELETE")
        m_server->Delete(path, wrapped);
}

void TBCloudServer::installRoutes() {
    // Turns a member function into the Handler that route() takes. The flag before it in each call
    // says whether the route needs a session; without one, c.userId is 0 in the handler.
    auto bind = [this](void (TBCloudServer::*fn)(Call&)) { return [this, fn](Call& c) { (this->*fn)(c); }; };
    const std::string v = "/app/v1.0";
    // Accounts
    route("POST", v + "/users/code/send-mobile-code", false, bind(&TBCloudServer::sendCode));
    route("POST", v + "/users/code/verify-mobile-code", false, bind(&TBCloudServer::verifyCode));
    route("POST", v + "/users/login-by-code", false, bind(&TBCloudServer::loginByCode));
    route("POST", v + "/users/login-by-pwd", false, bind(&TBCloudServer::loginByPassword));
    route("DELETE", v + "/users/logout", true, bind(&TBCloudServer::logout));
    route("GET", v + "/users/infos", true, bind(&TBCloudServer::userInfo));
    route("POST", v + "/users/reset-password", false, bind(&TBCloudServer::resetPassword));
    route("PUT", v + "/users/modify-password", true, bind(&TBCloudServer::modifyPassword));
    route("POST", v + "/users/modify-phone", true, bind(&TBCloudServer::modifyPhone));
    route("PUT", v + "/users/modify-nickname", true, bind(&TBCloudServer::modifyNickname));
    route("POST", v + "/users/modify-photo", true, bind(&TBCloudServer::modifyPhoto));
    route("PUT", v + R"(/users/lang/([A-Za-z_]+))", true, bind(&TBCloudServer::modifyLanguage));
    route("POST", v + "/users/third/login-by-third", false, bind(&TBCloudServer::thirdLogin));
    route("POST", v + "/users/third/login-by-third/bind-phone", false,
          bind(&TBCloudServer::thirdLoginBindPhone));
    route("POST", v + "/users/third/bind-third", true, bind(&TBCloudServer::thirdBind));
    route("GET", v + "/users/third/bind-infos", true, bind(&TBCloudServer::thirdBindInfos));
    route("DELETE", v + "/users/third/unbind-third", true, bind(&TBCloudServer::thirdUnbind));
    // Devices
    route("POST", v + "/users/user-bind/bind-device", true, bind(&TBCloudServer::bindDevice));
    route("GET", v + "/users/user-bind/bind-device-list", true, bind(&TBCloudServer::deviceList));
    route("POST", v + "/users/user-bind/name", true, bind(&TBCloudServer::renameDevice));
    route("DELETE", v + "/users/user-bind/unbind", true, bind(&TBCloudServer::unbindDevice));
    route("PUT", v + "/users/user-bind/update-switch", true, bind(&TBCloudServer::updateSwitch));
    route("GET", v + "/users/user-bind/device-infos", true, bind(&TBCloudServer::deviceInfos));
    route("POST", v + "/users/feedback", true, bind(&TBCloudServer::feedback));
    route("GET", v + "/users/user-bind/bind-qr-code", true, bind(&TBCloudServer::shareQrCode));
    // Messages
    route("GET", v + "/messages/query", true, bind(&TBCloudServer::messagesQuery));
    route("DELETE", v + "/messages/batch", true, bind(&TBCloudServer::messagesBatchDelete));
    // The path is a regular expression whose group reaches the handler as matches[1]. It takes 18
    // digits at most, so that std::stoll in messageReadFlag() cannot overflow.
    route("PUT", v + R"(/messages/([0-9]{1,18})/read-flag)", true, bind(&TBCloudServer::messageReadFlag));
    // System
    route("GET", v + "/scene/app/recipes", true, bind(&TBCloudServer::recipeList));
    route("GET", v + R"(/scene/app/recipes/([^/]+)/infos)", true, bind(&TBCloudServer::recipeInfos));
    route("GET", v + "/scene/app/qvs/rtmp-play-url", true, bind(&TBCloudServer::livePlayUrl));
    route("POST", "/app/cloudcookbook/insertdevicefavoritelist", true, bind(&TBCloudServer::favoriteInsert));
    route("POST", "/app/cloudcookbook/deletedevicefavoritelist", true, bind(&TBCloudServer::favoriteDelete));
    route("GET", "/app/cloudcookbook/selectdevicefavoritelist", true, bind(&TBCloudServer::favoriteList));
    route("POST", "/app/cloudcookbook/deletedevicefavoriteall", true,
          bind(&TBCloudServer::favoriteDeleteAll));

    // The push service's side: where each installation listens for its notifications.
    route("GET", "/push/v1/stream", true, bind(&TBCloudServer::pushStream));

    route("GET", v + "/sys/config/infos", false, bind(&TBCloudServer::configInfos));
    route("POST", v + "/apps/upgrade-detect", false, bind(&TBCloudServer::upgradeDetect));

    // The testbed's own control surface: read the code outbox, set the version answer, end sessions.
    route("GET", "/testbed/health", false, [](Call& c) { c.ok(); });
    route("GET", "/testbed/outbox", false, [this](Call& c) {
        // With a phone the answer is its newest code of any purpose, or null if it has none;
        // without one it is a list of the last twenty codes.
        const auto phone = str(c.params, "phone");
        json rows = phone
                        ? m_store.query(
                              "SELECT phone, purpose, code, created_ms, expires_ms FROM codes WHERE phone = ?"
                              " ORDER BY id DESC LIMIT 1",
                              {*phone})
                        : m_store.query("SELECT phone, purpose, code, created_ms, expires_ms FROM codes"
                                        " ORDER BY id DESC LIMIT 20");
        c.ok(phone ? (rows.empty() ? json() : rows[0]) : rows);
    });
    route("POST", "/testbed/upgrade", false, [this](Call& c) {
        // The whole set of parameters is kept as JSON text, and upgradeDetect() sends it back as
        // its data. An empty request stores "{}", which has no upgrade_mode, and so returns to the
        // "no update" answer.
        m_store.exec("INSERT INTO settings (name, value) VALUES ('upgrade', ?)"
                     " ON CONFLICT(name) DO UPDATE SET value = excluded.value",
                     {c.params.dump()});
        c.ok();
    });
    route("GET", "/testbed/last-photo-part", false, [this](Call& c) {
        const json row = m_store.queryOne("SELECT value FROM settings WHERE name = 'last_photo_part'");
        c.ok(row.is_null() ? json() : json::parse(row["value"].get<std::string>(), nullptr, false));
    });
    // Until cleared (an empty path), calls to the path that do not confirm are answered with the
    // code and message given: the app's confirmation flow against a service that asks first.
    route("POST", "/testbed/confirm-first", false, [this](Call& c) {
        // A request without a path stores an empty one, and that switches the rule off in route().
        m_confirmFirst = {str(c.params, "path").value_or(""),
                          static_cast<int>(integer(c.params, "code").value_or(0)),
                          str(c.params, "msg").value_or("")};
        c.ok();
    });
    route("POST", "/testbed/sessions/expire", false, [this](Call& c) {
        // route() treats a time equal to now as past, so these sessions end at once. Revoked ones
        // are left out, as they answer 231 in any case.
        m_store.exec("UPDATE sessions SET expires_ms = ? WHERE revoked = 0", {nowMs()});
        c.ok();
    });

    // Pictures and pages: the uploaded avatars and the shipped product pictures and manuals.
    m_server->set_mount_point("/app/static/photos", m_options.dataDir + "/photos");
    if (!m_options.staticDir.empty()) {
        // The agreement and the privacy policy in the language the page's address asks for (its
        // "lang"), from docs/<lang>/; Chinese, the folder's own, for any other.
        m_server->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            // The name may hold only lower-case letters and hyphens before ".html", so the
            // captured part has no slash and stays a file name inside the language's folder:
            // "user-terms.html" matches, "../x.html" does not.
            static const std::regex document("/app/static/docs/([a-z]+(-[a-z]+)*\\.html)");
            std::smatch match;
            if ((req.method != "GET" && req.method != "HEAD") || !std::regex_match(req.path, match, document))
                return httplib::Server::HandlerResponse::Unhandled;
            const std::string lang = req.get_param_value("lang");
            // lang becomes part of a file path, so only these three fixed values get further.
            // Unhandled, here and when the translated page is missing, lets the mount below serve
            // the folder's own page.
            if (lang != "zh_TW" && lang != "en_US" && lang != "es_US")
                return httplib::Server::HandlerResponse::Unhandled;
            std::ifstream in(m_options.staticDir + "/docs/" + lang + "/" + match[1].str(), std::ios::binary);
            if (!in)
                return httplib::Server::HandlerResponse::Unhandled;
            std::ostringstream body;
            body << in.rdbuf();
            res.set_content(body.str(), "text/html; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        });
        m_server->set_mount_point("/app/static", m_options.staticDir);
    }

    // The library calls this for error statuses, also for those set by our own code; a body that
    // is already there, such as the 401 of route(), is kept. What remains are answers without one,
    // such as that for an unknown path, which get the envelope here.
    m_server->set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty())
            return;
        json body = {{"code", res.status},
                     {"msg", TBCloudTexts::localised(res.status == 404 ? "接口不存在" : "请求失败",
                                                     req.get_header_value("lang"))},
                     {"data", nullptr}};
        res.set_content(body.dump(), "application/json; charset=utf-8");
    });
    // Reached by exceptions from outside the wrapper's own try block, such as one from the session
    // lookup.
    m_server->set_exception_handler([](const httplib::Request& req, httplib::Response& res,
                                       std::exception_ptr) {
        res.status = 500;
        const json body = {{"code", 500},
                           {"msg", TBCloudTexts::localised("服务器内部错误", req.get_header_value("lang"))},
                           {"data", nullptr}};
        res.set_content(body.dump(), "application/json; charset=utf-8");
    });
}

// ---------------------------------------------------------------------------------------------
// Helpers

long long TBCloudServer::userByPhone(const std::string& phone, bool create, const std::string& lang) {
    // Gives the account's id, or 0 when the number has none and create is false; callers read 0 as
    // "no account". With create, the phone must have passed validPhone(): 13800001234 gets the
    // Chinese nickname "用户1234". lang shapes the nickname only, and the account's stored language
    // starts as zh_CN.
    json row = m_store.queryOne("SELECT id FROM users WHERE phone = ?", {phone});
    if (!row.is_null())
        return row["id"].get<long long>();
    if (!create)
        return 0;
    // A new account's nickname is a word and the phone's last four digits, in the language the
    // person registers in.
    std::string nickname = TBCloudTexts::localised("用户%s", lang);
    const size_t at = nickname.find("%s");
    if (at != std::string::npos)
        nickname.replace(at, 2, phone.substr(phone.size() - 4));
    m_store.exec("INSERT INTO users (phone, nick_name, lang, created_time) VALUES (?, ?, 'zh_CN', ?)",
                 {phone, nickname, nowText()});
    return m_store.lastInsertId();
}

// The user as the app sees them. The stored password is read only to tell whether there is one,
// and is removed before the record leaves. An unknown id gives null.
json TBCloudServer::userRecord(long long userId) {
    json u = m_store.queryOne(
        "SELECT id, phone, nick_name, photo, lang, created_time, password FROM users WHERE id = ?", {userId});
    if (u.is_null())
        return nullptr;
    const bool hasPassword = !u["password"].is_null();
    u.erase("password");
    u["id"] = std::to_string(userId); // member ids travel as text (they become MQTT topic levels)
    u["has_password"] = hasPassword;
    for (const char* k : {"phone", "nick_name", "photo", "lang"})
        if (u[k].is_null())
            u[k] = "";
    return u;
}

// Compares with the newest code not yet used, so asking for a new code makes the earlier one fail.
// Wrong, missing, used and expired codes are not told apart. Nothing is marked here: using the
// code up is the caller's step.
int TBCloudServer::checkCode(const std::string& phone, int purpose, const std::string& code) {
    json row =
        m_store.queryOne("SELECT code, expires_ms FROM codes WHERE phone = ? AND purpose = ? AND used = 0"
                         " ORDER BY id DESC LIMIT 1",
                         {phone, purpose});
    if (row.is_null() || code.empty() || row["code"] != code || row["expires_ms"].get<long long>() <= nowMs())
        return TBCodeWrongCode;
    return TBCodeOk;
}

// Marks all codes of this phone and purpose, not just the last one: an older unused code would
// otherwise become the newest unused one and pass checkCode() until it expires.
void TBCloudServer::consumeCode(const std::string& phone, int purpose) {
    m_store.exec("UPDATE codes SET used = 1 WHERE phone = ? AND purpose = ?", {phone, purpose});
}

// True while a verification noted by verifyCode() is younger than the window. The password
// handlers set verified_ms to 0 afterwards, so one verification covers one change.
bool TBCloudServer::hasVerified(const std::string& phone, int purpose) {
    json row = m_store.queryOne("SELECT id FROM codes WHERE phone = ? AND purpose = ? AND verified_ms > ?"
                                " ORDER BY id DESC LIMIT 1",
                                {phone, purpose, nowMs() - m_options.verifiedWindowMs});
    return !row.is_null();
}

// A password travels as Base64 of RSA("password,milliseconds"); an old or future time means a
// replayed or forged text, so the time must lie within the freshness window.
int TBCloudServer::decryptPassword(const std::string& cipher, std::string* password) {
    auto plain = TBCloudCrypto::decryptWithAccountKey(m_options.dataDir, cipher);
    if (!plain)
        return TBCodeStalePassword;
    // The last comma parts the time from the password, so a password may hold commas itself:
    // "a,b,1700000000000" gives "a,b".
    const auto comma = plain->rfind(',');
    if (comma == std::string::npos)
        return TBCodeStalePassword;
    const std::string ms = plain->substr(comma + 1);
    // At most 18 digits, so that std::stoll below cannot overflow.
    if (ms.empty() || ms.size() > 18 || !std::regex_match(ms, std::regex("^[0-9]+$")))
        return TBCodeStalePassword;
    // The gap counts in both directions, so a phone whose clock runs ahead by more than the window
    // is refused just like one that sends an old text. *password is written only after this last
    // test.
    if (std::llabs(nowMs() - std::stoll(ms)) > m_options.passwordFreshnessMs)
        return TBCodeStalePassword;
    *password = plain->substr(0, comma);
    return TBCodeOk;
}

// The common last step of signing in by code, password or outside account; the caller has already
// proved who the user is. If another phone holds a live session and confirm is not set, it answers
// 60015 and changes nothing. Otherwise it revokes those sessions, opens a new one and sets the
// "token" response header, which loginByCode() and thirdLoginBindPhone() test to learn whether it
// went through.
void TBCloudServer::signIn(Call& c, long long userId, const std::string& mobileId, bool confirm) {
    const long long now = nowMs();
    // A session that names no phone (the one a password reset opens) is nobody else's.
    json others =
        m_store.query("SELECT token, mobile_id FROM sessions WHERE user_id = ? AND revoked = 0"
                      " AND expires_ms > ? AND IFNULL(mobile_id, '') != ? AND IFNULL(mobile_id, '') != ''",
                      {userId, now, mobileId});
    // Sessions with the caller's own mobile_id are not among the others, so signing in again on
    // the same phone needs no confirmation and leaves its earlier session live.
    if (!others.empty() && !confirm) {
        c.reply(TBCodeLoggedInElsewhere, "您的账号已在其他设备登录");
        return;
    }
    // Taking over: the other phones lose their sessions and hear about it on their ovens' event topics.
    for (const auto& o : others) {
        m_store.exec("UPDATE sessions SET revoked = 1 WHERE token = ?", {o["token"]});
        const std::string otherMobile = o["mobile_id"].is_string() ? o["mobile_id"].get<std::string>() : "";
        json event = {{"eventType", "loginType"}, {"body", {{"mobile_id", otherMobile}}}, {"timestamp", now}};
        // One event per oven, as the topic names one. For an account without ovens none is sent,
        // and its other phone learns of the takeover from the 231 of its next call.
        for (const auto& b : m_store.query("SELECT did FROM bindings WHERE user_id = ?", {userId}))
            publishBizEvent(userId, b["did"].get<std::string>(), event);
    }
    const std::string token = TBCloudCrypto::randomHex(24);
    m_store.exec(
        "INSERT INTO sessions (token, user_id, mobile_id, created_ms, expires_ms) VALUES (?,?,?,?,?)",
        {token, userId, mobileId, now, now + m_options.sessionTtlMs});
    c.res.set_header("token", token);
    json data = userRecord(userId);
    data["token"] = token;
    c.ok(data, "登录成功");
}

bool TBCloudServer::userHasDevice(long long userId, const std::string& did) {
    return !m_store.queryOne("SELECT id FROM bindings WHERE user_id = ? AND did = ?", {userId, did})
                .is_null();
}

// Sends the full list rather than the change, and retained, so that a simulator connecting later
// gets the present state. After the last account leaves, "[]" replaces the earlier list. Call it
// once the bindings have been changed.
void TBCloudServer::publishDeviceUsers(const std::string& did) {
    json uids = json::array();
    for (const auto& r : m_store.query("SELECT user_id FROM bindings WHERE did = ? ORDER BY id", {did}))
        uids.push_back(std::to_string(r["user_id"].get<long long>()));
    m_events.publish("$krv/testbed/" + did + "/users", uids.dump(), true);
}

// Not retained, unlike the user list: the event tells of one moment, and a phone connecting later
// must not take it as news.
void TBCloudServer::publishBizEvent(long long userId, const std::string& did, const json& event) {
    m_events.publish("$krv/iot/" + std::to_string(userId) + "/" + did + "/biz/event", event.dump(2));
}

// Builds the app's oven entry from a row of kDeviceSelect. Text columns that are NULL or absent
// become empty texts, so the app finds each field in its place.
json TBCloudServer::deviceRecord(const json& r) {
    const std::string did = r["did"].get<std::string>();
    // Only a reported 0 counts as off line. An oven not heard of gives -1 and is shown as on line.
    const int online = m_events.deviceOnline(did);
    auto text = [&](const char* k) {
        return r.contains(k) && r[k].is_string() ? r[k].get<std::string>() : "";
    };
    return {
        {"device_status", online == 0 ? 0 : 1},
        {"orgName", text("orgName")},
        {"deviceExplain", expand(text("deviceExplain"))},
        {"softWareVersion", text("device_app_version")},
        {"hardWareVersion", text("device_ecu_version")},
        {"region", text("region")},
        {"deviceType", text("deviceType")},
        {"model", text("model")},
        {"bind_status", 1},
        {"bind_time", text("bind_time")},
        {"created_time", text("created_time")},
        {"custom_device_name", text("custom_device_name")},
        {"did", did},
        {"updated_time", text("updated_time")},
        {"user_id", std::to_string(r["user_id"].get<long long>())},
        {"warm_up_switch", text("warm_up_switch")},
        {"cook_finish_switch", text("cook_finish_switch")},
        {"count_down_switch", text("count_down_switch")},
        {"system_upgrade_switch", text("system_upgrade_switch")},
        {"bind_switch", text("bind_switch")},
        {"product_id", r["product_id"].is_number() ? r["product_id"].get<long long>() : 0},
        {"product_pic_url", expand(text("product_pic_url"))},
        {"product_model", text("product_model")},
        {"device_os_version", text("device_os_version")},
        {"device_ecu_version", text("device_ecu_version")},
        {"device_app_version", text("device_app_version")},
    };
}

// ---------------------------------------------------------------------------------------------
// Accounts

// Purposes of a code: 1 sign-in, 2 forgotten password, 3 password change, 4 phone for an outside
// account, 5 new phone.
void TBCloudServer::sendCode(Call& c) {
    const std::string phone = str(c.params, "phone").value_or("");
    const long long purpose = integer(c.params, "flag").value_or(0);
    if (!validPhone(phone))
        return c.reply(TBCodeBadPhone, "手机号格式不正确");
    if (purpose < 1 || purpose > 5)
        return c.reply(TBCodeBadRequest, "参数错误");
    // What is refused depends on whether the number has an account: purposes 2 and 3 need one, 5
    // needs the number free, and 4 accepts both. Purpose 1 is not checked, as loginByCode()
    // creates a missing account.
    const long long owner = userByPhone(phone, false);
    if ((purpose == 2 || purpose == 3) && owner == 0)
        return c.reply(TBCodeNotRegistered, "该手机号未注册");
    if (purpose == 5 && owner != 0)
        return c.reply(TBCodePhoneBoundAlt, "该手机号已绑定其他账号");
    // Binding a number to an outside account: refused up front when the number's account already
    // has another account of that provider.
    if (purpose == 4 && owner != 0 && linkedToOtherThirdAccount(c, owner))
        return c.reply(TBCodePhoneBound, "手机号已绑定其他账号，请登录该账号解绑后重试");
    const long long now = nowMs();
    // The wait is counted per phone and purpose from the last code, used or not, so a sign-in code
    // does not hold up a password code.
    json last = m_store.queryOne(
        "SELECT created_ms FROM codes WHERE phone = ? AND purpose = ? ORDER BY id DESC LIMIT 1",
        {phone, purpose});
    if (!last.is_null() && now - last["created_ms"].get<long long>() < m_codeResendMs.load())
        return c.reply(TBCodeTooFrequent, "验证码发送过于频繁，请稍后再试");
    const std::string code = TBCloudCrypto::randomDigits(6);
    // Stored before the outbox is written: if that write fails, the call still succeeds and the
    // code can be read through /testbed/outbox.
    m_store.exec("INSERT INTO codes (phone, purpose, code, created_ms, expires_ms) VALUES (?,?,?,?,?)",
                 {phone, purpose, code, now, now + m_options.codeTtlMs});
    // The outbox stands in for SMS: a person reads it here, a test through /testbed/outbox.
    // Each code is a line of its own, appended where the file stands: a link planted at its name,
    // before the start or since the last code, is replaced rather than written through.
    const std::string line =
        nowText() + " phone " + phone + " purpose " + std::to_string(purpose) + " code " + code + "\n";
    if (!TBPrivateFile::append(m_options.dataDir + "/outbox.txt", line))
        std::fprintf(stderr, "cloud: the outbox could not be written\n");
    std::fprintf(stderr, "cloud: code for %s written to the outbox\n", maskPhone(phone).c_str());
    c.ok(nullptr, "发送成功");
}

void TBCloudServer::verifyCode(Call& c) {
    // The first half of a password change: it uses the code up and notes the time in verified_ms,
    // and resetPassword() (purpose 2) or modifyPassword() (purpose 3) then asks hasVerified(). A
    // missing flag reads as 0, a purpose that sendCode() never stores, and so fails as a wrong
    // code.
    const std::string phone = str(c.params, "phone").value_or("");
    const std::string code = str(c.params, "mobile_code").value_or("");
    const long long purpose = integer(c.params, "flag").value_or(0);
    if (!validPhone(phone))
        return c.reply(TBCodeBadPhone, "手机号格式不正确");
    if (checkCode(phone, static_cast<int>(purpose), code) != TBCodeOk)
        return c.reply(TBCodeWrongCode, "验证码错误或已过期");
    m_store.exec("UPDATE codes SET used = 1, verified_ms = ? WHERE id = (SELECT id FROM codes WHERE phone = ?"
                 " AND purpose = ? ORDER BY id DESC LIMIT 1)",
                 {nowMs(), phone, purpose});
    c.ok(nullptr, "验证成功");
}

void TBCloudServer::loginByCode(Call& c) {
    const std::string phone = str(c.params, "phone").value_or("");
    const std::string code = str(c.params, "mobile_code").value_or("");
    if (!validPhone(phone))
        return c.reply(TBCodeBadPhone, "手机号格式不正确");
    if (checkCode(phone, 1, code) != TBCodeOk)
        return c.reply(TBCodeWrongCode, "验证码错误或已过期");
    // A new phone registers here. The code stays valid until the sign-in goes through, so the
    // confirmed repeat after 60015 can send it again.
    const long long userId = userByPhone(phone, true, c.lang());
    signIn(c, userId, str(c.params, "mobile_id").value_or(""), boolean(c.params, "login_confirm_flag"));
    if (c.res.has_header("token"))
        consumeCode(phone, 1);
}

void TBCloudServer::loginByPassword(Call& c) {
    const std::string phone = str(c.params, "phone").value_or("");
    if (!validPhone(phone))
        return c.reply(TBCodeBadPhone, "手机号格式不正确");
    // An unknown number and an account without a password get the same answer, which points to the
    // code sign-in, where a new number is registered.
    json u = m_store.queryOne("SELECT id, password FROM users WHERE phone = ?", {phone});
    if (u.is_null() || u["password"].is_null())
        return c.reply(TBCodeUsePhoneCode, "请使用验证码登录");
    std::string password;
    if (decryptPassword(str(c.params, "password").value_or(""), &password) != TBCodeOk)
        return c.reply(TBCodeStalePassword, "密码已失效，请重新输入");
    if (!TBCloudCrypto::verifyPassword(password, u["password"].get<std::string>()))
        return c.reply(TBCodeWrongPassword, "账号或密码错误");
    signIn(c, u["id"].get<long long>(), str(c.params, "mobile_id").value_or(""),
           boolean(c.params, "login_confirm_flag"));
}

// The row is marked, not deleted. A push stream still open under this token is closed at the next
// deliver() for the user, which no longer finds the token among the live ones.
void TBCloudServer::logout(Call& c) {
    m_store.exec("UPDATE sessions SET revoked = 1 WHERE token = ?", {c.token});
    c.ok(nullptr, "退出成功");
}

void TBCloudServer::userInfo(Call& c) {
    c.ok(userRecord(c.userId));
}

// Returns 0 for an accepted length and 1 otherwise, so a true result means refusal. The length is
// in bytes, while the nickname's limit counts characters.
static int passwordRule(const std::string& password) {
    return password.size() >= 6 && password.size() <= 20 ? 0 : 1;
}

void TBCloudServer::resetPassword(Call& c) {
    const std::string phone = str(c.params, "phone").value_or("");
    // 0 stands for a malformed number as well as an unknown one; both get the same refusal.
    const long long userId = validPhone(phone) ? userByPhone(phone, false) : 0;
    if (userId == 0)
        return c.reply(TBCodeNotRegistered, "该手机号未注册");
    if (!hasVerified(phone, 2))
        return c.reply(TBCodeWrongCode, "请先验证手机号");
    std::string password;
    if (decryptPassword(str(c.params, "password").value_or(""), &password) != TBCodeOk)
        return c.reply(TBCodeStalePassword, "密码已失效，请重新输入");
    if (passwordRule(password))
        return c.reply(TBCodeBadRequest, "密码长度应为6-20位");
    m_store.exec("UPDATE users SET password = ? WHERE id = ?",
                 {TBCloudCrypto::hashPassword(password), userId});
    // Closes the verification window, so a second reset needs a new code.
    m_store.exec("UPDATE codes SET verified_ms = 0 WHERE phone = ? AND purpose = 2", {phone});
    // A reset password ends every session of the account, and signs the user in afresh on the
    // phone that reset it: the answer carries the new session's token header.
    m_store.exec("UPDATE sessions SET revoked = 1 WHERE user_id = ?", {userId});
    // This session is opened here rather than through signIn(): all the others were just revoked,
    // so there is nothing to confirm. The token travels in the header alone, and the answer's data
    // stays null.
    const long long now = nowMs();
    const std::string token = TBCloudCrypto::randomHex(24);
    m_store.exec(
        "INSERT INTO sessions (token, user_id, mobile_id, created_ms, expires_ms) VALUES (?,?,?,?,?)",
        {token, userId, str(c.params, "mobile_id").value_or(""), now, now + m_options.sessionTtlMs});
    c.res.set_header("token", token);
    c.ok(nullptr, "密码重置成功");
}

void TBCloudServer::modifyPassword(Call& c) {
    const std::string phone = str(c.params, "telephone").value_or("");
    // The number has to be the account's own, as a verification of some other phone must not open
    // this account's password. The sessions stay as they are, unlike after resetPassword().
    json u = m_store.queryOne("SELECT phone FROM users WHERE id = ?", {c.userId});
    if (u.is_null() || u["phone"] != phone || !hasVerified(phone, 3))
        return c.reply(TBCodeWrongCode, "请先验证手机号");
    std::string password;
    if (decryptPassword(str(c.params, "password").value_or(""), &password) != TBCodeOk)
        return c.reply(TBCodeStalePassword, "密码已失效，请重新输入");
    if (passwordRule(password))
        return c.reply(TBCodeBadRequest, "密码长度应为6-20位");
    m_store.exec("UPDATE users SET password = ? WHERE id = ?",
                 {TBCloudCrypto::hashPassword(password), c.userId});
    m_store.exec("UPDATE codes SET verified_ms = 0 WHERE phone = ? AND purpose = 3", {phone});
    c.ok(nullptr, "密码修改成功");
}

void TBCloudServer::modifyPhone(Call& c) {
    const std::string phone = str(c.params, "phone").value_or("");
    if (!validPhone(phone))
        return c.reply(TBCodeBadPhone, "手机号格式不正确");
    // The caller's own number passes this test; only a number of another account is refused.
    const long long owner = userByPhone(phone, false);
    if (owner != 0 && owner != c.userId)
        return c.reply(TBCodePhoneBoundAlt, "该手机号已绑定其他账号");
    if (checkCode(phone, 5, str(c.params, "mobile_code").value_or("")) != TBCodeOk)
        return c.reply(TBCodeWrongCode, "验证码错误或已过期");
    consumeCode(phone, 5);
    m_store.exec("UPDATE users SET phone = ? WHERE id = ?", {phone, c.userId});
    // The old token ends with the old number; the phone carries on with the new one in "data".
    json s = m_store.queryOne("SELECT mobile_id FROM sessions WHERE token = ?", {c.token});
    m_store.exec("UPDATE sessions SET revoked = 1 WHERE token = ?", {c.token});
    const std::string token = TBCloudCrypto::randomHex(24);
    const long long now = nowMs();
    // The new session takes over the old one's mobile_id, so a later signIn() still knows it as
    // this phone's. The new token travels as the answer's data and not in the header.
    m_store.exec(
        "INSERT INTO sessions (token, user_id, mobile_id, created_ms, expires_ms) VALUES (?,?,?,?,?)",
        {token, c.userId, s.is_null() ? json("") : s["mobile_id"], now, now + m_options.sessionTtlMs});
    c.ok(token, "手机号修改成功");
}

void TBCloudServer::modifyNickname(Call& c) {
    // The limit counts characters and not bytes, so twenty Chinese characters fit.
    const auto name = str(c.params, "nick_name");
    if (!name || name->empty() || utf8Length(*name) > 20)
        return c.reply(TBCodeBadRequest, "昵称长度应为1-20个字符");
    m_store.exec("UPDATE users SET nick_name = ? WHERE id = ?", {*name, c.userId});
    c.ok(nullptr, "修改成功");
}

void TBCloudServer::modifyPhoto(Call& c) {
    if (!c.req.has_file("file"))
        return c.reply(TBCodeBadRequest, "请选择图片");
    const auto file = c.req.get_file_value("file");
    if (file.content.empty() || file.content.size() > 5 * 1024 * 1024)
        return c.reply(TBCodeBadRequest, "图片大小不正确");
    // The stored name is ours, never the client's: no path the client sends reaches the disk.
    const std::string name = std::to_string(c.userId) + "-" + TBCloudCrypto::randomHex(8) + ".jpg";
    if (!TBPrivateFile::write(m_options.dataDir + "/photos/" + name, file.content))
        return c.reply(500, "服务器内部错误", nullptr, 500);
    // The full address is stored, port included, since userRecord() sends users.photo out as it is
    // and does not pass it through expand().
    const std::string url = baseUrl() + "/static/photos/" + name;
    m_store.exec("UPDATE users SET photo = ? WHERE id = ?", {url, c.userId});
    // How the client labelled the part, for tests to read back.
    m_store.exec("INSERT INTO settings (name, value) VALUES ('last_photo_part', ?)"
                 " ON CONFLICT(name) DO UPDATE SET value = excluded.value",
                 {json{{"filename", file.filename}, {"content_type", file.content_type}}.dump()});
    c.ok(url, "上传成功");
}

void TBCloudServer::modifyLanguage(Call& c) {
    // The stored language is the one for pushes, which have no request to read a "lang" header
    // from; answers go by that header instead.
    const std::string lang = c.req.matches.size() > 1 ? std::string(c.req.matches[1]) : "";
    if (lang != "zh_CN" && lang != "zh_TW" && lang != "en_US" && lang != "es_US")
        return c.reply(TBCodeBadRequest, "不支持的语言");
    m_store.exec("UPDATE users SET lang = ? WHERE id = ?", {lang, c.userId});
    c.ok();
}

// Outside accounts (WeChat 0, QQ 1, Apple 2 as "third_type"): the app's stand-in providers hand out
// open codes, and any non-empty code is an account of that provider here. A WeChat code is a
// one-time code that the service exchanges for the open id; the stand-in's codes read
// "<open id>.<one-time part>", so the exchange here keeps the part before the dot.
std::string TBCloudServer::thirdAccountId(long long type, const std::string& code) {
    // "abc.123" and "abc.456" are both the account "abc". Without a dot the whole text is the id,
    // and ".x" gives an empty one, which the callers treat as no account.
    if (type != 0)
        return code;
    return code.substr(0, code.find('.'));
}

bool TBCloudServer::linkedToOtherThirdAccount(Call& c, long long userId) {
    // Reads the provider and the code from the request itself. A bad or missing pair gives false,
    // as refusing it is left to the caller. A link to the very same outside account gives false
    // too, since that is no conflict.
    const long long type = integer(c.params, "third_type").value_or(-1);
    const std::string code = thirdAccountId(type, str(c.params, "third_code").value_or(""));
    if (type < 0 || type > 2 || code.empty())
        return false;
    json other = m_store.queryOne(
        "SELECT third_code FROM third_accounts WHERE user_id = ? AND third_type = ?", {userId, type});
    return !other.is_null() && other["third_code"] != code;
}

void TBCloudServer::thirdLogin(Call& c) {
    const long long type = integer(c.params, "third_type").value_or(-1);
    const std::string code = thirdAccountId(type, str(c.params, "third_code").value_or(""));
    if (type < 0 || type > 2 || code.empty())
        return c.reply(TBCodeBadRequest, "参数错误");
    json link = m_store.queryOne("SELECT user_id FROM third_accounts WHERE third_type = ? AND third_code = ?",
                                 {type, code});
    // Nothing is created for an outside account without a link; thirdLoginBindPhone() makes the
    // link once a phone number has been proved.
    if (link.is_null() || link["user_id"].is_null())
        return c.reply(TBCodeThirdNotBound, "请先绑定手机号");
    signIn(c, link["user_id"].get<long long>(), str(c.params, "mobile_id").value_or(""),
           boolean(c.params, "login_confirm_flag"));
}

void TBCloudServer::thirdLoginBindPhone(Call& c) {
    const long long type = integer(c.params, "third_type").value_or(-1);
    const std::string code = thirdAccountId(type, str(c.params, "third_code").value_or(""));
    const std::string phone = str(c.params, "phone").value_or("");
    if (type < 0 || type > 2 || code.empty())
        return c.reply(TBCodeBadRequest, "参数错误");
    if (!validPhone(phone))
        return c.reply(TBCodeBadPhone, "手机号格式不正确");
    if (checkCode(phone, 4, str(c.params, "mobile_code").value_or("")) != TBCodeOk)
        return c.reply(TBCodeWrongCode, "验证码错误或已过期");
    json link = m_store.queryOne("SELECT user_id FROM third_accounts WHERE third_type = ? AND third_code = ?",
                                 {type, code});
    const long long existing = userByPhone(phone, false);
    // If the number has no account, existing is 0 and differs from any linked user, so an outside
    // account that is already linked cannot be moved to a new number here.
    if (!link.is_null() && !link["user_id"].is_null() && link["user_id"].get<long long>() != existing)
        return c.reply(TBCodeThirdAccountBound, "该账号已绑定其他手机号");
    if (existing != 0 && linkedToOtherThirdAccount(c, existing))
        return c.reply(TBCodePhoneBound, "手机号已绑定其他账号，请登录该账号解绑后重试");
    // A new account is created only after all the refusals above, so a refused request leaves none
    // behind.
    const long long userId = existing != 0 ? existing : userByPhone(phone, true, c.lang());
    signIn(c, userId, str(c.params, "mobile_id").value_or(""), boolean(c.params, "login_confirm_flag"));
    // Linked only with the sign-in: an answer "signed in elsewhere" leaves nothing behind, and the
    // confirmed repeat (same code) links and signs in.
    if (!c.res.has_header("token"))
        return;
    m_store.exec("INSERT INTO third_accounts (third_type, third_code, user_id, created_time) VALUES (?,?,?,?)"
                 " ON CONFLICT(third_type, third_code) DO UPDATE SET user_id = excluded.user_id",
                 {type, code, userId, nowText()});
    consumeCode(phone, 4);
}

void TBCloudServer::thirdBind(Call& c) {
    const long long type = integer(c.params, "third_type").value_or(-1);
    const std::string code = thirdAccountId(type, str(c.params, "third_code").value_or(""));
    if (type < 0 || type > 2 || code.empty())
        return c.reply(TBCodeBadRequest, "参数错误");
    json link = m_store.queryOne("SELECT user_id FROM third_accounts WHERE third_type = ? AND third_code = ?",
                                 {type, code});
    if (!link.is_null() && !link["user_id"].is_null() && link["user_id"].get<long long>() != c.userId)
        return c.reply(TBCodeThirdAccountBound, "该账号已绑定其他账号");
    // Keeps one outside account per provider and user: binding another replaces the first.
    // Removing the old row also makes room when the same one is bound again, since a pair of
    // third_type and third_code can be stored only once.
    m_store.exec("DELETE FROM third_accounts WHERE user_id = ? AND third_type = ?", {c.userId, type});
    m_store.exec(
        "INSERT INTO third_accounts (third_type, third_code, user_id, created_time) VALUES (?,?,?,?)",
        {type, code, c.userId, nowText()});
    c.ok(nullptr, "绑定成功");
}

void TBCloudServer::thirdBindInfos(Call& c) {
    c.ok(m_store.query(
        "SELECT third_type, created_time FROM third_accounts WHERE user_id = ? ORDER BY third_type",
        {c.userId}));
}

void TBCloudServer::thirdUnbind(Call& c) {
    const long long type = integer(c.params, "third_type").value_or(-1);
    if (type < 0 || type > 2)
        return c.reply(TBCodeBadRequest, "参数错误");
    // Succeeds also when nothing was linked, so a repeated request gets the same answer.
    m_store.exec("DELETE FROM third_accounts WHERE user_id = ? AND third_type = ?", {c.userId, type});
    c.ok(nullptr, "解绑成功");
}

// ---------------------------------------------------------------------------------------------
// Devices

void TBCloudServer::bindDevice(Call& c) {
    // The app sends the key in the JSON type the oven's code gave it: text, or a number, which
    // matches the key written the same way.
    std::string key;
    if (c.params.is_object() && c.params.contains("key")) {
        const json& k = c.params["key"];
        // dump() writes a number as it stands in JSON, so 123456 becomes "123456". Any other type
        // gives an empty key, which is refused below.
        key = k.is_string() ? k.get<std::string>() : k.is_number() ? k.dump() : std::string();
    }
    if (key.empty())
        return c.reply(TBCodeBindKeyInvalid, "二维码无效");
    // Keys are short tokens; anything longer is not a key at all.
    if (key.size() > 64)
        return c.reply(TBCodeBadRequest, "参数错误");
    // Looking a key up and binding with it are one step: a sharing code that two accounts send
    // at once binds only one of them.
    std::lock_guard lock(m_store.mutex());
    std::string did;
    // The key is looked up in two places: first as an oven's own key, which needs an oven without
    // accounts, then as a sharing key, which lets a further account in.
    json device = m_store.queryOne("SELECT did FROM devices WHERE bind_key = ?", {key});
    if (!device.is_null()) {
        did = device["did"].get<std::string>();
        if (userHasDevice(c.userId, did))
            return c.reply(TBCodeAlreadyBound, "设备已绑定");
        // The key on the oven's screen binds its first owner; others join through a shared code.
        if (!m_store.queryOne("SELECT id FROM bindings WHERE did = ?", {did}).is_null())
            return c.reply(TBCodeBoundToOther, "设备已被其他账号绑定");
    } else {
        json share = m_store.queryOne("SELECT did, expires_ms FROM share_keys WHERE share_key = ?", {key});
        if (share.is_null())
            return c.reply(TBCodeBindKeyInvalid, "二维码无效");
        // The expired row goes at once, so the same code answers 60110 the first time and 60104
        // from then on.
        if (share["expires_ms"].get<long long>() <= nowMs()) {
            m_store.exec("DELETE FROM share_keys WHERE share_key = ?", {key});
            return c.reply(TBCodeShareKeyExpired, "二维码已过期，请刷新后重试");
        }
        did = share["did"].get<std::string>();
        // Checked before the key is deleted, so a member who scans the oven's sharing code does
        // not use it up.
        if (userHasDevice(c.userId, did))
            return c.reply(TBCodeAlreadyBound, "设备已绑定");
        // A sharing code lets one account in: once it has bound, the key is gone.
        m_store.exec("DELETE FROM share_keys WHERE share_key = ?", {key});
    }
    const std::string now = nowText();
    m_store.exec(
        "INSERT INTO bindings (user_id, did, custom_device_name, bind_time, created_time, updated_time)"
        " VALUES (?,?,?,?,?,?)",
        {c.userId, did, "智能烤箱", now, now, now});
    // This and the reminder read the bindings, so both have to follow the insert: the new account
    // is then in the published list and among those the reminder is for. route() already holds
    // m_lock, hence the Locked form.
    publishDeviceUsers(did);
    recordReminderLocked(did, "device_bind");
    c.ok(json{{"did", did}}, "绑定成功");
}

// Shared by deviceList() and deviceInfos(), which add their own WHERE. The inner join leaves out a
// binding whose oven is not in the devices table. b.id gets a name of its own because
// deviceInfos() sends it as the entry's id.
static const char* kDeviceSelect =
    "SELECT b.user_id, b.did, b.custom_device_name, b.bind_time, b.created_time, b.updated_time, b.id AS "
    "binding_id,"
    " b.warm_up_switch, b.cook_finish_switch, b.count_down_switch, b.system_upgrade_switch, b.bind_switch,"
    " d.product_id, d.product_model, d.product_pic_url, d.device_os_version, d.device_ecu_version,"
    " d.device_app_version, d.deviceExplain, d.region, d.deviceType, d.model, d.orgName, d.device_number"
    " FROM bindings b JOIN devices d ON d.did = b.did";

void TBCloudServer::deviceList(Call& c) {
    // The list is the session's own: a "userId" parameter naming someone else changes nothing.
    json list = json::array();
    for (const auto& row :
         m_store.query(std::string(kDeviceSelect) + " WHERE b.user_id = ? ORDER BY b.id", {c.userId}))
        list.push_back(deviceRecord(row));
    c.ok(list);
}

void TBCloudServer::renameDevice(Call& c) {
    const std::string did = str(c.params, "did").value_or("");
    const auto name = str(c.params, "custom_device_name");
    // The name belongs to the binding, so each account that shares an oven gives it its own.
    if (!userHasDevice(c.userId, did))
        return c.reply(TBCodeDeviceCleared, "设备已解绑");
    if (!name || name->empty() || utf8Length(*name) > 20)
        return c.reply(TBCodeBadRequest, "设备名称长度应为1-20个字符");
    m_store.exec("UPDATE bindings SET custom_device_name = ?, updated_time = ? WHERE user_id = ? AND did = ?",
                 {*name, nowText(), c.userId, did});
    c.ok(nullptr, "修改成功");
}

void TBCloudServer::unbindDevice(Call& c) {
    const std::string did = str(c.params, "did").value_or("");
    if (!userHasDevice(c.userId, did))
        return c.reply(TBCodeDeviceCleared, "设备已解绑");
    // The row goes first, so that publishDeviceUsers() below sends the list without this account.
    m_store.exec("DELETE FROM bindings WHERE user_id = ? AND did = ?", {c.userId, did});
    // A sharing code speaks for the oven's accounts as they were when it was made: once one of
    // them leaves, none of the oven's open codes lets anyone else in.
    m_store.exec("DELETE FROM share_keys WHERE did = ?", {did});
    publishDeviceUsers(did);
    // No "uid" in the body: the phone's device-state store takes such an event as its own unbinding.
    publishBizEvent(c.userId, did,
                    {{"eventType", "bindType"}, {"body", {{"bind", false}}}, {"timestamp", nowMs()}});
    c.ok(nullptr, "解绑成功");
}

void TBCloudServer::updateSwitch(Call& c) {
    // Column names cannot be bound, so the switch picks one of five fixed statements.
    static const std::map<std::string, std::string> statements = {
        {"warm_up_switch", "UPDATE bindings SET warm_up_switch = ?, updated_time = ? WHERE user_id = ?"},
        {"count_down_switch",
         "UPDATE bindings SET count_down_switch = ?, updated_time = ? WHERE user_id = ?"},
        {"cook_finish_switch",
         "UPDATE bindings SET cook_finish_switch = ?, updated_time = ? WHERE user_id = ?"},
        {"system_upgrade_switch",
         "UPDATE bindings SET system_upgrade_switch = ?, updated_time = ? WHERE user_id = ?"},
        {"bind_switch", "UPDATE bindings SET bind_switch = ?, updated_time = ? WHERE user_id = ?"},
    };
    const std::string type = str(c.params, "switchType").value_or("");
    const auto value = integer(c.params, "value");
    auto it = statements.find(type);
    if (it == statements.end() || !value || (*value != 0 && *value != 1))
        return c.reply(TBCodeBadRequest, "参数错误");
    // The app sends no "did": the switch applies to every oven of the account unless one is named.
    const auto did = str(c.params, "did");
    // The added condition puts its placeholder last, matching the order of the values. The state
    // is stored as the text "0" or "1", and recordReminderLocked() compares it with the text "1".
    if (did && !did->empty()) {
        if (!userHasDevice(c.userId, *did))
            return c.reply(TBCodeDeviceCleared, "设备已解绑");
        m_store.exec(it->second + " AND did = ?", {std::to_string(*value), nowText(), c.userId, *did});
    } else {
        m_store.exec(it->second, {std::to_string(*value), nowText(), c.userId});
    }
    c.ok(nullptr, "设置成功");
}

void TBCloudServer::deviceInfos(Call& c) {
    const std::string did = str(c.params, "did").value_or("");
    json row =
        m_store.queryOne(std::string(kDeviceSelect) + " WHERE b.user_id = ? AND b.did = ?", {c.userId, did});
    if (row.is_null())
        return c.reply(TBCodeDeviceCleared, "设备已解绑");
    // Starts from the list's entry and then changes some types: here device_status is a text and
    // user_id a number, the other way round from deviceRecord(). "id" is the binding's, not the
    // oven's.
    json r = deviceRecord(row);
    r["device_id"] = row["device_number"].is_number() ? row["device_number"].get<long long>() : 0;
    r["id"] = std::to_string(row["binding_id"].get<long long>());
    r["user_id"] = c.userId;
    r["device_status"] = std::to_string(r["device_status"].get<int>());
    c.ok(r);
}

void TBCloudServer::feedback(Call& c) {
    const auto content = str(c.params, "feedback_content");
    if (!content || content->empty() || utf8Length(*content) > 500)
        return c.reply(TBCodeBadRequest, "反馈内容长度应为1-500个字符");
    // A missing product_id is stored as 0, so feedback can be given without naming a product.
    m_store.exec("INSERT INTO feedback (user_id, product_id, content, created_time) VALUES (?,?,?,?)",
                 {c.userId, integer(c.params, "product_id").value_or(0), *content, nowText()});
    c.ok(nullptr, "提交成功");
}

void TBCloudServer::shareQrCode(Call& c) {
    const std::string did = str(c.params, "did").value_or("");
    if (!userHasDevice(c.userId, did))
        return c.reply(TBCodeDeviceCleared, "设备已解绑");
    // Each call makes a further key and leaves the earlier ones valid until they are used, expire,
    // or an account of the oven unbinds.
    const std::string key = "S" + TBCloudCrypto::randomHex(12);
    // Codes nobody used in their time are of no use to anyone any more.
    m_store.exec("DELETE FROM share_keys WHERE expires_ms <= ?", {nowMs()});
    m_store.exec("INSERT INTO share_keys (share_key, did, user_id, expires_ms) VALUES (?,?,?,?)",
                 {key, did, c.userId, nowMs() + m_options.shareKeyTtlMs});
    // The text inside the code. bindDevice() reads only the key and finds the oven in share_keys,
    // so deviceId plays no part in the binding here.
    const std::string text = json{{"key", key}, {"deviceId", did}}.dump();
    // The phone shows the code on its sharing page; the picture of that screen lets a second
    // account on the same machine scan it with the app's stand-in camera. Written whole under a
    // temporary name, so a scan never reads half a picture.
    // The picture is as good as the code itself: it is written only into a folder no one else
    // can read, and only where its name stands.
    if (!m_options.qrDir.empty() && TBPrivateFolder::make(m_options.qrDir))
        TBPrivateFile::write(m_options.qrDir + "/share-" + did + ".png", TBScreenPicture::png(text));
    c.ok(json{{"did", did}, {"binary", TBCloudCrypto::base64Encode(TBQrCode::png(text, 8))}});
}

// ---------------------------------------------------------------------------------------------
// Messages: device reminders and system notices of the signed-in user, newest first. A user's
// first query fills the box with a believable history, so a new account has something to page.

void TBCloudServer::seedMessages(long long userId) {
    // The mark lives in its own table and not in the box, so a person who deletes all messages
    // does not get the history again.
    if (!m_store.queryOne("SELECT user_id FROM message_seeds WHERE user_id = ?", {userId}).is_null())
        return;
    m_store.exec("INSERT INTO message_seeds (user_id) VALUES (?)", {userId});
    struct Sample {
        const char* bizType;
        const char* eventCode;
        const char* alert;
        const char* title;
        const char* content;
    };
    static const Sample samples[] = {
        {"device", "warm_up_finish", "预热完成", "烤箱已预热到设定温度",
         "您的烤箱已预热完成，请放入食材开始烹饪。"},
        {"device", "cook_finish", "烹饪完成", "美味已经出炉", "本次烹饪已完成，请小心取出食物，注意防烫。"},
        {"device", "count_down", "烹饪即将完成", "还剩1分钟",
         "烹饪还剩1分钟即将完成，请做好取出食物的准备。"},
        {"system", "system_upgrade", "系统升级", "烤箱固件有新版本",
         "烤箱固件已发布新版本，升级后可获得更稳定的控温体验。\n升级过程中请勿断电。"},
        {"system", "notice", "系统通知", "新的食谱已上线", "本周新增了十道空气炸食谱，快去食谱页看看吧。"},
    };
    const long long now = nowMs() / 1000;
    const int count = 23;
    // The oldest is written first, so ids grow with time. i = 22 lies 66 hours and one minute
    // back, i = 0 one minute. The samples repeat every five, and i < 3 leaves the three newest
    // unread.
    for (int i = count - 1; i >= 0; --i) {
        const Sample& sample = samples[i % 5];
        const std::time_t when = static_cast<std::time_t>(now - static_cast<long long>(i) * 3 * 3600 - 60);
        char buf[32];
        std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", std::localtime(&when));
        m_store.exec(
            "INSERT INTO messages (user_id, did, biz_type, event_code, alert, title, content, read_flag,"
            " type, lang, created_time, updated_time) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
            {userId, "", sample.bizType, sample.eventCode, sample.alert, sample.title, sample.content,
             i < 3 ? "0" : "1", std::string(sample.bizType) == "device" ? "0" : "1", "zh_CN",
             std::string(buf), std::string(buf)});
    }
}

void TBCloudServer::messagesQuery(Call& c) {
    // Held over seeding, counting and reading, so that the total and the page describe the same
    // box.
    std::lock_guard lock(m_store.mutex());
    seedMessages(c.userId);
    // Values out of range are pulled to the nearest allowed one and missing ones get a default:
    // pageNo 0 reads as 1, pageSize 500 as 50.
    const long long pageNo = std::max(1LL, integer(c.params, "pageNo").value_or(1));
    const long long pageSize = std::clamp(integer(c.params, "pageSize").value_or(10), 1LL, 50LL);
    // A later page carries a creation time: only messages created at or before it are counted
    // and paged, so messages that arrive meanwhile do not shift the pages under the client.
    const std::string cursor = str(c.params, "createTime").value_or("");
    // Only fixed text is joined into the SQL; the values go in as arguments, in the order of the
    // question marks.
    const std::string where = cursor.empty() ? "user_id = ?" : "user_id = ? AND created_time <= ?";
    json args = cursor.empty() ? json::array({c.userId}) : json::array({c.userId, cursor});
    const json total = m_store.queryOne("SELECT COUNT(*) AS n FROM messages WHERE " + where, args);
    json pageArgs = args;
    // The count above takes just the filter's values; the page needs the limit and the offset
    // after them. Page 3 of 10 has the limit 10 and the offset 20.
    pageArgs.push_back(pageSize);
    pageArgs.push_back((pageNo - 1) * pageSize);
    // Messages of the same second are ordered by id, so that a row does not change its place
    // between two pages.
    json rows =
        m_store.query("SELECT id, user_id, did, biz_type, event_code, alert, title, content, read_flag,"
                      " type, lang, created_time, updated_time FROM messages WHERE " +
                          where + " ORDER BY created_time DESC, id DESC LIMIT ? OFFSET ?",
                      pageArgs);
    // The box keeps the texts as they were written; each answer reads them in its own language.
    for (json& row : rows) {
        for (const char* k : {"alert", "title", "content"})
            if (row[k].is_string())
                row[k] = c.text(row[k].get<std::string>());
        row["lang"] = TBCloudTexts::served(c.lang());
    }
    // The total counts all messages up to createTime, not those of this page, so the client can
    // tell when it has reached the end.
    c.okWith(rows, {{"total", total.is_null() ? 0 : total["n"].get<long long>()}});
}

// ---------------------------------------------------------------------------------------------
// Device reminders and their pushes.

void TBCloudServer::pushStream(Call& c) {
    // Every call's parameters arrive as the route read them: the query here.
    const std::string registrationId = str(c.params, "registrationId").value_or("");
    const std::string alias = str(c.params, "alias").value_or("");
    // The alias the app sets is "<member id>_<environment type>": a session may listen under its
    // own member's alias only, so no installation hears another account's pushes.
    const std::string member = std::to_string(c.userId) + "_";
    // The underscore is part of the prefix, so user 1 cannot listen under an alias of user 12:
    // "12_x" does not begin with "1_".
    if (!std::regex_match(registrationId, std::regex("^[A-Za-z0-9-]{1,64}$")) ||
        alias.rfind(member, 0) != 0 || alias.size() > 128 || !validUtf8(alias))
        return c.reply(TBCodeBadRequest, "参数错误");
    std::fprintf(stderr, "cloud: push stream of user %lld opened\n", c.userId);
    // open() only sets the response up. The stream is written after the handler has returned, so
    // it does not hold m_lock for as long as it lasts.
    m_push.open(c.res, c.userId, c.token, registrationId, alias);
    c.answered = true;
}

// The way in for the broker's thread, which does not hold m_lock yet. bindDevice() runs under it
// already and so calls the Locked form directly.
void TBCloudServer::recordReminder(const std::string& did, const std::string& eventCode) {
    std::lock_guard lock(m_lock);
    recordReminderLocked(did, eventCode);
}

// Needs m_lock held. For each account of the oven whose switch for this event is on, it stores a
// message and then pushes it to the account's streams, so a person who is not listening still
// finds it in the box.
void TBCloudServer::recordReminderLocked(const std::string& did, const std::string& eventCode) {
    struct Kind {
        const char* code;
        const char* switchColumn;
        const char* alert;
        const char* title;
        const char* content;
    };
    // The texts are the box's own (those of the history it seeds), kept in Chinese and read in
    // each reader's language.
    static const Kind kinds[] = {
        {"warm_up_finish", "warm_up_switch", "预热完成", "烤箱已预热到设定温度",
         "您的烤箱已预热完成，请放入食材开始烹饪。"},
        {"count_down", "count_down_switch", "烹饪即将完成", "还剩1分钟",
         "烹饪还剩1分钟即将完成，请做好取出食物的准备。"},
        {"cook_finish", "cook_finish_switch", "烹饪完成", "美味已经出炉",
         "本次烹饪已完成，请小心取出食物，注意防烫。"},
        {"system_upgrade", "system_upgrade_switch", "系统升级", "烤箱固件有新版本",
         "烤箱固件已发布新版本，升级后可获得更稳定的控温体验。\n升级过程中请勿断电。"},
        {"device_bind", "bind_switch", "设备绑定", "新的烤箱已绑定",
         "新的烤箱已绑定到您的账号，可在设备页查看和控制。"},
    };
    const Kind* kind = nullptr;
    for (const Kind& k : kinds)
        if (eventCode == k.code)
            kind = &k;
    // An event code that is not in the table is dropped without a message.
    if (!kind)
        return;
    // bindDevice() already holds this mutex when it comes here, so it has to be one that the same
    // thread can lock again.
    std::lock_guard lock(m_store.mutex());
    // Column names cannot be bound; the column comes from the fixed table above.
    const json accounts = m_store.query(std::string("SELECT b.user_id, b.") + kind->switchColumn +
                                            " AS switch_on, u.lang, d.product_pic_url FROM bindings b"
                                            " JOIN users u ON u.id = b.user_id"
                                            " LEFT JOIN devices d ON d.did = b.did WHERE b.did = ?",
                                        {did});
    for (const json& account : accounts) {
        const long long userId = account["user_id"].get<long long>();
        // Only the text "1" means on; NULL and any other value count as off.
        if (!account["switch_on"].is_string() || account["switch_on"].get<std::string>() != "1") {
            std::fprintf(stderr, "cloud: reminder %s of %s not for user %lld (switched off)\n", kind->code,
                         did.c_str(), userId);
            continue;
        }
        const std::string now = nowText();
        m_store.exec(
            "INSERT INTO messages (user_id, did, biz_type, event_code, alert, title, content, read_flag,"
            " type, lang, created_time, updated_time) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
            {userId, did, "device", kind->code, kind->alert, kind->title, kind->content, "0", "0", "zh_CN",
             now, now});
        // Has to be read before another insert, as it gives the id of the latest one. The
        // notification carries it to name its message.
        const long long messageId = m_store.lastInsertId();
        const std::string lang = account["lang"].is_string() ? account["lang"].get<std::string>() : "zh_CN";
        // The oven's picture goes with the reminder: the product picture as a PNG beside the
        // drawing the device list shows, which a notification cannot carry.
        std::string picture;
        if (account["product_pic_url"].is_string() && !m_options.staticDir.empty()) {
            picture = expand(account["product_pic_url"].get<std::string>());
            // Replaced only at the very end of the address, so "oven.svg" becomes "oven.png" and a
            // picture of another type keeps its name.
            const auto dot = picture.rfind(".svg");
            if (dot != std::string::npos && dot + 4 == picture.size())
                picture.replace(dot, 4, ".png");
        }
        // The notification's body is the message's title; the longer content stays in the box.
        // These texts are in the account's stored language, while the row keeps the Chinese ones
        // for messagesQuery() to translate.
        json notification = {
            {"aps",
             {{"alert",
               {{"title", TBCloudTexts::localised(kind->alert, lang)},
                {"body", TBCloudTexts::localised(kind->title, lang)}}},
              {"sound", "default"},
              {"mutable-content", 1}}},
            {"messageId", std::to_string(messageId)},
            {"did", did},
            {"eventCode", kind->code},
        };
        if (!picture.empty())
            notification["imagePath"] = picture;
        // Collected afresh for each account, because deliver() closes the user's streams whose
        // token is not in this set: a stream whose session was revoked or ran out after it was
        // opened ends there.
        std::set<std::string> live;
        for (const json& s :
             m_store.query("SELECT token FROM sessions WHERE user_id = ? AND revoked = 0 AND expires_ms > ?",
                           {userId, nowMs()}))
            live.insert(s["token"].get<std::string>());
        const int taken = m_push.deliver(userId, notification.dump(), live);
        std::fprintf(stderr, "cloud: reminder %s of %s for user %lld, pushed to %d\n", kind->code,
                     did.c_str(), userId, taken);
    }
}

void TBCloudServer::messagesBatchDelete(Call& c) {
    const std::string ids = str(c.params, "messageIds").value_or("");
    // The pattern leaves no empty entry and limits each id to 18 digits, so std::stoll below
    // cannot overflow. 200 ids have 199 commas and pass; one more makes 200 commas and is refused.
    if (!std::regex_match(ids, std::regex("^[0-9]{1,18}(,[0-9]{1,18})*$")) ||
        std::count(ids.begin(), ids.end(), ',') >= TBMessagesDeleteMax)
        return c.reply(TBCodeBadRequest, "参数错误");
    std::lock_guard lock(m_store.mutex());
    std::stringstream list(ids);
    std::string id;
    // An id that is not the caller's matches no row and is passed over; the answer is a success
    // all the same.
    while (std::getline(list, id, ','))
        m_store.exec("DELETE FROM messages WHERE user_id = ? AND id = ?", {c.userId, std::stoll(id)});
    c.ok(nullptr, "删除成功");
}

void TBCloudServer::messageReadFlag(Call& c) {
    const std::string id = c.req.matches.size() > 1 ? std::string(c.req.matches[1]) : "";
    // The user_id in the condition keeps the change to the caller's own messages. Someone else's
    // id changes no row and is answered like one that does not exist.
    const int changed =
        m_store.exec("UPDATE messages SET read_flag = '1', updated_time = ? WHERE user_id = ? AND id = ?",
                     {nowText(), c.userId, std::stoll(id)});
    if (changed <= 0)
        return c.reply(TBCodeBadRequest, "消息不存在");
    c.ok();
}

// Recipes

json TBCloudServer::expandAll(const json& value) const {
    // Walks down to the texts and returns a copy, so the shared book from TBCloudRecipes::all()
    // keeps its markers. The names of object fields are not touched.
    if (value.is_string())
        return expand(value.get<std::string>());
    if (value.is_structured()) {
        json out = value;
        for (auto& item : out)
            item = expandAll(item);
        return out;
    }
    return value;
}

// Favourites belong to the oven and not to an account, so the accounts bound to one oven share
// them.
bool TBCloudServer::isFavorite(const std::string& did, const std::string& cookId) {
    return !m_store.queryOne("SELECT cook_id FROM favorites WHERE did = ? AND cook_id = ?", {did, cookId})
                .is_null();
}

// A page of the recipe book, narrowed by a name search; "favorite" is the state for the given oven
// (only the caller's own ovens count). The count of every match travels beside "data" as "total".
void TBCloudServer::recipeList(Call& c) {
    const std::string did = str(c.params, "did").value_or("");
    const std::string search = str(c.params, "recipeName").value_or("");
    const long long pageNo = std::max(1LL, integer(c.params, "pageNo").value_or(1));
    const long long pageSize = std::clamp(integer(c.params, "pageSize").value_or(10), 1LL, 100LL);
    const bool ownOven = !did.empty() && userHasDevice(c.userId, did);
    json matches = json::array();
    for (const json& p : TBCloudRecipes::all(c.lang()))
        if (TBCloudRecipes::nameMatches(p["name"].get<std::string>(), search))
            matches.push_back(p);
    json page = json::array();
    // Pages are cut after the search. With all 12 recipes, page 2 of 10 takes the indexes 10 and
    // 11, and a page past the end is an empty list with the full total.
    for (long long i = (pageNo - 1) * pageSize;
         i < pageNo * pageSize && i < static_cast<long long>(matches.size()); ++i) {
        json item = expandAll(TBCloudRecipes::listItem(matches[static_cast<size_t>(i)]));
        // A JSON boolean here, where recipeInfos() sends the text "1" or "0".
        item["favorite"] = ownOven && isFavorite(did, item["id"].get<std::string>());
        page.push_back(item);
    }
    c.res.set_content(
        json{{"code", TBCodeOk}, {"msg", c.text("请求成功")}, {"data", page}, {"total", matches.size()}}
            .dump(),
        "application/json; charset=utf-8");
    c.answered = true;
}

void TBCloudServer::recipeInfos(Call& c) {
    const std::string id = c.req.matches.size() > 1 ? std::string(c.req.matches[1]) : std::string();
    for (const json& p : TBCloudRecipes::all(c.lang())) {
        if (p["id"] != id)
            continue;
        json package = expandAll(p);
        // This call names no oven, so the recipe counts as a favourite when at least one of the
        // caller's ovens has it.
        bool favorite = false;
        for (const json& row : m_store.query("SELECT did FROM bindings WHERE user_id = ?", {c.userId}))
            favorite = favorite || isFavorite(row["did"].get<std::string>(), id);
        package["favorite"] = favorite ? "1" : "0";
        return c.ok(package);
    }
    c.reply(TBCodeBadRequest, "菜谱不存在");
}

// The favourites service answers 200 on success, not the envelope's usual 0.
void TBCloudServer::favoriteInsert(Call& c) {
    const std::string cookId = str(c.params, "cookId").value_or("");
    const std::string did = str(c.params, "deviceId").value_or("");
    if (cookId.empty() || did.empty())
        return c.reply(TBCodeBadRequest, "参数错误");
    if (!userHasDevice(c.userId, did))
        return c.reply(TBCodeDeviceCleared, "设备不存在");
    // Only ids of the book get in. favoriteList() depends on that: it leaves out an id without a
    // recipe but still counts it in totalCount.
    bool known = false;
    for (const json& p : TBCloudRecipes::all(c.lang()))
        known = known || p["id"] == cookId;
    if (!known)
        return c.reply(TBCodeBadRequest, "菜谱不存在");
    // A repeat keeps the first row and its time, so the recipe holds its place in the list, and is
    // still answered as a success.
    m_store.exec("INSERT OR IGNORE INTO favorites (did, cook_id, created_ms) VALUES (?,?,?)",
                 {did, cookId, nowMs()});
    c.reply(200, "收藏成功");
}

void TBCloudServer::favoriteDelete(Call& c) {
    const std::string did = str(c.params, "deviceId").value_or("");
    // cookIds is a JSON array written as a text, such as ["10001","10003"]. A missing or broken
    // text does not parse to an array and is refused; entries that are not texts are skipped.
    const json ids = json::parse(str(c.params, "cookIds").value_or(""), nullptr, false);
    if (!ids.is_array() || ids.empty())
        return c.reply(TBCodeBadRequest, "参数错误");
    if (!userHasDevice(c.userId, did))
        return c.reply(TBCodeDeviceCleared, "设备不存在");
    for (const json& id : ids)
        if (id.is_string())
            m_store.exec("DELETE FROM favorites WHERE did = ? AND cook_id = ?", {did, id.get<std::string>()});
    c.reply(200, "取消收藏成功");
}

// One page of an oven's favourites, newest first; a favourite's "id" is its recipe's id.
void TBCloudServer::favoriteList(Call& c) {
    const std::string did = str(c.params, "deviceId").value_or("");
    if (!userHasDevice(c.userId, did))
        return c.reply(TBCodeDeviceCleared, "设备不存在");
    const long long page = std::max(1LL, integer(c.params, "page").value_or(1));
    const long long pageSize = std::clamp(integer(c.params, "pageSize").value_or(20), 1LL, 100LL);
    // All rows are read and then paged in memory, as their number is needed for totalCount as
    // well.
    const json rows = m_store.query(
        "SELECT cook_id, created_ms FROM favorites WHERE did = ? ORDER BY created_ms DESC, cook_id", {did});
    json list = json::array();
    for (long long i = (page - 1) * pageSize; i < page * pageSize && i < static_cast<long long>(rows.size());
         ++i) {
        const json& row = rows[static_cast<size_t>(i)];
        const std::string id = row["cook_id"].get<std::string>();
        for (const json& p : TBCloudRecipes::all(c.lang())) {
            if (p["id"] != id)
                continue;
            // Stored in milliseconds, while localtime() takes seconds.
            const std::time_t t = static_cast<std::time_t>(row["created_ms"].get<long long>() / 1000);
            char when[32];
            std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", std::localtime(&t));
            list.push_back({{"id", id},
                            {"cookId", id},
                            {"name", p["name"]},
                            {"img", expand(p["app_pic_url"].get<std::string>())},
                            {"createTime", when},
                            {"cookTime", p["cook_time"]}});
        }
    }
    c.ok(json{{"list", list}, {"totalCount", rows.size()}});
}

void TBCloudServer::favoriteDeleteAll(Call& c) {
    const std::string did = str(c.params, "deviceId").value_or("");
    if (!userHasDevice(c.userId, did))
        return c.reply(TBCodeDeviceCleared, "设备不存在");
    // Clears them for each account that shares the oven, as the rows carry no user.
    m_store.exec("DELETE FROM favorites WHERE did = ?", {did});
    c.reply(200, "取消收藏成功");
}

// ---------------------------------------------------------------------------------------------
// Camera

namespace {
// How long a play address handed to one user keeps the camera for them before the oven reports
// them as its viewer.
constexpr long long kLiveStartWindowMs = 30 * 1000;
} // namespace

void TBCloudServer::livePlayUrl(Call& c) {
    const std::string did = str(c.params, "did").value_or("");
    if (!userHasDevice(c.userId, did))
        return c.reply(TBCodeDeviceCleared, "设备已解绑");
    const TBCloudEvents::LiveState live = m_events.liveState(did);
    // The part before "$" is the member id: "42$name" gives "42", and an empty text stays empty,
    // which means that nobody watches.
    const std::string viewer = live.pullLiveUser.substr(0, live.pullLiveUser.find('$'));
    if (!viewer.empty() && viewer != std::to_string(c.userId))
        return c.reply(TBCodeLiveInUse, "其他用户正在观看直播");
    LiveHandout& handout = m_liveHandouts[did];
    // The hold below covers the gap between handing out an address and the oven's report. If user
    // 1 got the camera at second 0, user 2 is refused at second 10 and let in at second 30. A
    // viewer change reported after the handout lifts the hold at once, as when user 1 has come and
    // left again.
    const long long now = nowMs();
    // Another user was just handed the camera and the oven has not reported a viewer since.
    if (viewer.empty() && handout.userId != 0 && handout.userId != c.userId &&
        now - handout.atMs < kLiveStartWindowMs && handout.atMs >= live.viewerChangedMs) {
        json body = {{"code", TBCodeLiveStarting},
                     {"msg", ""},
                     {"message", c.text("其他用户正在开启直播")},
                     {"data", nullptr}};
        c.res.status = 200;
        c.res.set_content(body.dump(), "application/json; charset=utf-8");
        c.answered = true;
        return;
    }
    // Written only when the camera is granted, so refused tries do not lengthen the hold, while
    // the holder asking again renews it.
    handout = {c.userId, now};
    // The phone's public address as the cloud sees it; the play address once the oven streams.
    json data = {{"ip_address", c.req.remote_addr}};
    if (!live.pullLiveUrl.empty())
        data["rtmp_play_url"] = live.pullLiveUrl;
    c.ok(data);
}

// ---------------------------------------------------------------------------------------------
// System

void TBCloudServer::configInfos(Call& c) {
    // The broker's address is a JSON text inside param_value, with the port as a text in it, so a
    // client has to parse twice. A type other than "APP" gets an empty list.
    const std::string type = str(c.params, "type").value_or("APP");
    json list = json::array();
    if (type == "APP") {
        json broker = {{"host", m_options.brokerHost}, {"port", std::to_string(m_options.brokerPort)}};
        list.push_back({{"type", "APP"}, {"param_value", broker.dump()}});
    }
    c.ok(list);
}

void TBCloudServer::upgradeDetect(Call& c) {
    // Sends what /testbed/upgrade stored. No setting, a text that does not parse and an object
    // without upgrade_mode all end in the "no update" answer.
    json setting = m_store.queryOne("SELECT value FROM settings WHERE name = 'upgrade'");
    json upgrade =
        setting.is_null() ? json() : json::parse(setting["value"].get<std::string>(), nullptr, false);
    // "No update" is a refusal: the app then lets its device link start, and shows nothing.
    if (!upgrade.is_object() || !upgrade.contains("upgrade_mode"))
        return c.reply(TBCodeNoUpdate, "当前已是最新版本");
    c.ok(upgrade);
}
