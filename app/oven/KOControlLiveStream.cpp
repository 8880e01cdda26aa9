#include "oven/KOControlLiveStream.h"

#include "devicelink/KRVMqttMsgService.h"
#include "modes/KOQuilOvenFunViewModel.h"
#include "oven/KOVideoView.h"
#include "session/KOTabIndex.h"
#include "session/KOUserInfo.h"
#include "shadow/KOControlViewModel.h"
#include "shadow/KRVControl.h"
#include "shadow/KRVShadowEnums.h"
#include "widgets/KPTipsUtil.h"

#include <KTAppLifecycle.h>
#include <KTLocalization.h>
#include <KTTabBarController.h>
#include <KTViewController.h>

#include <utility>

namespace {
// The camera page's index among the oven tab's three pages, and the oven tab's among the tabs.
constexpr int kLiveStreamVideoPage = 2;
constexpr qint64 kLiveStreamCloseDelayMs = 1000;
constexpr qint64 kLiveStreamViewerClearDelayMs = 10000;
} // namespace

KOControlLiveStream::KOControlLiveStream(KTViewController* page, KOControlViewModel* controlViewModel,
                                         KOQuilOvenFunViewModel* funViewModel, KRVMqttMsgService* gateway,
                                         KOVideoView* videoView, QObject* parent)
    : QObject(parent), m_page(page), m_controlViewModel(controlViewModel), m_funViewModel(funViewModel),
      m_gateway(gateway), m_videoView(videoView) {
    QPointer<KRVMqttMsgService> weakGateway(gateway);
    sendControl = [weakGateway](const QJsonObject& control, int action) {
        return weakGateway && weakGateway->controlSmartOven(control, action);
    };
}

KOControlLiveStream::~KOControlLiveStream() = default;

void KOControlLiveStream::setVideoView(KOVideoView* videoView) {
    m_videoView = videoView;
}

int KOControlLiveStream::currentIndex() const {
    return selectedIndex ? selectedIndex() : 0;
}

bool KOControlLiveStream::isCovered() const {
    return pagesCovered && pagesCovered();
}

bool KOControlLiveStream::isOvenTabSelected() const {
    const KTTabBarController* tabBar = m_page ? m_page->tabBarController() : nullptr;
    return tabBar && tabBar->selectedIndex() == TabIndexOven;
}

QString KOControlLiveStream::registeredViewer() const {
    if (!m_controlViewModel)
        return {};
    return m_controlViewModel->pullLiveUserValue.value().value_or(QString());
}

bool KOControlLiveStream::isViewer(const QString& pullLiveUser, const QString& memberId) {
    return KRVControl::isViewer(pullLiveUser, memberId);
}

bool KOControlLiveStream::isOurViewer() const {
    return isViewer(registeredViewer(), KOUserInfo::userInfo()->member_id());
}

void KOControlLiveStream::clearAddresses() {
    if (!m_funViewModel)
        return;
    m_funViewModel->updatePullLiveIp(QString());
    m_funViewModel->updateVideoPullUrl(QString());
}

void KOControlLiveStream::videoViewSelected() {
    if (hideStatusView)
        hideStatusView();
    pullLiveStreamingAction();
}

void KOControlLiveStream::pullLiveStreamingAction() {
    cancelDelayedClose();
    // Asked for by the user or the page: an address that failed to open is tried again, and the
    // camera another user had is asked for again.
    m_deadAddress.clear();
    m_inUseRefused = false;
    m_inUseTold = false;
    // A card over the pages (the ready card of an oven whose overheat cleared while the user
    // watched it cool, a fault) closed the stream: nothing opens behind it, or the oven would go
    // on naming this user as its viewer with no picture on screen.
    if (!m_videoView || !m_funViewModel || isCovered())
        return;
    if (m_liveConnecting) {
        m_videoView->hideWaiting();
        return;
    }
    // A stream this page stopped on an earlier visit leaves its last picture on its player page: a
    // new visit waits under a fresh page's thumbnail instead, never under a frame of a moment gone
    // (which, when another user has the camera meanwhile, would stand behind the tip).
    if (const KOVeskPlayerController* player = m_videoView->playerVc()) {
        const KOLivePlayerStatus status =
            player->player() ? player->player()->status() : KOLivePlayerStatusUnknown;
        if (!player->url().isEmpty() &&
            (status == KOLivePlayerStatusStopped || status == KOLivePlayerStatusCompleted ||
             status == KOLivePlayerStatusError))
            m_videoView->setVideoPullUrl(QString());
    }
    m_videoView->showWaiting();
    if (currentIndex() != kLiveStreamVideoPage)
        return;
    if (!m_funViewModel->videoThumbImageURL().isEmpty())
        m_videoView->setVideoThumbImageURL(m_funViewModel->videoThumbImageURL());
    const QString pullLiveIp = m_funViewModel->pullLiveIp();
    const bool hasPlayUrl = !m_funViewModel->videoPullUrl().isEmpty();
    if (pullLiveIp.isEmpty() && !hasPlayUrl) {
        if (!m_funViewModel->isVideoPullUrlRequesting())
            getVideoIpOrUrl();
        return;
    }
    if (!hasPlayUrl) {
        if (!m_waitDeviceReply)
            sendPullLiveIp(pullLiveIp);
        return;
    }
    playLiveVideoAction();
}

void KOControlLiveStream::getVideoIpOrUrl() {
    if (!m_funViewModel)
        return;
    if (m_funViewModel->queryVideoPullUrlCommand().execute(std::nullopt))
        ++m_ipRequestCount;
}

void KOControlLiveStream::sendPullLiveIp(const QString& address) {
    if (address.isEmpty() || !sendControl)
        return;
    const QJsonObject control{{QStringLiteral("pullLiveIp"), address},
                              {QStringLiteral("optType"), int(CookingOptTypeLiveVideo)}};
    // Only a command that went out waits for the oven; one the gateway dropped (link down) is
    // sent again by the next pull step instead of leaving the page waiting for nothing.
    m_waitDeviceReply = sendControl(control, ActionTypeModify);
}

void KOControlLiveStream::playLiveVideoAction() {
    // The oven repeats its stream's address in every report, also while a card covers the camera
    // page: the picture comes back only once the card has gone.
    if (!m_videoView || !m_funViewModel || isCovered())
        return;
    const QString viewer = registeredViewer();
    const bool ours = viewer.isEmpty() || isViewer(viewer, KOUserInfo::userInfo()->member_id());
    // The camera page starts the player of every new address it gets: while someone else is the
    // oven's viewer it gets none, or the picture would start behind the tip.
    if (ours && m_videoView->videoPullUrl() != m_funViewModel->videoPullUrl())
        m_videoView->setVideoPullUrl(m_funViewModel->videoPullUrl());
    if (m_funViewModel->isVideoPullUrlRequesting())
        return;
    if (ours) {
        // Back within the ten seconds, or before a clear the link dropped could go: the viewer
        // stays while the stream opens, however long that takes. An open that stops or fails
        // before it plays schedules the clear again, so it cannot leave this user as the oven's
        // viewer.
        if (isViewerClearPending())
            holdViewerClearForOpen();
        if (!m_liveConnecting)
            m_openingAddress = m_funViewModel->videoPullUrl();
        m_videoView->playVideo();
        return;
    }
    // Someone else is the oven's viewer: say so, as the server does. The oven repeats its address
    // in every report: after the refusal those reports start nothing.
    refuseAsInUse(false);
}

void KOControlLiveStream::playLiveStatusChange(bool playing) {
    if (playing) {
        // Back within the ten seconds (the player's own retry, a new open): the viewer stays.
        m_viewerClear.cancel();
        m_viewerClearUnsent = false;
        m_viewerClearHeldByOpen = false;
        m_openingAddress.clear();
        m_deadAddress.clear();
        m_liveConnecting = true;
        updatePlayLiveUserToDevice(true);
        return;
    }
    if (!m_liveConnecting) {
        // An open that stopped or failed before it played: the oven's next reports of the same
        // address do not open it again (each would fail the same way); the user can.
        if (!m_openingAddress.isEmpty())
            m_deadAddress = std::exchange(m_openingAddress, QString());
        if (std::exchange(m_viewerClearHeldByOpen, false))
            scheduleViewerClear();
        return;
    }
    m_liveConnecting = false;
    scheduleViewerClear();
}

void KOControlLiveStream::scheduleViewerClear() {
    m_viewerClear.cancel();
    m_viewerClearUnsent = false;
    if (KTAppLifecycle::shared().state() == KTAppLifecycle::StateActive) {
        m_viewerClear = KTScheduler::shared().after(
            kLiveStreamViewerClearDelayMs, [this]() { viewerClearDue(); }, this);
    } else {
        updatePlayLiveUserToDevice(false);
    }
}

void KOControlLiveStream::viewerClearDue() {
    // The player is opening the stream by itself (its own retry of a failure goes around the play
    // step): the viewer stays while it opens, as for an open of the play step. It plays and
    // registers the viewer again, or its end schedules the clear again; out of the front the
    // player reports neither, so the clear goes.
    const bool active = KTAppLifecycle::shared().state() == KTAppLifecycle::StateActive;
    if (active && !m_liveConnecting && m_videoView && m_videoView->isPlaying()) {
        holdViewerClearForOpen();
        return;
    }
    updatePlayLiveUserToDevice(false);
}

void KOControlLiveStream::holdViewerClearForOpen() {
    m_viewerClear.cancel();
    m_viewerClearUnsent = false;
    m_viewerClearHeldByOpen = true;
}

void KOControlLiveStream::updatePlayLiveUserToDevice(bool registering) {
    const KOUserInfo* user = KOUserInfo::userInfo();
    const QString memberId = user->member_id();
    const QString name = user->nick_name().isEmpty() ? user->phone() : user->nick_name();
    if (memberId.isEmpty() || name.isEmpty())
        return;
    const QString viewer = registeredViewer();
    if (registering) {
        if (!viewer.isEmpty() && !isViewer(viewer, memberId))
            return;
        if (sendControl)
            sendControl({{QStringLiteral("pullLiveUser"), QStringLiteral("%1$%2").arg(memberId, name)}},
                        ActionTypeModify);
        m_registered = true;
        return;
    }
    m_viewerClearUnsent = false;
    // Only our own registration is ours to clear: another viewer keeps theirs. An empty report
    // right after our registration is the oven not having caught up yet, so that clear still goes.
    if (isViewer(viewer, memberId) || (viewer.isEmpty() && m_registered)) {
        // The gateway drops commands while the device link is down: a clear it dropped stays due
        // until the link is back, or the oven would keep this user as its viewer.
        // An oven off the link, or one refusing commands, would never take it and would go on
        // naming this user once back.
        if (ovenHearsNothing() ||
            (sendControl &&
             !sendControl({{QStringLiteral("pullLiveUser"), QStringLiteral("")}}, ActionTypeModify)))
            m_viewerClearUnsent = true;
        else
            m_registered = false;
    }
    clearAddresses();
}

void KOControlLiveStream::closePullLiveStreamingAction(bool endLive) {
    m_waitDeviceReply = false;
    m_inUseTold = false;
    // Closed, not failed: the address stays worth opening.
    m_openingAddress.clear();
    if (m_videoView) {
        m_videoView->closeVideo();
        m_videoView->resetOriginalFrame();
    }
    // An open that took back the viewer clear ends here even when its player said nothing (it
    // reports only while the app is active).
    if (std::exchange(m_viewerClearHeldByOpen, false))
        scheduleViewerClear();
    if (endLive)
        playLiveStatusChange(false);
}

void KOControlLiveStream::endNow(bool always) {
    const bool owed =
        m_liveConnecting || m_viewerClearHeldByOpen || isViewerClearPending() || m_delayedClose.isActive();
    m_delayedClose.cancel();
    m_viewerClear.cancel();
    m_liveConnecting = false;
    m_viewerClearHeldByOpen = false;
    m_openingAddress.clear();
    if (owed || always)
        updatePlayLiveUserToDevice(false);
}

void KOControlLiveStream::scheduleDelayedClose() {
    m_delayedClose = KTScheduler::shared().after(
        kLiveStreamCloseDelayMs, [this]() { closePullLiveStreamingAction(true); }, this);
}

void KOControlLiveStream::cancelDelayedClose() {
    m_delayedClose.cancel();
}

void KOControlLiveStream::addressResult(bool hasPublicAddress) {
    m_ipRequestCount = 0;
    if (currentIndex() != kLiveStreamVideoPage)
        return;
    if (hasPublicAddress || !m_liveConnecting)
        pullLiveStreamingAction();
}

void KOControlLiveStream::addressRetry(const KTError& error) {
    if (currentIndex() != kLiveStreamVideoPage)
        return;
    if (error.code == ServerCodeLiveInUse || error.code == ServerCodeLiveInUseAlt) {
        // Someone else is watching: asking again changes nothing, so say why. The play button or
        // coming back to the page asks once more.
        refuseAsInUse(true);
        return;
    }
    if (m_ipRequestCount > 2)
        return;
    closePullLiveStreamingAction(false);
    clearAddresses();
    getVideoIpOrUrl();
}

void KOControlLiveStream::refuseAsInUse(bool byCloud) {
    const bool told = std::exchange(m_inUseTold, true);
    if (byCloud)
        m_inUseRefused = true;
    m_waitDeviceReply = false;
    m_openingAddress.clear();
    if (m_videoView && !m_liveConnecting) {
        // A player on its way stops, and a frame left from an earlier visit goes with its player
        // page: the camera is not this user's to show.
        m_videoView->closeVideo();
        const KOVeskPlayerController* player = m_videoView->playerVc();
        if (player && !player->url().isEmpty())
            m_videoView->setVideoPullUrl(QString());
        m_videoView->showWaiting();
    }
    if (told)
        return;
    QWidget* host = m_page ? m_page->view() : nullptr;
    KPTipsUtil::showTips(KOLocalized(QStringLiteral("其他用户正在观看直播，请稍后再试")), host);
}

void KOControlLiveStream::streamAddressReported(const QString& pullLiveUrl) {
    m_waitDeviceReply = false;
    // The stream the oven sends another viewer is not for this user after a refusal.
    if (m_inUseRefused || m_liveConnecting || currentIndex() != kLiveStreamVideoPage || !m_funViewModel)
        return;
    // The oven repeats its address while it streams: once the user has left the oven tab, the
    // report neither brings the address back nor starts anything.
    const KTTabBarController* tabBar = m_page ? m_page->tabBarController() : nullptr;
    if (tabBar && tabBar->selectedIndex() != TabIndexOven)
        return;
    m_funViewModel->updateVideoPullUrl(pullLiveUrl.isEmpty() ? QString() : pullLiveUrl);
    // The catalogue now holds the reported address; an empty report only clears it, and the
    // address that just failed to open is not opened again by its repeats.
    if (!pullLiveUrl.isEmpty() && pullLiveUrl != m_deadAddress)
        playLiveVideoAction();
}

void KOControlLiveStream::connectionChanged(bool connected) {
    // The link is back (the broker accepted the connection, so commands go out again): a clear it
    // dropped goes now, whatever page is in front.
    if (connected && m_viewerClearUnsent)
        viewerClearDue();
    if (!isOvenTabSelected() || currentIndex() != kLiveStreamVideoPage || !isOurViewer())
        return;
    if (!connected) {
        closePullLiveStreamingAction(true);
        clearAddresses();
        return;
    }
    cancelDelayedClose();
    pullLiveStreamingAction();
}

void KOControlLiveStream::ovenWorkingChanged(bool working) {
    const bool started = working && m_ovenWorking != true;
    const bool stopped = !working && m_ovenWorking == true;
    m_ovenWorking = working;
    if (working) {
        // An oven that starts working keeps the camera page's stream. Its reports repeat the
        // working state every second while it heats or cooks: a repeat is no start, and must not
        // take back the close of a page the user has left (the player has stopped, and the viewer
        // would stay registered for as long as the oven works).
        if (started)
            cancelDelayedClose();
        return;
    }
    // The oven stopped under the camera page's stream: the cook it showed is over, and the cook
    // page comes to the front. An oven at rest goes on reporting that it rests (as an overheated
    // one cools): no report of it is a stop, and the camera page the user opened on it stays.
    if (!stopped || currentIndex() != kLiveStreamVideoPage || !m_videoView ||
        m_videoView->videoPullUrl().isEmpty())
        return;
    if (setSelectedItemAtIndex)
        setSelectedItemAtIndex(0);
    closePullLiveStreamingAction(true);
}

void KOControlLiveStream::deviceIdCleared() {
    closePullLiveStreamingAction(true);
    clearAddresses();
}

void KOControlLiveStream::ovenLinkChanged(bool onLink) {
    m_ovenOffLink = !onLink;
    if (!onLink) {
        // The oven's camera went with its link, and the disconnected card covers the camera page:
        // no player keeps trying behind it, and the addresses it gave are stale.
        closePullLiveStreamingAction(true);
        clearAddresses();
        return;
    }
    ovenTakesCommandsAgain();
}

void KOControlLiveStream::ovenTakesCommandsAgain() {
    if (m_viewerClearUnsent && !ovenHearsNothing())
        viewerClearDue();
}

bool KOControlLiveStream::ovenHearsNothing() const {
    return m_ovenOffLink || (m_controlViewModel && m_controlViewModel->remoteControlValue.value().value_or(
                                                       0) == RemoteControlStateDisabled);
}
