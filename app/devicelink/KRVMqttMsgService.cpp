#include "devicelink/KRVMqttMsgService.h"

#include <KTAppExit.h>
#include <KTJson.h>

#include "devicelink/KRVMQTTClient.h"

#include "devicelink/KPMQTTRedirect.h"
#include "devicelink/KRVClientConfig.h"
#include "devicelink/KRVConnect.h"
#include "devicelink/KRVOwedViewerRelease.h"
#include "devicelink/KRVParsingRev.h"
#include "devicelink/KRVSession.h"
#include "devicelink/KRVShadowResFactory.h"
#include "devicelink/KRVTipsReconnectHud.h"
#include "devicelink/NotificationName.h"
#include "devicelink/Topic.h"
#include "session/KOLoginUtil.h"
#include "session/KOSessionNotifications.h"
#include "session/KOStringUtil.h"
#include "session/KOUserInfo.h"
#include "shadow/KRVControl.h"
#include "shadow/KRVDeviceStatus.h"
#include "shadow/KRVShadow.h"
#include "shadow/KRVShadowData.h"
#include "shadow/KRVShadowDesired.h"
#include "shadow/KRVShadowEnums.h"
#include "shadow/KRVShadowRes.h"
#include "shadow/KRVShadowStopVideo.h"

#include "KTAppLifecycle.h"
#include "KTLog.h"
#include "KTReachability.h"
#include "KTUserDefaults.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace {
const QString kCategory = QStringLiteral("mqtt");

QString compactJson(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

KRVMqttMsgService* KRVMqttMsgService::share() {
    static KRVMqttMsgService* instance = new KRVMqttMsgService;
    return instance;
}

KRVMqttMsgService::KRVMqttMsgService() {
    m_isReceiveMessage = false;
    m_hud = std::make_shared<KRVTipsReconnectHud>();
    initMQTTNotification();
    // The oven's own word that it left the link, or came back, is part of the state the pages
    // take from here: a page built while the oven is away (a language change rebuilds them all)
    // would otherwise read the last report as if the oven were still cooking before it.
    m_ovenLinkSubscription = KRVShadowData::shared().observeDeviceOnline().skip(1).subscribe(
        [this](bool online) { ovenLinkReported(online); }, this);
    // The shadow log's writer thread: what is queued is written, then it ends with the program.
    KTAppExit::add(this, [this] { m_redirect.reset(); });
}

KRVMqttMsgService::~KRVMqttMsgService() = default;

QString KRVMqttMsgService::userId() {
    return KOUserInfo::userInfo()->member_id();
}

QString KRVMqttMsgService::deviceId() {
    const auto device = KOUserInfo::userInfo()->deviceModel();
    return device ? device->did() : QString();
}

bool KRVMqttMsgService::isConnectedSucc() const {
    return KRVConnect::shared()->isDidConnect();
}

// MARK: connection

void KRVMqttMsgService::connectMQTTServiceWithDevice(const KOOvenDeviceModelPtr& device,
                                                     const std::shared_ptr<KRVMQTTConfigInfos>& config) {
    // Another oven: its topics go, and so does its shadow, before anything of the new oven
    // arrives; a page must never show one oven's state under another's name.
    const QString newDid = device ? device->did() : QString();
    if ((m_deviceModel && m_deviceModel->did() != newDid) ||
        (m_hasSubscription && m_subscribedDid != newDid)) {
        unSubscribeTopic();
        m_smartOvenShadow = KRVShadowSnapshot();
    }
    // A disconnect or reconnect scheduled for the previous link must not reach this one.
    cancelPendingTimers();
    m_leavingOven = false;
    m_deviceModel = device;
    m_mqttConfigInfos = config;
    m_debugOverlay.resetCounts();
    debugViewsHidden(DebugViewsModeShow);
    // The old log finishes what it has queued first: for the same oven it writes the same file,
    // and an append that moves a full file aside would take the new log's file with it.
    m_redirect.reset();
    m_redirect = std::make_unique<KPMQTTRedirect>(newDid);
    connnectMQTTService();
}

void KRVMqttMsgService::connnectMQTTService() {
    KRVConnect::shared()->disConnect();
    krvMqtt();
}

void KRVMqttMsgService::krvMqtt() {
    // Without an oven there is nothing to connect for: a link brought up now would subscribe
    // topics with an empty device id.
    if (!m_mqttConfigInfos || !m_deviceModel)
        return;
    KRVClientConfig config;
    config.setClientID(m_mqttConfigInfos->clientID());
    config.setHost(m_mqttConfigInfos->host());
    config.setPort(m_mqttConfigInfos->port());
    config.setUsername(m_mqttConfigInfos->username());
    KRVConnect::shared()->doConnectWithConnectConfig(config);
}

void KRVMqttMsgService::disConnectMQTTServiceAction() {
    if (disconnectSmartOven)
        disconnectSmartOven();
    KRVConnect::shared()->disConnect();
}

void KRVMqttMsgService::unSubscribeTopic() {
    const QString uid = m_hasSubscription ? m_subscribedUid : userId();
    const QString did = m_hasSubscription ? m_subscribedDid : deviceId();
    for (const auto& request : KRVShadowResFactory::getDefaultUnSubscribeTopicsWithUid(uid, did))
        KRVSession::shared()->unSubscribeWithRequest(request);
    m_hasSubscription = false;
}

void KRVMqttMsgService::cleanData() {
    const KRVDeviceState& state = KRVShadowData::shared().deviceState().value();
    KTLog::debug(kCategory, QStringLiteral("device state: online=%1 appUserOnline=%2 bound=%3")
                                .arg(state.deviceOnline)
                                .arg(state.appUserOnline)
                                .arg(state.userUnbind));
    KRVShadowData::shared().cleanData();
}

void KRVMqttMsgService::cancelPendingTimers() {
    for (auto& handle : m_pendingDisconnects)
        handle.cancel();
    m_pendingDisconnects.clear();
    m_observersTimer.cancel();
    m_languageTimer.cancel();
}

bool KRVMqttMsgService::hasOven(const QString& did) const {
    return m_deviceModel && m_deviceModel->did() == did;
}

void KRVMqttMsgService::disConnectMQTTService() {
    cancelPendingTimers();
    if (disconnectSmartOven)
        disconnectSmartOven();
    // The shadow goes before the store's flags are reset: the reset says "on the link", which is
    // nothing this oven said.
    m_smartOvenShadow = KRVShadowSnapshot();
    cleanData();
    unSubscribeTopic();
    KRVConnect::shared()->disConnect();
    KTLog::info(kCategory, QStringLiteral("app >>>>>>> disConnectMQTTService"));
    debugViewsHidden(DebugViewsModeHide);
    m_debugOverlay.resetCounts();
    if (m_redirect)
        m_redirect->closeFile();
    removeSysNotification();
    reconnectSmartOven = nullptr;
    m_deviceModel.reset();
    m_mqttConfigInfos.reset();
    disconnectSmartOven = nullptr;
    m_leavingOven = false;
}

bool KRVMqttMsgService::clearOwnCameraViewer() {
    if (!m_deviceModel)
        return false;
    const KRVShadowSnapshot& shadow = m_smartOvenShadow.value();
    if (shadow.isNull() || !KRVControl::isViewer(shadow.shadow().control().pullLiveUser(), linkedMemberId()))
        return false;
    return controlSmartOven(KRVShadowStopVideo().getDict(), ActionTypeModify);
}

void KRVMqttMsgService::leaveOven() {
    if (m_leavingOven)
        return;
    // Once the cloud has let the account go, the oven no longer takes its clear: an oven that did
    // would end whatever viewing it had meanwhile, another account's included. The broker passes
    // the clear on only when its handshake ends, so the unbinding waits for that.
    if (clearOwnCameraViewer()) {
        if (const auto client = KRVClientManager::getClient()->client())
            client->waitForDelivery(KRVMosquittoClient::DeliveryWaitMs);
    }
    m_leavingOven = true;
}

void KRVMqttMsgService::stayWithOven() {
    m_leavingOven = false;
}

KRVOwedViewerRelease& KRVMqttMsgService::owedViewerRelease() {
    // Made at first use, before this run has registered anything.
    if (!m_owedViewerRelease)
        m_owedViewerRelease = std::make_unique<KRVOwedViewerRelease>(
            []() -> KTUserDefaults& { return KTUserDefaults::standard(); });
    return *m_owedViewerRelease;
}

void KRVMqttMsgService::noteViewerRegistration(const QJsonObject& control) {
    const QJsonValue viewer = control.value(QStringLiteral("pullLiveUser"));
    if (!viewer.isString() || viewer.toString().isEmpty())
        return;
    // Written before it goes out: whatever ends the app from here on, the next start knows the
    // oven may name this account.
    owedViewerRelease().registering(m_hasSubscription ? m_subscribedDid : deviceId(), linkedMemberId());
}

void KRVMqttMsgService::settleViewerHold(const QJsonObject& report) {
    const QJsonValue viewer =
        report.value(QStringLiteral("control")).toObject().value(QStringLiteral("pullLiveUser"));
    if (!viewer.isString())
        return;
    const QString did = deviceId();
    if (!owedViewerRelease().reported(did, linkedMemberId(), viewer.toString()))
        return;
    // An earlier run left the oven naming this account (it was killed, or its quit could not
    // reach the broker): another account waits for the camera until the oven hears otherwise.
    KTLog::info(kCategory, QStringLiteral("releasing the camera an earlier run held"));
    const QJsonObject control = KRVShadowStopVideo().getDict();
    QJsonObject shown = control;
    shown.insert(QStringLiteral("action"), int(ActionTypeModify));
    showControlShadow(shown);
    pulish(controlDocument(control, ActionTypeModify, integerValue(report.value(QStringLiteral("version")))));
}

void KRVMqttMsgService::updateLanguage() {
    // Without an oven there is nothing to come back to: a language change must not bring up a
    // link that was torn down.
    if (!m_deviceModel)
        return;
    disConnectMQTTServiceAction();
    const QString did = m_deviceModel->did();
    m_languageTimer = KTScheduler::shared().after(
        200,
        [this, did] {
            // Signed out or on another oven meanwhile: that path decides about the link.
            if (hasOven(did))
                connnectMQTTService();
        },
        this);
}

void KRVMqttMsgService::ovenLinkReported(bool online) {
    // Back on the link, the oven's next report says where it is: the last one, taken again, would
    // set the pages' clocks to a time long gone.
    const KRVShadowSnapshot& held = m_smartOvenShadow.value();
    if (online || held.isNull() ||
        integerValue(held.dict().value(QStringLiteral("device_status"))) != DeviceStatusOnline)
        return;
    QJsonObject shadow = held.dict();
    shadow.insert(QStringLiteral("device_status"), DeviceStatusOffline);
    m_smartOvenShadow = KRVShadowSnapshot(shadow);
}

void KRVMqttMsgService::showReconnectHub() {
    if (m_hud)
        m_hud->showReconnectHud();
}

// MARK: observers

void KRVMqttMsgService::initMQTTNotification() {
    KTNotificationCenter& center = KTNotificationCenter::defaultCenter();
    center.addObserver(NotificationName::rawValue(NotificationName::MQTT_didConnect_sucess), this,
                       [this](const KTNotification&) { didConenct(); });
    center.addObserver(NotificationName::rawValue(NotificationName::MQTT_didSubscribeTopics), this,
                       [this](const KTNotification&) { didSubscribeTopic(); });
    center.addObserver(NotificationName::rawValue(NotificationName::MQTT_didReceiveMessage), this,
                       [this](const KTNotification& n) { didReceiveMessage(n); });
    // Kept for the life of the process: a check that finishes after the first accepted
    // connection refreshed the other observers must still open the gate.
    m_versionToken = center.addObserver(KOLoginUtil::CheckVersionFinishNotification, this,
                                        [this](const KTNotification&) { finishVersionCheck(); });
}

void KRVMqttMsgService::removeSysNotification() {
    KTNotificationCenter& center = KTNotificationCenter::defaultCenter();
    for (const auto& token : m_sysTokens)
        center.removeObserver(token);
    m_sysTokens.clear();
    stopObservingNetworkStatus();
}

void KRVMqttMsgService::initNotification() {
    removeSysNotification();
    KTNotificationCenter& center = KTNotificationCenter::defaultCenter();
    m_sysTokens << center.addObserver(
        KTAppLifecycle::DidEnterBackground, this,
        [this](const KTNotification&) { applicationDidEnterBackgroundNotification(); });
    m_sysTokens << center.addObserver(KTAppLifecycle::DidBecomeActive, this, [this](const KTNotification&) {
        applicationDidBecomeActiveNotification();
    });
    m_sysTokens << center.addObserver(KTAppLifecycle::WillResignActive, this, [this](const KTNotification&) {
        applicationWillResignActiveNotification();
    });
    m_sysTokens << center.addObserver(KTAppLifecycle::WillTerminate, this, [this](const KTNotification&) {
        applicationWillTerminateNotification();
    });
    observeNetworkStatus();
}

void KRVMqttMsgService::observeNetworkStatus() {
    stopObservingNetworkStatus();
    m_networkToken = KTNotificationCenter::defaultCenter().addObserver(
        KTReachability::DidChangeNotification, this,
        [this](const KTNotification& n) { networkDidChange(n); });
}

void KRVMqttMsgService::stopObservingNetworkStatus() {
    if (m_networkToken.isValid())
        KTNotificationCenter::defaultCenter().removeObserver(m_networkToken);
    m_networkToken = KTObserverToken();
}

void KRVMqttMsgService::didConenct() {
    KTScheduler::runOnMain([this] {
        // An acceptance that arrives after the teardown (it was on its way from the MQTT
        // thread) subscribes nothing: there is no oven to subscribe for.
        if (!m_deviceModel)
            return;
        if (m_hud)
            m_hud->hideHud();
        m_subscribedUid = userId();
        m_subscribedDid = deviceId();
        m_hasSubscription = true;
        owedViewerRelease().linkUp();
        KRVSession::shared()->subscribesWithRequests(
            KRVShadowResFactory::getDefaultSubscribeTopicsWithUid(m_subscribedUid, m_subscribedDid));
        const QString did = m_deviceModel->did();
        m_observersTimer = KTScheduler::shared().after(
            1000,
            [this, did] {
                if (hasOven(did))
                    initNotification();
            },
            this);
    });
}

void KRVMqttMsgService::didSubscribeTopic() {
    // Posted on the MQTT thread; the query reads the session, which lives on the main thread. An
    // acknowledgement that arrives after the teardown asks nothing: there is no oven to ask.
    KTScheduler::runOnMain([this] {
        if (m_deviceModel)
            synShadowInfo();
    });
}

void KRVMqttMsgService::finishVersionCheck() {
    m_isReceiveMessage = true;
    synShadowInfo();
}

void KRVMqttMsgService::scheduleDisconnect(qint64 delayMs) {
    stopObservingNetworkStatus();
    if (!m_deviceModel)
        return;
    // Bound to this oven: a link made for another oven since then is not this timer's to end.
    const QString did = m_deviceModel->did();
    m_pendingDisconnects << KTScheduler::shared().after(
        delayMs,
        [this, did] {
            if (hasOven(did))
                disConnectMQTTServiceAction();
        },
        this);
}

void KRVMqttMsgService::applicationDidEnterBackgroundNotification() {
    scheduleDisconnect(10000);
}

void KRVMqttMsgService::applicationWillResignActiveNotification() {
    scheduleDisconnect(30000);
}

void KRVMqttMsgService::applicationDidBecomeActiveNotification() {
    for (auto& handle : m_pendingDisconnects)
        handle.cancel();
    m_pendingDisconnects.clear();
    if (isConnectedSucc()) {
        synShadowInfo();
    } else {
        showReconnectHub();
        // The link went down while the app was away. The network monitor reports changes only,
        // so on the same network nothing else would ever bring it back: reconnect now.
        if (m_deviceModel) {
            if (reconnectSmartOven)
                reconnectSmartOven();
            connnectMQTTService();
        }
    }
    observeNetworkStatus();
}

void KRVMqttMsgService::applicationWillTerminateNotification() {
    disConnectMQTTService();
    KRVClientManager::shutdown();
}

void KRVMqttMsgService::networkDidChange(const KTNotification& notification) {
    const std::optional<int> status = KTReachability::notifiedStatus(notification.userInfo);
    if (!status)
        return;
    switch (*status) {
    case KTReachability::StatusUnknown:
    case KTReachability::StatusNotReachable:
        if (disconnectSmartOven)
            disconnectSmartOven();
        KRVConnect::shared()->disConnect();
        break;
    case KTReachability::StatusViaWWAN:
    case KTReachability::StatusViaWiFi:
        if (isConnectedSucc() || !m_deviceModel)
            break;
        showReconnectHub();
        if (reconnectSmartOven)
            reconnectSmartOven();
        connnectMQTTService();
        break;
    default:
        break;
    }
}

// MARK: commands and queries

bool KRVMqttMsgService::controlSmartOven(const QJsonObject& control, int action) {
    if (!KRVConnect::shared()->isDidConnect() || m_leavingOven)
        return false;
    QJsonObject shown = control;
    shown.insert(QStringLiteral("action"), action);
    showControlShadow(shown);
    if (action == ActionTypeTempList)
        return updateTempList();
    noteViewerRegistration(control);
    const KRVShadowSnapshot& held = m_smartOvenShadow.value();
    const qint64 version = held.isNull() ? 0 : integerValue(held.dict().value(QStringLiteral("version")));
    return pulish(controlDocument(control, action, version));
}

QJsonObject KRVMqttMsgService::controlDocument(const QJsonObject& control, int action, qint64 version) const {
    QJsonObject values = control;
    KOUserInfo* session = KOUserInfo::userInfo();
    // Only a session without the value leaves its key out (and the caller's value in); an empty
    // one goes out as "" in place of the caller's.
    if (!session->member_id().isNull())
        values.insert(QStringLiteral("userMemberId"), session->member_id());
    if (!session->nick_name().isNull())
        values.insert(QStringLiteral("userMemberNickname"), session->nick_name());
    const QJsonObject desired{{QStringLiteral("control"), values}, {QStringLiteral("action"), action}};
    return QJsonObject{{QStringLiteral("state"), QJsonObject{{QStringLiteral("desired"), desired}}},
                       {QStringLiteral("version"), version}};
}

bool KRVMqttMsgService::pulish(const QJsonObject& document) {
    if (m_leavingOven)
        return false;
    // To the oven whose topics the link holds: the teardown after a sign-out or an unbinding runs
    // once the session has let go of its account and oven, and its stop-video command must still
    // reach that oven.
    const QString uid = m_hasSubscription ? m_subscribedUid : userId();
    const QString did = m_hasSubscription ? m_subscribedDid : deviceId();
    if (auto request = KRVShadowResFactory::pulishWithUid(uid, did, document))
        return KRVSession::shared()->publishWithRequest(*request);
    return false;
}

void KRVMqttMsgService::synShadowInfo() {
    const QJsonObject desired = KRVShadowGetDesired().getDict();
    pulish(KRVShadowRes().getShadowResWithDesired(desired, userId(), deviceId()));
    showControlShadow(desired);
}

bool KRVMqttMsgService::updateTempList() {
    const QJsonObject desired = KRVShadowTempListDesired().getDict();
    return pulish(KRVShadowRes().getShadowResWithDesired(desired, userId(), deviceId()));
}

// MARK: received messages

void KRVMqttMsgService::didReceiveMessage(const KTNotification& notification) {
    // On the MQTT thread: only the gate is read here.
    if (!m_isReceiveMessage)
        return;
    const QVariantMap msg = notification.userInfo.value(QStringLiteral("msg")).toMap();
    KTScheduler::runOnMain([this, msg] { handleMessage(msg); });
}

void KRVMqttMsgService::handleMessage(const QVariantMap& msg) {
    // Only the two topics of the current oven count: a late message of the oven we just left
    // (or of anyone else's) must not reach the pages.
    const QString topic = msg.value(QStringLiteral("topic")).toString();
    const QString uid = userId();
    const QString did = deviceId();
    if (topic != getShadowTopic(QString(), did, Topic::Shadow::SUB_REPORTED) &&
        topic != getBizTopic(did, uid))
        return;
    QJsonObject parsed = KRVParsingRev::parsingRevShadowWithDict(msg);
    if (KTLog::minimumLevel() <= KTLog::LevelDebug)
        KTLog::debug(kCategory, QStringLiteral("rev=============================\n%1\n"
                                               "==============================\n=====rev")
                                    .arg(compactJson(parsed)));
    if (parsed.isEmpty())
        return;
    if (parsed.value(QStringLiteral("eventType")).toString() == QStringLiteral("loginType")) {
        const QJsonValue mobileId =
            parsed.value(QStringLiteral("body")).toObject().value(QStringLiteral("mobile_id"));
        if (mobileId.isString() && mobileId.toString() == KOStringUtil::uniqueDeviceIdentifier())
            KTNotificationCenter::defaultCenter().post(
                KOSessionNotifications::LogoutNotification, nullptr,
                {{KOSessionNotifications::LogoutObjectKey, KOSessionNotifications::LogoutLoginType}});
        return;
    }
    if (integerValue(parsed.value(QStringLiteral("action"))) == ActionTypeTempList) {
        if (updateSmartOvenTempList)
            updateSmartOvenTempList(parsed);
        return;
    }
    const KRVShadowSnapshot& held = m_smartOvenShadow.value();
    // A repeat of the held version changes nothing, unless the held one stands for an oven that
    // left the link: any report says it is back.
    if (!held.isNull() &&
        integerValue(held.dict().value(QStringLiteral("device_status"))) != DeviceStatusOffline &&
        integerValue(parsed.value(QStringLiteral("version"))) ==
            integerValue(held.dict().value(QStringLiteral("version"))))
        return;
    if (!parsed.contains(QStringLiteral("device_status")))
        parsed.insert(QStringLiteral("device_status"), 1);
    settleViewerHold(parsed);
    m_smartOvenShadow = KRVShadowSnapshot(parsed);
    showUpdataShadow(m_smartOvenShadow.value().dict());
}

// MARK: debug overlay

qint64 KRVMqttMsgService::integerValue(const QJsonValue& value) {
    return KTJson::integer(value, 0);
}

QJsonObject KRVMqttMsgService::updateSummary(const QJsonObject& shadow) {
    QJsonObject summary;
    summary.insert(QStringLiteral("device_status"), shadow.value(QStringLiteral("device_status")));
    summary.insert(QStringLiteral("version"), shadow.contains(QStringLiteral("version"))
                                                  ? shadow.value(QStringLiteral("version"))
                                                  : QString(""));
    summary.insert(QStringLiteral("action"), shadow.contains(QStringLiteral("action"))
                                                 ? shadow.value(QStringLiteral("action"))
                                                 : QString(""));
    for (const QString& part : {QStringLiteral("control"), QStringLiteral("device")}) {
        const QJsonObject values = shadow.value(part).toObject();
        for (auto it = values.begin(); it != values.end(); ++it)
            summary.insert(it.key(), it.value());
    }
    for (const char* key : {"recipeCtrl", "cancelFromMobile", "startFromMobile", "door", "pullLiveUser",
                            "pullLiveUrl", "cookParamsIndex", "userMemberId", "recipeId", "recipeStep",
                            "tempUnit", "userMemberNickname", "programsCookMode"})
        summary.remove(QString::fromLatin1(key));
    if (integerValue(summary.value(QStringLiteral("preheatEnable"))) == 0)
        for (const char* key : {"preheatBeginTemp", "preheatEnable", "preheatTargetTemp"})
            summary.remove(QString::fromLatin1(key));
    if (integerValue(summary.value(QStringLiteral("probeEnable"))) == 0)
        for (const char* key : {"probeEnable", "probeTime", "probeTargetTemp"})
            summary.remove(QString::fromLatin1(key));
    for (const QString& key : summary.keys()) {
        const QJsonValue v = summary.value(key);
        if ((v.isString() || v.isDouble() || v.isBool()) && integerValue(v) == 0)
            summary.remove(key);
    }
    return summary;
}

void KRVMqttMsgService::debugViewsLayoutWithView(QWidget* view) {
    m_debugOverlay.layoutWithView(view);
}

void KRVMqttMsgService::debugViewsHidden(int mode) {
    m_debugOverlay.setHidden(mode);
}

void KRVMqttMsgService::showControlShadow(const QJsonObject& dict) {
    m_debugOverlay.showControl(dict);
}

void KRVMqttMsgService::showUpdataShadow(const QJsonObject& shadow) {
    if (m_redirect)
        m_redirect->saveRedirect(shadow);
    m_debugOverlay.showUpdate(shadow);
}
