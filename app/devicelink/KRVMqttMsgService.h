#pragma once

#include "devicelink/KRVGatewayDebugOverlay.h"
#include "devicelink/KRVMQTTConfigInfos.h"
#include "session/KOOvenDeviceModel.h"
#include "shadow/KRVShadowSnapshot.h"

#include "KTNotificationCenter.h"
#include "KTObservable.h"
#include "KTScheduler.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

class KPMQTTRedirect;
class KRVOwedViewerRelease;
class QLabel;
class QWidget;

// What the gateway shows on screen while the link comes back: by default the "iot_load" card
// (KRVTipsReconnectHud); the tab bar sets its host and when to skip it.
class KRVReconnectHud {
public:
    virtual ~KRVReconnectHud() = default;
    virtual void showReconnectHud() = 0; // hidden again after 3 s by the presenter
    virtual void hideHud() = 0;
};

// The device gateway: the one object between the pages and the oven's MQTT link. Connects for
// the current oven, subscribes its topics once the broker accepts, keeps the last reported shadow
// for the pages, sends every command, and follows the app's life cycle and the network.
// State lives on the main thread; link events arrive on the MQTT thread and hop over.
class KRVMqttMsgService : public QObject {
    Q_OBJECT
public:
    static KRVMqttMsgService* share();

    // Callbacks.
    std::function<void(const QJsonObject&)> updateSmartOvenTempList;
    std::function<void()> reconnectSmartOven;
    std::function<void()> disconnectSmartOven;

    bool isConnectedSucc() const;
    // The last accepted reported shadow; a null snapshot while none is held. Pages subscribe.
    const KTObservable<KRVShadowSnapshot>& smartOvenShadow() const { return m_smartOvenShadow; }
    KOOvenDeviceModelPtr deviceModel() const { return m_deviceModel; }
    // The member the link speaks for: the one whose topics it holds, also once the session has
    // let go of its account (the teardown after a sign-out or an unbinding).
    QString linkedMemberId() const { return m_hasSubscription ? m_subscribedUid : userId(); }
    std::shared_ptr<KRVMQTTConfigInfos> mqttConfigInfos() const { return m_mqttConfigInfos; }
    bool isReceiveMessage() const { return m_isReceiveMessage; }
    KPMQTTRedirect* redirect() const { return m_redirect.get(); }
    QLabel* controlLabel() { return m_debugOverlay.controlLabel(); }
    QLabel* updateLabel() { return m_debugOverlay.updateLabel(); }
    quint64 updateCount() const { return m_debugOverlay.updateCount(); }
    quint64 controlCount() const { return m_debugOverlay.controlCount(); }
    bool isUpdateLabelHidden() const { return m_debugOverlay.isUpdateLabelHidden(); }
    bool isControlLabelHidden() const { return m_debugOverlay.isControlLabelHidden(); }

    void connectMQTTServiceWithDevice(const KOOvenDeviceModelPtr& device,
                                      const std::shared_ptr<KRVMQTTConfigInfos>& config);
    void disConnectMQTTService();
    void updateLanguage();

    // Ends this account's own viewing of the oven's camera: the clear goes only while the oven
    // names this account as its viewer (another account watching keeps its picture). True when it
    // went out.
    bool clearOwnCameraViewer();
    // This account is about to leave the oven (its unbinding goes to the cloud next). The oven
    // takes an account's word only while it is bound, so its own camera viewing ends now, the
    // clear's handshake with the broker waited for (a second at most), and from then on nothing
    // goes to the oven (the teardown's clear included) until stayWithOven() or the link's teardown.
    void leaveOven();
    // The unbinding did not happen: the link speaks for this account again.
    void stayWithOven();
    bool isLeavingOven() const { return m_leavingOven; }
    // The ovens whose camera may still be held for this phone's account, kept across runs: a
    // release an earlier run could not deliver goes at the first report after the link is up.
    KRVOwedViewerRelease& owedViewerRelease();

    // Commands and queries. controlSmartOven answers whether the document went out: false while
    // the link is down (nothing is sent then), so a page can tell the user instead of waiting.
    bool controlSmartOven(const QJsonObject& control, int action);
    void synShadowInfo();
    bool updateTempList();
    bool pulish(const QJsonObject& document);

    // Debug overlay.
    void debugViewsLayoutWithView(QWidget* view);
    void debugViewsHidden(int mode);
    void showControlShadow(const QJsonObject& dict);
    void showUpdataShadow(const QJsonObject& shadow);

    std::shared_ptr<KRVReconnectHud> reconnectHud() const { return m_hud; }
    void setReconnectHud(std::shared_ptr<KRVReconnectHud> hud) { m_hud = std::move(hud); }

    // The summary the update label shows for an accepted shadow.
    static QJsonObject updateSummary(const QJsonObject& shadow);
    // Test hook: closes the receive gate again, as at process start, so a test of the gate runs
    // in any order.
    void resetReceiveGateForTesting() { m_isReceiveMessage = false; }

    // The integer reading of a summary or version value (the leading integer of a text, a number
    // cut to an integer, true as 1).
    static qint64 integerValue(const QJsonValue& value);

private:
    KRVMqttMsgService();

public:
    ~KRVMqttMsgService() override;

private:
    void connnectMQTTService();
    void krvMqtt();
    void disConnectMQTTServiceAction();
    void unSubscribeTopic();
    void cleanData();
    void showReconnectHub();
    // The oven said it left the link (false) or is back on it (true): the held shadow says it left,
    // until the oven's next report.
    void ovenLinkReported(bool online);
    void initMQTTNotification();
    void initNotification();
    void removeSysNotification();
    void observeNetworkStatus();
    void stopObservingNetworkStatus();
    void cancelPendingTimers();
    // A disconnect after delayMs, for the oven of this moment only.
    void scheduleDisconnect(qint64 delayMs);
    // Whether the gateway still serves the oven did (not signed out, not switched).
    bool hasOven(const QString& did) const;

    void didConenct();
    void didSubscribeTopic();
    void didReceiveMessage(const KTNotification& notification);
    void handleMessage(const QVariantMap& msg);
    void finishVersionCheck();
    // Writes down a registration as the oven's camera viewer before it goes out.
    void noteViewerRegistration(const QJsonObject& control);
    // An accepted report settles what is held of the oven's camera; a release owed by an earlier
    // run goes out before any page hears of the report.
    void settleViewerHold(const QJsonObject& report);
    // The desired document of a command, as controlSmartOven sends it, for the given version.
    QJsonObject controlDocument(const QJsonObject& control, int action, qint64 version) const;
    void applicationDidEnterBackgroundNotification();
    void applicationWillResignActiveNotification();
    void applicationDidBecomeActiveNotification();
    void applicationWillTerminateNotification();
    void networkDidChange(const KTNotification& notification);
    static QString userId();
    static QString deviceId();

    KTObservable<KRVShadowSnapshot> m_smartOvenShadow;
    KOOvenDeviceModelPtr m_deviceModel;
    std::shared_ptr<KRVMQTTConfigInfos> m_mqttConfigInfos;
    std::atomic<bool> m_isReceiveMessage{false};
    std::unique_ptr<KPMQTTRedirect> m_redirect;
    KRVGatewayDebugOverlay m_debugOverlay{&KRVMqttMsgService::updateSummary};
    std::shared_ptr<KRVReconnectHud> m_hud;

    // The topics of the last subscription, so a switch or a teardown unsubscribes exactly those.
    QString m_subscribedUid;
    QString m_subscribedDid;
    bool m_hasSubscription = false;

    QList<KTObserverToken> m_sysTokens;
    KTObserverToken m_networkToken;
    KTObserverToken m_versionToken;
    KTDisposable m_ovenLinkSubscription;
    // Every delayed step of the link, so a teardown or another oven cancels what is pending.
    QList<KTTimerHandle> m_pendingDisconnects;
    KTScopedTimer m_observersTimer;
    KTScopedTimer m_languageTimer;
    // Between leaveOven() and stayWithOven() or the teardown: nothing is sent to the oven.
    bool m_leavingOven = false;
    std::unique_ptr<KRVOwedViewerRelease> m_owedViewerRelease;
};
