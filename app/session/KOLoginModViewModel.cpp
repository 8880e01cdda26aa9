#include "session/KOLoginModViewModel.h"

#include "session/KOLanguageSync.h"

#include "session/KOAccountRequests.h"
#include "session/KONetworkStatus.h"
#include "session/KOObjectMapper.h"
#include "session/KOShellPresenter.h"
#include "session/KOUserInfo.h"
#include "session/KRVConstant.h"
#include "session/KRVMQTTConfigInfosRequest.h"

#include <KTLocalization.h>
#include <KTNotificationCenter.h>
#include <KTScheduler.h>
#include <KTUserDefaults.h>

#include <QJsonDocument>
#include <QJsonObject>

const QString KOLoginModViewModel::LoginSuccessNotification = QStringLiteral("kUserLoginSuccessNotification");

namespace {

// A failure's text when neither the result nor the answer gives one.
const QString kFailureFallback = QStringLiteral("网络错误");

QString contentMsg(const KPNetworkResponse& response) {
    const QJsonValue msg = response.content().toObject().value(QStringLiteral("msg"));
    return msg.isString() ? msg.toString() : QString();
}

bool cacheBelongsToSession() {
    const QString member = KOUserInfo::userInfo()->member_id();
    return !member.isEmpty() &&
           KTUserDefaults::standard().string(KRVConstant::USERDEFAUITS_CACHE_MEMBER()) == member;
}

void saveForSession(const QString& key, const QJsonValue& value) {
    KTUserDefaults& defaults = KTUserDefaults::standard();
    const QString member = KOUserInfo::userInfo()->member_id();
    // A cache written for another account goes, so the two caches always share one owner.
    if (defaults.string(KRVConstant::USERDEFAUITS_CACHE_MEMBER()) != member) {
        defaults.removeObject(KRVConstant::USERDEFAUITS_DEVICE_DATA());
        defaults.removeObject(KRVConstant::USERDEFAUITS_MQCONFIG_DATA());
    }
    // The value's own JSON text (any JSON value, a bare text or number too).
    QByteArray bytes = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    bytes = bytes.mid(1, bytes.size() - 2);
    defaults.setObject(key, bytes);
    defaults.setObject(KRVConstant::USERDEFAUITS_CACHE_MEMBER(), member);
    defaults.synchronize();
}

QJsonValue readForSession(const QString& key) {
    if (!cacheBelongsToSession())
        return QJsonValue(QJsonValue::Undefined);
    const QVariant stored = KTUserDefaults::standard().object(key);
    if (!stored.isValid())
        return QJsonValue(QJsonValue::Undefined);
    const QByteArray bytes = stored.toByteArray();
    const QJsonDocument document = QJsonDocument::fromJson("[" + bytes + "]");
    if (!document.isArray() || document.array().isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    return document.array().first();
}

template <class Request>
void sendForResult(const std::shared_ptr<Request>& request, KOLoginModViewModel::ResultBlock block) {
    KONetworkBaseRequest::send(request, [block](const KPNetworkResponse& response) {
        if (!block)
            return;
        if (response.isSuccess())
            block(true, response.statueCode(), response.data(),
                  KOLoginModViewModel::successMessage(response));
        else
            block(false, response.statueCode(), response.data(),
                  KOLoginModViewModel::failureMessage(response));
    });
}

// Sends a request that may be retried: a failure while a retry is left goes to the failure
// handler; every other outcome to done.
template <class Request>
void sendRetrying(const std::shared_ptr<Request>& request, int retryCount,
                  const std::function<void()>& failure, std::function<void(const KPNetworkResponse&)> done) {
    KONetworkBaseRequest::send(request, [retryCount, failure, done](const KPNetworkResponse& response) {
        if (!response.isSuccess() && retryCount != 0) {
            if (failure)
                failure();
            return;
        }
        done(response);
    });
}

// The failure handler of a first send: the same request once more after a pause, with no retry
// left, reporting to secondBlock.
template <class Request, class Block>
std::function<void()> retryLater(const std::shared_ptr<Request>& request, Block secondBlock,
                                 void (*send)(const std::shared_ptr<Request>&, int, Block,
                                              std::function<void()>)) {
    return [request, secondBlock, send]() {
        KTScheduler::shared().after(KOLoginModViewModel::RetryDelayMs,
                                    [request, secondBlock, send]() { send(request, 0, secondBlock, {}); });
    };
}

} // namespace

QString KOLoginModViewModel::failureMessage(const KPNetworkResponse& response) {
    // The network module names its failures by their Chinese texts ("网络连接失败"): the user
    // reads them in the language of the app, as every other text.
    const KPNetworkError error = response.error();
    if (error.isValid() && !error.domain().isEmpty())
        return KOLocalized(error.domain());
    const QString msg = contentMsg(response);
    if (!msg.isEmpty())
        return msg;
    return KOLocalized(kFailureFallback);
}

QString KOLoginModViewModel::successMessage(const KPNetworkResponse& response) {
    return contentMsg(response);
}

void KOLoginModViewModel::getuserInfoCallback(UserInfoBlock block) {
    if (KOUserInfo::userInfo()->token().isEmpty())
        return;
    auto request = std::make_shared<KOGetuserInfoRequest>();
    KONetworkBaseRequest::send(request, [block](const KPNetworkResponse& response) {
        if (!response.isSuccess()) {
            // A session counts once it is whole. Right after a sign-in (no account filled in yet)
            // any failure ends it: a token without its account would open the app on an empty
            // member. A whole session ends only when the server refuses; no answer at all (out of
            // reach, a proxy's error page, a page that is not the server's) keeps it.
            KOUserInfo* info = KOUserInfo::userInfo();
            if (response.isAnswered() || info->member_id().isEmpty())
                info->clearInfoCompletion({});
            if (block)
                block(false, false, false, failureMessage(response), QStringLiteral(""));
            return;
        }
        KOUserInfo* info = KOUserInfo::userInfo();
        QVariantMap data = response.data().toObject().toVariantMap();
        // The session keeps the token it signed in with.
        data.remove(QStringLiteral("token"));
        data.remove(QStringLiteral("deviceModel"));
        info->fillFromDictionary(data);
        // An answer that leaves the session without a member (none named right after a sign-in)
        // ends it as a failed fetch does: no start may open on a token with an empty member.
        if (info->member_id().isEmpty()) {
            info->clearInfoCompletion({});
            if (block)
                block(false, false, false, kFailureFallback, QStringLiteral(""));
            return;
        }
        KOUserInfo::cacheInfo(info);
        // An account made or signed into with the app in another language than the one the
        // server holds for it hears the app's.
        KOLanguageSync::shared().accountLanguageRead(data.value(QStringLiteral("lang")).toString());
        KTNotificationCenter::defaultCenter().post(LoginSuccessNotification);
        QString message = contentMsg(response);
        if (message.isNull())
            message = QStringLiteral("请求成功");
        getDeviceListCallback(false,
                              [block, message](bool success, bool hasOvens, const QString& listMessage) {
                                  if (block)
                                      block(true, success, hasOvens, message, listMessage);
                              });
    });
}

void KOLoginModViewModel::getDeviceListCallback(bool retry, DeviceListBlock block) {
    auto request = std::make_shared<KODeviceListRequest>();
    request->setUserId(KOUserInfo::userInfo()->member_id());
    // The one retry: the same request again after a pause. When it fails as well the caller hears
    // of the failure; the account's own cached list still brings its oven into the session.
    auto secondBlock = [block](bool success, bool hasOvens, const QString& message) {
        if (!success) {
            const QJsonValue cached = parseBindDeviceData();
            if (cached.isArray() && !cached.toArray().isEmpty())
                parseBindDevices(cached.toArray());
        }
        if (block)
            block(success, hasOvens, message);
    };
    requestBindDevices(
        request, retry ? 1 : 0, block,
        retryLater<KODeviceListRequest, DeviceListBlock>(request, secondBlock, &requestBindDevices));
}

void KOLoginModViewModel::requestBindDevices(const std::shared_ptr<KODeviceListRequest>& request,
                                             int retryCount, DeviceListBlock block,
                                             std::function<void()> failure) {
    sendRetrying(request, retryCount, failure, [block](const KPNetworkResponse& response) {
        if (!response.isSuccess()) {
            if (block)
                block(false, false, failureMessage(response));
            return;
        }
        const QJsonValue data = response.data();
        if (!data.isArray() || data.toArray().isEmpty()) {
            if (block)
                block(true, false, successMessage(response));
            return;
        }
        parseBindDevices(data.toArray());
        saveBindDecicesData(data.toArray());
        if (block)
            block(true, true, successMessage(response));
    });
}

void KOLoginModViewModel::parseBindDevices(const QJsonArray& list) {
    if (list.isEmpty() || !list.first().isObject())
        return;
    KOOvenDeviceModelPtr first = KOOvenDeviceModel::fromDictionary(list.first().toObject().toVariantMap());
    KOUserInfo* info = KOUserInfo::userInfo();
    // A record the session already holds for a listed oven is brought up to date in place (a
    // name changed here or on another phone), so whoever follows it keeps following it.
    const auto refresh = [&list](const KOOvenDeviceModelPtr& held) {
        if (!held)
            return;
        for (const QJsonValue& entry : list) {
            const QVariantMap record = entry.toObject().toVariantMap();
            if (record.value(QStringLiteral("did")).toString() == held->did()) {
                KOObjectMapper::fill(held.get(), record);
                return;
            }
        }
    };
    if (!info->deviceModel() || info->deviceModel()->did() != first->did())
        info->setDeviceModel(first);
    else
        refresh(info->deviceModel());
    if (!info->currDeviceModel())
        info->setCurrDeviceModel(first);
    else if (info->currDeviceModel() != info->deviceModel())
        refresh(info->currDeviceModel());
    KOUserInfo::cacheInfo(info);
}

void KOLoginModViewModel::saveBindDecicesData(const QJsonArray& list) {
    saveForSession(KRVConstant::USERDEFAUITS_DEVICE_DATA(), list);
}

QJsonValue KOLoginModViewModel::parseBindDeviceData() {
    return readForSession(KRVConstant::USERDEFAUITS_DEVICE_DATA());
}

void KOLoginModViewModel::saveMqttConfigData(const QJsonValue& data) {
    saveForSession(KRVConstant::USERDEFAUITS_MQCONFIG_DATA(), data);
}

QJsonValue KOLoginModViewModel::parseeMqttConfigData() {
    return readForSession(KRVConstant::USERDEFAUITS_MQCONFIG_DATA());
}

void KOLoginModViewModel::loginOutWithCallback(SignOutBlock block) {
    auto request = std::make_shared<KOSignOutRequest>();
    KONetworkBaseRequest::send(request, [block](const KPNetworkResponse& response) {
        if (!block)
            return;
        if (response.isSuccess())
            block(true, successMessage(response));
        else
            block(false, failureMessage(response));
    });
}

void KOLoginModViewModel::signOut(std::function<void()> answered) {
    // Signed out here alone, the session would stay valid at the server, and the next sign-in
    // elsewhere would be asked to take it over from a phone that had left.
    loginOutWithCallback([answered](bool success, const QString& message) {
        if (answered)
            answered();
        if (success) {
            KOUserInfo::userInfo()->clearInfoCompletion(
                [] { KOShellPresenter::shared().updateRootViewController(); });
            return;
        }
        // A session the server had already ended is gone by now, and its end has been told (the
        // unified answer to an expired session): nothing is left to keep or to say.
        if (KOUserInfo::isLogin())
            KOShellPresenter::shared().showTips(message);
    });
}

bool KOLoginModViewModel::monitorNetworkChangeClickBtnWithCallback(std::function<void()> block) {
    // The status the start-up command publishes, kept while the monitor is stopped.
    const int status = KONetworkStatus::value();
    if (status == NetworkStatusUnknown || status == NetworkStatusNotReachable) {
        KOShellPresenter::shared().showSettingsAlert(KOLocalized(QStringLiteral("检测到当前网络未打开")),
                                                     KOLocalized(QStringLiteral("是否打开网络进行刷新")),
                                                     KOLocalized(QStringLiteral("确定")));
        return false;
    }
    if (block)
        block();
    return true;
}

void KOLoginModViewModel::thirdLoginWithOpenId(const QString& openId, int loginType, bool loginConfirmFlag,
                                               ResultBlock block) {
    auto request = std::make_shared<KOThirdLoginRequest>();
    request->setOpenCode(openId);
    request->setFlag(loginType);
    request->setLogin_confirm_flag(loginConfirmFlag);
    request->setRequestMethod(RequestMethodPost);
    sendForResult(request, std::move(block));
}

void KOLoginModViewModel::bindPhoneNumWithOpenId(const QString& openId, int loginType, bool loginConfirmFlag,
                                                 ResultBlock block) {
    auto request = std::make_shared<KOBindPhoneNumLoginRequest>();
    request->setOpenCode(openId);
    request->setFlag(loginType);
    request->setLogin_confirm_flag(loginConfirmFlag);
    sendForResult(request, std::move(block));
}

void KOLoginModViewModel::bindDevice(const QJsonValue& key, BindBlock block) {
    auto request = std::make_shared<KOBindDeviceLoginRequest>();
    request->setKey(key);
    KONetworkBaseRequest::send(request, [block](const KPNetworkResponse& response) {
        if (!block)
            return;
        BindAnswer answer;
        answer.success = response.isSuccess();
        answer.code = response.statueCode();
        answer.answered = response.content().isObject();
        answer.deviceId = response.data().toObject().value(QStringLiteral("did")).toString();
        answer.data = response.data();
        answer.message = answer.success ? successMessage(response) : failureMessage(response);
        block(answer);
    });
}

void KOLoginModViewModel::bindDevice(const QJsonValue& key, ResultBlock block) {
    bindDevice(key, BindBlock([block](const BindAnswer& answer) {
                   if (block)
                       block(answer.success, answer.code, answer.data, answer.message);
               }));
}

void KOLoginModViewModel::getMqttConfigWithCallback(bool retry, ResultBlock block) {
    auto request = std::make_shared<KRVMQTTConfigInfosRequest>();
    request->setType(QStringLiteral("APP"));
    // As with the oven list: one retry after a pause; when that fails too, the failure is
    // reported together with the account's own cached configuration, if it has one.
    auto secondBlock = [block](bool success, qint64 code, const QJsonValue& data, const QString& message) {
        if (!block)
            return;
        if (success)
            block(true, code, data, message);
        else
            block(false, code, parseeMqttConfigData(), message);
    };
    requestMqttConfig(
        request, retry ? 1 : 0, block,
        retryLater<KRVMQTTConfigInfosRequest, ResultBlock>(request, secondBlock, &requestMqttConfig));
}

void KOLoginModViewModel::requestMqttConfig(const std::shared_ptr<KRVMQTTConfigInfosRequest>& request,
                                            int retryCount, ResultBlock block,
                                            std::function<void()> failure) {
    sendRetrying(request, retryCount, failure, [block](const KPNetworkResponse& response) {
        if (!response.isSuccess()) {
            if (block)
                block(false, response.statueCode(), response.data(), failureMessage(response));
            return;
        }
        if (block)
            block(true, response.statueCode(), response.data(), successMessage(response));
        saveMqttConfigData(response.data());
    });
}
