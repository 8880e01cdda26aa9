#include "KOVideoView.h"

#include "cooking/KOCookingView.h"
#include "oven/KOVeskPlayerController.h"
#include "widgets/KOActivityIndicatorView.h"
#include "widgets/KOView.h"

#include <KTAppLifecycle.h>
#include <KTButton.h>
#include <KTFont.h>
#include <KTLocalization.h>
#include <KTViewController.h>

#include <QResizeEvent>

namespace {
constexpr int kVideoViewButtonMargin = 16;
constexpr int kVideoViewButtonHeight = 55;
// The picture's centre sits this far above the page's centre.
constexpr int kVideoViewPictureLift = 63;
} // namespace

KOVideoView::KOVideoView(QWidget* parent) : QWidget(parent) {
    m_cancelPauseBtn = new KTButton(this);
    m_cancelPauseBtn->setBackgroundColor(QColor(255, 63, 0));
    m_cancelPauseBtn->setTitle(KOLocalized(QStringLiteral("烹饪设置")));
    m_cancelPauseBtn->setTitleColor(Qt::white);
    m_cancelPauseBtn->setTitleFont(KTFont::font(QStringLiteral("PingFangSC-Medium"), 19));
    m_cancelPauseBtn->setCornerRadius(12);
    KOView::setTag(m_cancelPauseBtn, CookingViewButtonTagCookSettings);
    connect(m_cancelPauseBtn, &KTButton::clicked, this, &KOVideoView::clickCookingViewBtn);
    viewsLayoutWithVideoPullUrl(QString());
}

KOVideoView::~KOVideoView() {
    // The player page's view lives in this view: the page goes with it, wherever it was attached.
    if (m_playerVc) {
        m_playerVc->removeFromParentViewController();
        delete m_playerVc.data();
    }
}

void KOVideoView::setVideoPullUrl(const QString& url) {
    m_videoPullUrl = url;
    // A page without an address never matches, not even the empty text.
    if (m_playerVc && !m_playerVc->url().isEmpty() && QUrl(url) == m_playerVc->url())
        return;
    viewsLayoutWithVideoPullUrl(url);
}

void KOVideoView::viewsLayoutWithVideoPullUrl(const QString& url) {
    auto* page = new KOVeskPlayerController;
    if (!m_videoThumbImageURL.isEmpty())
        page->setThumbImageURL(QUrl(m_videoThumbImageURL));
    page->stop();
    QWidget* pageView = page->view();
    pageView->setParent(this);
    KTViewController* owner = nullptr;
    if (m_parentVc) {
        // The page that shows this view; before this view is on screen, the page it was given.
        owner = KOView::viewController(this);
        if (!owner)
            owner = m_parentVc;
        owner->addChildViewController(page);
        // A child that arrives while its parent is on screen appears with it.
        if (owner->appearanceState() == KTViewController::Appeared) {
            page->beginAppearanceTransition(true, false);
            page->endAppearanceTransition();
        }
    } else {
        page->setParent(this);
    }
    const int w = width();
    pageView->setGeometry(0, 0, w, w * 480 / 640);
    pageView->show();
    page->setUrl(QUrl(url));

    QPointer<KOVideoView> weak(this);
    page->setPlayBtnAction([weak] {
        if (weak)
            weak->playBtnTap();
    });
    page->setPlaySuccessCallback([weak] {
        if (weak)
            weak->playStatusChange(true);
    });
    page->setPlayStopCallback([weak] {
        if (weak)
            weak->playStatusChange(false);
    });
    page->setPlayErrorCallback([weak] {
        if (weak)
            weak->playStatusChange(false);
    });

    KOVeskPlayerController* previous = m_playerVc;
    m_playerVc = page;
    layoutPlayerView();
    if (previous) {
        // The replaced page is done with: it says nothing more, its stream closes now and the
        // page itself goes once the current event has been handled (it may be reporting).
        previous->setPlayBtnAction({});
        previous->setPlaySuccessCallback({});
        previous->setPlayStopCallback({});
        previous->setPlayErrorCallback({});
        if (previous->isViewLoaded())
            previous->view()->hide();
        if (KOLiveStreamPlayer* player = previous->player())
            player->stop();
        previous->removeFromParentViewController();
        previous->setParent(nullptr);
        previous->deleteLater();
    }
    m_cancelPauseBtn->raise();
}

void KOVideoView::layoutPlayerView() {
    const int w = width();
    const int h = height();
    m_cancelPauseBtn->setGeometry(kVideoViewButtonMargin, h - kVideoViewButtonMargin - kVideoViewButtonHeight,
                                  qMax(0, w - 2 * kVideoViewButtonMargin), kVideoViewButtonHeight);
    if (!m_playerVc || !m_playerVc->isViewLoaded())
        return;
    const int pictureHeight = qRound(w * 0.75);
    const double centreY = h / 2.0 - kVideoViewPictureLift;
    m_playerVc->view()->setGeometry(0, qRound(centreY - pictureHeight / 2.0), w, pictureHeight);
}

void KOVideoView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutPlayerView();
}

void KOVideoView::playVideo() {
    if (!m_playerVc)
        return;
    const QUrl current = m_playerVc->url();
    if (current.isEmpty())
        return;
    KOLiveStreamPlayer* player = m_playerVc->player();
    if (current == QUrl(m_videoPullUrl) && player) {
        switch (player->status()) {
        case KOLivePlayerStatusPaused:
            m_playerVc->resume();
            return;
        case KOLivePlayerStatusPreparing:
        case KOLivePlayerStatusReady:
        case KOLivePlayerStatusOpened:
        case KOLivePlayerStatusBuffering:
        case KOLivePlayerStatusPlaying:
            // Already on its way: an oven repeats its stream address in every report, and opening
            // the stream again each time would never let it start.
            return;
        default:
            break;
        }
    }
    m_playerVc->setUrl(QUrl(m_videoPullUrl));
    m_playerVc->play();
}

void KOVideoView::closeVideo() {
    if (!m_playerVc)
        return;
    // Closed is closed: the player page does not bring the stream back when the oven tab next
    // appears; only the pull step opens it again, and only with the camera page in front.
    m_playerVc->cancelResumeOnAppear();
    // A player still opening, or one that failed and retries by itself in a moment, would
    // otherwise bring the stream up after the page has closed. A paused one stays as it is.
    const KOLiveStreamPlayer* player = m_playerVc->player();
    const bool opening = player && player->status() == KOLivePlayerStatusOpened;
    if (isPlaying() || opening || m_playerVc->isRetryPending())
        m_playerVc->stop();
}

bool KOVideoView::isPlaying() const {
    KOLiveStreamPlayer* player = m_playerVc ? m_playerVc->player() : nullptr;
    return player && player->isPlaying();
}

void KOVideoView::showWaiting() {
    if (m_playerVc)
        m_playerVc->showWaiting();
}

void KOVideoView::hideWaiting() {
    if (m_playerVc)
        m_playerVc->hideWaiting();
}

bool KOVideoView::isWaiting() const {
    return m_playerVc && m_playerVc->loadingView()->isAnimating();
}

void KOVideoView::playBtnTap() {
    if (m_playBtnAction)
        m_playBtnAction();
}

void KOVideoView::playStatusChange(bool playing) {
    // Reports made while the app is not in front are dropped.
    if (KTAppLifecycle::shared().state() != KTAppLifecycle::StateActive)
        return;
    if (m_playStatusCallback)
        m_playStatusCallback(playing);
}

void KOVideoView::clickCookingViewBtn() {
    if (m_clickCookingViewBtn)
        m_clickCookingViewBtn(KOView::tag(m_cancelPauseBtn));
}
