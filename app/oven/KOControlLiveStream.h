#pragma once

#include <KTCommand.h>
#include <KTScheduler.h>

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class KTViewController;
class KOControlViewModel;
class KOQuilOvenFunViewModel;
class KRVMqttMsgService;
class KOVideoView;

// The oven camera's live picture as the oven tab runs it. The camera streams only on request:
// the tab asks the REST service for a play address and the phone's public address, hands the
// public address to the oven so that it starts pushing, waits for the oven to report the stream
// address in its shadow, plays it and registers this user as the viewer. Leaving the camera page
// stops the player and, 10 s later, tells the oven that nobody watches any more.
//
// The oven tab page owns one instance. It makes the bindings and hands each delivery to the
// step named after it below; the stream keeps the three flags and the two delayed calls.
// Main thread only.
class KOControlLiveStream : public QObject {
    Q_OBJECT
public:
    // All pointers are held weakly; the page outlives the stream.
    KOControlLiveStream(KTViewController* page, KOControlViewModel* controlViewModel,
                        KOQuilOvenFunViewModel* funViewModel, KRVMqttMsgService* gateway,
                        KOVideoView* videoView, QObject* parent = nullptr);
    ~KOControlLiveStream() override;

    // The camera page, once the oven tab has built it (it is built when it first comes to the
    // front; until then the stream has no picture to show).
    void setVideoView(KOVideoView* videoView);

    // What the stream asks of its page: which of the three pages is in front (0 cook, 1 status,
    // 2 camera), switching it (the page's setSelectedItemAtIndex) and hiding the status page.
    // Unset: page 0, nothing done.
    std::function<int()> selectedIndex;
    std::function<void(int)> setSelectedItemAtIndex;
    // Tells the status page it is hidden (its showStatusView with false).
    std::function<void()> hideStatusView;
    // Whether a card (the ready card, a fault, an upgrade) covers the three pages: nothing is
    // asked for or played under it. Unset: never covered.
    std::function<bool()> pagesCovered;
    // Sends one control document to the oven with an action; true when it went out. By default
    // the gateway's controlSmartOven; tests put a fake in its place.
    std::function<bool(const QJsonObject& control, int action)> sendControl;

    // The public address went to the oven and no stream address has come back since.
    bool isWaitDeviceReply() const { return m_waitDeviceReply; }
    // The player has reported that it plays; ends with a close with true, or when the player
    // reports that it stopped or failed.
    bool isLiveConnecting() const { return m_liveConnecting; }
    // Play-address requests sent since the last answer.
    qint64 ipRequestCount() const { return m_ipRequestCount; }

    // The camera page came to the front or its play button was tapped.
    void videoViewSelected();
    // The pull step: plays what is known, else asks for what is missing.
    void pullLiveStreamingAction();
    // Runs the catalogue's play-address request for the current oven and counts it.
    void getVideoIpOrUrl();
    // Asks the oven to stream to the given public address; empty sends nothing.
    void sendPullLiveIp(const QString& address);
    // The play step.
    void playLiveVideoAction();
    // The player's state as the page learns it.
    void playLiveStatusChange(bool playing);
    // Registers (true) or clears (false) this user as the oven's camera viewer.
    void updatePlayLiveUserToDevice(bool registering);
    // Stops the player; with true it also ends the live state.
    void closePullLiveStreamingAction(bool endLive);
    // The page goes (the oven tab is built anew) or the app ends: nothing can wait for its time
    // any more. A viewer clear owed by a picture that plays or stopped lately goes now, and with
    // always one goes whenever the oven names this user.
    void endNow(bool always);

    // The oven tab was left with the camera page in front: close with true 1.0 s later, unless a
    // pull step comes first.
    void scheduleDelayedClose();
    void cancelDelayedClose();
    bool isDelayedClosePending() const { return m_delayedClose.isActive(); }
    // The viewer clear scheduled 10.0 s after the player stopped, or one the gateway dropped while
    // the device link was down, which goes out when the link is back.
    bool isViewerClearPending() const { return m_viewerClear.isActive() || m_viewerClearUnsent; }

    // Binding steps the page hands over.
    // A successful play-address answer; hasPublicAddress is the command's value.
    void addressResult(bool hasPublicAddress);
    // A failed play-address request (the command's error).
    void addressRetry(const KTError& error);
    // Every non-nil stream address the oven reports (device "pullLiveUrl"), repeats included.
    void streamAddressReported(const QString& pullLiveUrl);
    // The device link came up (true) or went down (false); the page runs it queued on the main
    // loop as the binding asks.
    void connectionChanged(bool connected);
    // The oven's working/idle state after a change of cooking status or mode. A stop (working,
    // then idle) takes the user off a camera page that shows a stream.
    void ovenWorkingChanged(bool working);
    // The current device id became empty.
    void deviceIdCleared();
    // The oven's record says it left the link (false) or is back on it (true).
    void ovenLinkChanged(bool onLink);
    // The oven reports remote control on: a viewer clear held back while it refused commands
    // goes out.
    void ovenTakesCommandsAgain();

    // The server codes of a play-address answer that mean another user is watching.
    static constexpr int ServerCodeLiveInUse = 202;
    static constexpr int ServerCodeLiveInUseAlt = 204;
    // Whether a registered viewer text ("<member id>$<name>") names the given member.
    static bool isViewer(const QString& pullLiveUser, const QString& memberId);

private:
    int currentIndex() const;
    bool isCovered() const;
    bool isOvenTabSelected() const;
    bool isOurViewer() const;
    QString registeredViewer() const;
    void clearAddresses();
    // Someone else has the camera (the cloud said so, or the oven names another viewer): no
    // player starts and nothing of an earlier picture stays; the waiting look stays under the tip,
    // said once a visit. After the cloud's refusal (byCloud) the oven's reports of the stream it
    // sends the other viewer, who it may not name yet, start nothing until the user asks again (a
    // pull step); the oven naming another viewer leaves the wait to its next reports.
    void refuseAsInUse(bool byCloud);
    // The viewer clear 10.0 s from now, or at once while the app is not active.
    void scheduleViewerClear();
    // The viewer clear's time has come: its delay ran out, or the link that dropped it is back.
    void viewerClearDue();
    // Takes back the pending viewer clear for an open that has not played yet.
    void holdViewerClearForOpen();

    QPointer<KTViewController> m_page;
    QPointer<KOControlViewModel> m_controlViewModel;
    QPointer<KOQuilOvenFunViewModel> m_funViewModel;
    QPointer<KRVMqttMsgService> m_gateway;
    QPointer<KOVideoView> m_videoView;

    bool m_waitDeviceReply = false;
    bool m_liveConnecting = false;
    qint64 m_ipRequestCount = 0;
    // A registration went out since the last clear: lets a clear go out before the oven's next
    // report names us.
    bool m_registered = false;
    // Refused by the cloud as in use since the last pull step.
    bool m_inUseRefused = false;
    // The in-use tip was shown since the last pull step or close.
    bool m_inUseTold = false;
    // The address the play step started the player on, until it plays, stops or is closed.
    QString m_openingAddress;
    // An address whose open stopped or failed before playing: the oven's repeated reports of it
    // start nothing until the next pull step.
    QString m_deadAddress;
    // The play step, or the player opening by itself, took back a pending viewer clear for an open
    // that has not played yet.
    bool m_viewerClearHeldByOpen = false;
    // A viewer clear the gateway dropped (device link down), or one held back while the oven was
    // off the link: sent when the link, or the oven, is back.
    bool m_viewerClearUnsent = false;
    // The oven's record says it is off the link: it hears nothing we send.
    bool m_ovenOffLink = false;
    // Working or idle as last reported; unknown before the first report.
    std::optional<bool> m_ovenWorking;
    // Off the link, or refusing every command with remote control off.
    bool ovenHearsNothing() const;
    KTScopedTimer m_delayedClose;
    KTScopedTimer m_viewerClear;
};
