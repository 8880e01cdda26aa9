#include "devicelink/KRVMqttMsgService.h"

#include <KTJson.h>

#include "devicelink/KRVMQTTClient.h"

#include "devicelink/KPMQTTRedirect.h"
#include "devicelink/KRVClientConfig.h"
#include "devicelink/KRVConnect.h"
#include "devicelink/KRVSession.h"
#include "devicelink/KRVTipsReconnectHud.h"
#include "devicelink/NotificationName.h"
#include "session/KOLoginUtil.h"
#include "session/KOSessionNotifications.h"
#include "session/KOStringUtil.h"
#include "session/KOUserInfo.h"
#include "shadow/KRVParsingRev.h"
#include "shadow/KRVShadowData.h"
#include "shadow/KRVShadowDesired.h"
#include "shadow/KRVShadowEnums.h"
#include "shadow/KRVShadowRes.h"
#include "shadow/KRVShadowResFactory.h"
#include "shadow/KRVTopic.h"

#include "KTAppLifecycle.h"
#include "KTLog.h"
#include "KTPhoneProfile.h"
#include "KTReachability.h"

#include <QEvent>
#include <QJsonDocument>
#include <QLabel>
#include <QRegularExpression>
#include <QWidget>

namespace {
const QString kCategory = QStringLiteral("mqtt");

QString compactJson(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The dictionary as the overlay shows it: one "key = value;" per line, nested values indented,
// so a narrow label wraps between members rather than inside them.
QString describe(const QJsonValue& value, int depth) {
    const QString indent(depth * 4, QLatin1Char(' '));
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        QString out = QStringLiteral("{\n");
        for (auto it = object.begin(); it != object.end(); ++it)
            out += indent + QStringLiteral("    ") + it.key() + QStringLiteral(" = ") +
                   describe(it.value(), depth + 1) + QStringLiteral(";\n");
        return out + indent + QLatin1Char('}');
    }
    if (value.isArray()) {
        QStringList items;
        for (const QJsonValue& item : value.toArray())
            items << describe(item, depth + 1);
        return QLatin1Char('(') + items.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    return QStringLiteral("<null>");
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
    m_deviceModel = device;
    m_mqttConfigInfos = config;
    m_controlCount = 0;
    m_updateCount = 0;
    debugViewsHidden(DebugViewsModeShow);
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
    cleanData();
    unSubscribeTopic();
    KRVConnect::shared()->disConnect();
    KTLog::info(kCategory, QStringLiteral("app >>>>>>> disConnectMQTTService"));
    debugViewsHidden(DebugViewsModeHide);
    m_controlCount = 0;
    m_updateCount = 0;
    if (m_redirect)
        m_redirect->closeFile();
    removeSysNotification();
    reconnectSmartOven = nullptr;
    m_smartOvenShadow = KRVShadowSnapshot();
    m_deviceModel.reset();
    m_mqttConfigInfos.reset();
    disconnectSmartOven = nullptr;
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
    if (isConnectedSucc())
        synShadowInfo();
    else
        showReconnectHub();
    observeNetworkStatus();
}

void KRVMqttMsgService::applicationWillTerminateNotification() {
    disConnectMQTTService();
    KRVClientManager::shutdown();
}

void KRVMqttMsgService::networkDidChange(const KTNotification& notification) {
    const int status = notification.userInfo.value(QStringLiteral("status")).toInt();
    switch (status) {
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
    if (!KRVConnect::shared()->isDidConnect())
        return false;
    QJsonObject shown = control;
    shown.insert(QStringLiteral("action"), action);
    showControlShadow(shown);
    if (action == ActionTypeTempList)
        return updateTempList();
    QJsonObject values = control;
    KOUserInfo* session = KOUserInfo::userInfo();
    if (!session->member_id().isEmpty())
        values.insert(QStringLiteral("userMemberId"), session->member_id());
    if (!session->nick_name().isEmpty())
        values.insert(QStringLiteral("userMemberNickname"), session->nick_name());
    const KRVShadowSnapshot& held = m_smartOvenShadow.value();
    const qint64 version = held.isNull() ? 0 : integerValue(held.dict().value(QStringLiteral("version")));
    const QJsonObject desired{{QStringLiteral("control"), values}, {QStringLiteral("action"), action}};
    return pulish(QJsonObject{{QStringLiteral("state"), QJsonObject{{QStringLiteral("desired"), desired}}},
                              {QStringLiteral("version"), version}});
}

bool KRVMqttMsgService::pulish(const QJsonObject& document) {
    if (auto request = KRVShadowResFactory::pulishWithUid(userId(), deviceId(), document))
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
        KTLog::debug(kCategory, KTRedact::text(QStringLiteral("rev=============================\n%1\n"
                                                              "==============================\n=====rev")
                                                   .arg(compactJson(parsed))));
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
    if (!held.isNull() && integerValue(parsed.value(QStringLiteral("version"))) ==
                              integerValue(held.dict().value(QStringLiteral("version"))))
        return;
    if (!parsed.contains(QStringLiteral("device_status")))
        parsed.insert(QStringLiteral("device_status"), 1);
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

static QLabel* makeDebugLabel(int tag) {
    auto* label = new QLabel;
    QFont font = label->font();
    font.setBold(true);
    font.setPixelSize(15);
    label->setFont(font);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: blue; background-color: rgba(0, 0, 0, 77);"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setProperty("tag", tag);
    return label;
}

QLabel* KRVMqttMsgService::controlLabel() {
    if (!m_controlLabel)
        m_controlLabel = makeDebugLabel(20);
    if (m_controlTextStale) {
        m_controlTextStale = false;
        m_controlLabel->setText(
            QStringLiteral("第%1次\n%2").arg(m_controlCount).arg(describe(m_controlShown, 0)));
    }
    return m_controlLabel;
}

QLabel* KRVMqttMsgService::updateLabel() {
    if (!m_updateLabel)
        m_updateLabel = makeDebugLabel(10);
    if (m_updateTextStale) {
        m_updateTextStale = false;
        m_updateLabel->setText(QStringLiteral("第%1次收到数据\n%2")
                                   .arg(m_updateCount)
                                   .arg(describe(updateSummary(m_updateShown), 0)));
    }
    return m_updateLabel;
}

bool KRVMqttMsgService::debugLabelsSeen() const {
    return m_debugHost && (!m_updateHidden || !m_controlHidden);
}

void KRVMqttMsgService::debugViewsLayoutWithView(QWidget* view) {
    if (!view)
        return;
    if (m_debugHost && m_debugHost != view)
        m_debugHost->removeEventFilter(this);
    m_debugHost = view;
    updateLabel()->setParent(view);
    controlLabel()->setParent(view);
    view->installEventFilter(this);
    layoutDebugViews();
    applyDebugVisibility();
    updateLabel()->raise();
    controlLabel()->raise();
}

void KRVMqttMsgService::layoutDebugViews() {
    if (!m_debugHost)
        return;
    const int width = m_debugHost->width();
    QLabel* update = updateLabel();
    const int top = KTPhoneProfile::current().statusBarHeight + 44;
    update->setGeometry(3, top, width / 2, update->heightForWidth(width / 2));
    QLabel* control = controlLabel();
    const int height = control->heightForWidth(width);
    control->setGeometry(0, m_debugHost->height() - height, width, height);
}

bool KRVMqttMsgService::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_debugHost && event->type() == QEvent::Resize)
        layoutDebugViews();
    return QObject::eventFilter(watched, event);
}

void KRVMqttMsgService::debugViewsHidden(int mode) {
    if (mode == DebugViewsModeToggle) {
        m_updateHidden = !m_updateHidden;
        m_controlHidden = !m_controlHidden;
    } else {
        m_updateHidden = m_controlHidden = mode != 0;
    }
    applyDebugVisibility();
}

void KRVMqttMsgService::applyDebugVisibility() {
    // A label not yet placed in a window keeps only the flag; placing it applies it.
    if (updateLabel()->parentWidget())
        updateLabel()->setVisible(!m_updateHidden);
    if (controlLabel()->parentWidget())
        controlLabel()->setVisible(!m_controlHidden);
    // Labels shown again take their texts (read above) and their heights.
    layoutDebugViews();
}

void KRVMqttMsgService::showControlShadow(const QJsonObject& dict) {
    if (dict.isEmpty())
        return;
    ++m_controlCount;
    m_controlShown = dict;
    m_controlTextStale = true;
    if (debugLabelsSeen())
        layoutDebugViews();
}

void KRVMqttMsgService::showUpdataShadow(const QJsonObject& shadow) {
    if (m_redirect)
        m_redirect->saveRedirect(shadow);
    ++m_updateCount;
    m_updateShown = shadow;
    m_updateTextStale = true;
    if (debugLabelsSeen())
        layoutDebugViews();
}
