#include "devicelink/KRVMQTTLaunch.h"

#include "devicelink/KRVMqttMsgService.h"
#include "session/KODateText.h"
#include "session/KOLoginModViewModel.h"
#include "session/KOUserInfo.h"
#include "shadow/KRVShadowData.h"
#include "shadow/KRVShadowEnums.h"

#include "KTScheduler.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

KRVMQTTLaunch* KRVMQTTLaunch::shareLaunch() {
    static KRVMQTTLaunch* instance = new KRVMQTTLaunch;
    return instance;
}

QString KRVMQTTLaunch::getClientIdByUid(const QString& uid) {
    return QStringLiteral("app_ios_%1_%2").arg(uid, KODateText::mk_currentTimeStampInMiliseconds());
}

QString KRVMQTTLaunch::getUserName(const QString& did, const QString& uid) {
    if (did.isNull() || uid.isNull())
        return QString("");
    const QJsonObject object{{QStringLiteral("did"), did}, {QStringLiteral("uid"), uid}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void KRVMQTTLaunch::executeCommand() {
    if (m_executed)
        return;
    m_executed = true;
    // Created now so its version-check observer is in place before the check starts.
    KRVMqttMsgService::share();

    m_bag += KRVShadowData::shared().observeUserUnbind().subscribe([this](bool bound) {
        if (bound)
            return;
        // This phone's own unbind clears the oven and rebuilds the root itself, after saying so;
        // an oven the session no longer holds has nothing left to clear.
        KOUserInfo* session = KOUserInfo::userInfo();
        if (session->isUnbindingDevice() || (!session->deviceModel() && !session->currDeviceModel()))
            return;
        session->clearDeviceModel([this] {
            if (updateRootViewController)
                updateRootViewController();
        });
    });
    m_bag += KRVShadowData::shared().observeDeviceOnline().subscribe([](bool online) {
        if (!online)
            KRVMqttMsgService::share()->synShadowInfo();
    });
    // The oven's word on its link goes into the current oven's record too, which the oven tab
    // shows: the disconnected oven's card while it is away, its state again once it is back.
    // Without it the tab went on showing a cook the oven could no longer be reached for. (The
    // value at subscription is the store's default, not the oven's word.)
    m_bag += KRVShadowData::shared().observeDeviceOnline().skip(1).subscribe([](bool online) {
        if (const auto device = KOUserInfo::userInfo()->currDeviceModel())
            device->setDevice_status(online ? 1 : 0);
    });
    m_bag += KOUserInfo::userInfo()->currDeviceDidSignal().skip(1).distinct().subscribe(
        [this](const QString& did) {
            if (!did.isEmpty()) {
                // A teardown still pending for the oven before must not end this oven's link.
                m_teardownTimer.cancel();
                KOLoginModViewModel::getMqttConfigWithCallback(
                    true, [this, did](bool, qint64, const QJsonValue& data, const QString&) {
                        handleConfigReply(data, did);
                    });
                return;
            }
            m_teardownTimer =
                KTScheduler::shared().after(100, [] { KRVMqttMsgService::share()->disConnectMQTTService(); });
        });
}

void KRVMQTTLaunch::handleConfigReply(const QJsonValue& data) {
    const auto current = KOUserInfo::userInfo()->currDeviceModel();
    handleConfigReply(data, current ? current->did() : QString());
}

void KRVMQTTLaunch::handleConfigReply(const QJsonValue& data, const QString& requestedDid) {
    if (!data.isArray())
        return;
    // The reply is late when the oven it was asked for is gone (signed out, unbound) or was
    // replaced by another: connecting now would bring up a link nobody wants.
    const auto requested = KOUserInfo::userInfo()->currDeviceModel();
    if (requestedDid.isEmpty() || !requested || requested->did() != requestedDid)
        return;
    QJsonObject entry;
    bool found = false;
    for (const QJsonValue& item : data.toArray()) {
        if (item.isObject() &&
            item.toObject().value(QStringLiteral("type")).toString() == QStringLiteral("APP")) {
            entry = item.toObject();
            found = true;
            break;
        }
    }
    if (!found)
        return;
    const QJsonObject param =
        QJsonDocument::fromJson(entry.value(QStringLiteral("param_value")).toString().toUtf8()).object();
    auto text = [](const QJsonValue& v) {
        // The port arrives as decimal text; a number is taken as its decimal text too.
        if (v.isDouble())
            return QString::number(v.toInteger());
        return v.isString() ? v.toString() : QString();
    };
    KOUserInfo* session = KOUserInfo::userInfo();
    const auto current = session->currDeviceModel();
    auto config = std::make_shared<KRVMQTTConfigInfos>();
    config->setHost(text(param.value(QStringLiteral("host"))));
    config->setPort(text(param.value(QStringLiteral("port"))));
    config->setClientID(getClientIdByUid(session->member_id()));
    config->setUsername(getUserName(current ? current->did() : QString(), session->member_id()));

    KRVMqttMsgService* gateway = KRVMqttMsgService::share();
    // Only this app's own viewing is ended: another account watching the same oven keeps its
    // picture (a language change or an unbinding here is nothing to that viewer).
    gateway->disconnectSmartOven = [] { KRVMqttMsgService::share()->clearOwnCameraViewer(); };
    gateway->connectMQTTServiceWithDevice(current, config);
}
