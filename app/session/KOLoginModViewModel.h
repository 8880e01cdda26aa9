#pragma once

#include <KPNetworkResponse.h>

#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <functional>
#include <memory>

class KODeviceListRequest;
class KRVMQTTConfigInfosRequest;

// Sign-in kinds of the outside accounts; the requests send them less 1.
enum ThirdLoginType : int { ThirdLoginTypeWeChat = 1, ThirdLoginTypeQQ = 2, ThirdLoginTypeApple = 3 };

// The account operations several features share: loading the user's information and bound ovens
// into the session, signing in or linking with an outside account, binding an oven, signing out,
// the device link's broker configuration, and the prompt shown while the network is off. Each
// reports through the block it is given (an absent block is not called), on the main thread.
//
// A failure's message is the result's error text, else the answer's "msg", else "网络错误".
// The last good oven list and broker configuration are kept for the account that fetched them,
// so a later failed fetch can still bring that account's oven up; another account never sees
// them, and a failure is always reported as one.
class KOLoginModViewModel {
public:
    using UserInfoBlock = std::function<void(bool success, bool listLoaded, bool hasOvens,
                                             const QString& message, const QString& listMessage)>;
    using DeviceListBlock = std::function<void(bool success, bool hasOvens, const QString& message)>;
    using ResultBlock =
        std::function<void(bool success, qint64 code, const QJsonValue& data, const QString& message)>;
    using SignOutBlock = std::function<void(bool success, const QString& message)>;

    // The service's answer to binding an oven. A reply with the service's envelope is its
    // verdict (answered); without one (no connection, a time-out, a broken reply) the binding may
    // still have gone through. deviceId is the oven the service says it bound, empty when it
    // names none.
    struct BindAnswer {
        bool success = false;
        qint64 code = 0;
        bool answered = false;
        QString deviceId;
        QJsonValue data;
        QString message;
    };
    using BindBlock = std::function<void(const BindAnswer& answer)>;

    static const QString LoginSuccessNotification; // "kUserLoginSuccessNotification"
    // How long a failed list or broker-configuration fetch waits before its one retry.
    static constexpr int RetryDelayMs = 5000;

    // Fills the session with the account and its ovens (nothing without a token). A failure
    // before the session was ever whole signs the person out; after that only a refusal does.
    static void getuserInfoCallback(UserInfoBlock block);

    static void getDeviceListCallback(bool retry, DeviceListBlock block);
    static void requestBindDevices(const std::shared_ptr<KODeviceListRequest>& request, int retryCount,
                                   DeviceListBlock block, std::function<void()> failure);
    // Takes the list into the session: the first oven becomes the bound oven unless the session
    // already holds one with the same id, and the current oven when there is none; saved.
    static void parseBindDevices(const QJsonArray& list);
    static void saveBindDecicesData(const QJsonArray& list);
    // The cached list, when it belongs to the signed-in account; undefined otherwise.
    static QJsonValue parseBindDeviceData();

    static void loginOutWithCallback(SignOutBlock block);
    // Signs out: the server ends the session, then this phone (the session cleared, the root
    // rebuilt on the sign-in page). When the server did not end it, the session stays and a tip
    // gives the failure's message. answered runs first, whatever the answer.
    static void signOut(std::function<void()> answered);
    // Calls block when the network is reachable; otherwise offers the system settings. Returns
    // whether it let the step through, so a caller already showing progress can end it.
    static bool monitorNetworkChangeClickBtnWithCallback(std::function<void()> block);

    static void thirdLoginWithOpenId(const QString& openId, int loginType, bool loginConfirmFlag,
                                     ResultBlock block);
    static void bindPhoneNumWithOpenId(const QString& openId, int loginType, bool loginConfirmFlag,
                                       ResultBlock block);
    static void bindDevice(const QJsonValue& key, BindBlock block);
    // The same, for callers that need only the result.
    static void bindDevice(const QJsonValue& key, ResultBlock block);

    static void getMqttConfigWithCallback(bool retry, ResultBlock block);
    static void requestMqttConfig(const std::shared_ptr<KRVMQTTConfigInfosRequest>& request, int retryCount,
                                  ResultBlock block, std::function<void()> failure);
    static void saveMqttConfigData(const QJsonValue& data);
    // The cached configuration, when it belongs to the signed-in account; undefined otherwise.
    static QJsonValue parseeMqttConfigData();

    static QString failureMessage(const KPNetworkResponse& response);
    static QString successMessage(const KPNetworkResponse& response);
};
