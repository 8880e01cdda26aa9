/*
 * Runs one camera page: the address selects a player and its settings, the player's reports drive
 * the spinner, the play button and the owner's callbacks, and a blurred picture covers the video
 * until its first frame. A changed address goes through reloadPlayer, which stops the old player,
 * has setupPlayer build a new one and then plays it; loading the view builds a player too, but
 * does not start it. play, stop and resume set the shared retry flag and the error handler clears
 * it, which limits automatic retries. All placing is done by hand in updateViewConstraints, which
 * has to run again whenever a child view is added.
 */
#include "KOVeskPlayerController.h"

#include "media/KOLiveStreamView.h"
#include "widgets/KOActivityIndicatorView.h"

#include <KTBlurView.h>
#include <KTButton.h>
#include <KTIdleTimer.h>
#include <KTImage.h>
#include <KTImageCache.h>
#include <KTImageView.h>
#include <KTLog.h>
#include <KTNavigationController.h>
#include <KTPhoneProfile.h>
#include <KTScreenEdgePanGestureRecognizer.h>
#include <KTView.h>

#include <QWidget>
#include <utility>

namespace {

const char* const kVeskPlayerLogCategory = "video";
constexpr qint64 kVeskPlayerRetryDelayMs = 3000;
constexpr int kVeskPlayerPlayButtonSide = 60;
// The thumbnail's blur, drawn from a picture this many times smaller.
constexpr double kVeskPlayerBlurRadius = 20;
// The blur radius is divided by the same factor: 20 / 4 = 5, because 5 pixels of the small picture
// cover as much of the page as 20 at full size.
constexpr int kVeskPlayerBlurScale = 4;

// Shared by every player page: a failure is retried once until the next play, stop, resume or
// play-button tap sets it again.
bool s_veskPlayerRetry = true;

// Each page holds the screen awake on its own while it plays.
void veskPlayerKeepAwake(const KOVeskPlayerController* page) {
    KTIdleTimer::hold(page);
}

// Also runs when nothing was held, for example when KOVideoView stops a page it has just created.
void veskPlayerLetDim(const KOVeskPlayerController* page) {
    KTIdleTimer::release(page);
}

// The first picture of the thumbnail: one pixel of the camera page's near-black.
QPixmap veskPlayerSwatch() {
    QPixmap swatch(1, 1);
    swatch.fill(QColor(25, 26, 30));
    return swatch;
}

} // namespace

KOVeskPlayerController::PlayerChoice KOVeskPlayerController::playerChoiceForUrl(const QUrl& url) {
    PlayerChoice choice;
    if (!KOLiveStreamPlayer::isStreamAddress(url))
        return choice;
    // The kind is read from the address without its query and fragment: a signed address ends in
    // its signature, not in its file name.
    const QString text = url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString().toLower();
    if (text.endsWith(QLatin1String("mp4"))) {
        choice = {true, KOLivePlayerKindOnDemand, QStringLiteral("mp4"), 0, 1};
    } else if (text.startsWith(QLatin1String("rtmp:")) || text.startsWith(QLatin1String("rtmps:"))) {
        choice = {true, KOLivePlayerKindLive, QStringLiteral("flv"), 1, 0};
    } else if (text.endsWith(QLatin1String(".mp3"))) {
        // The -1 makes setupPlayer skip setAutoReconnect, while the 1 turns looping on.
        choice = {true, KOLivePlayerKindOnDemand, QStringLiteral("mp3"), -1, 1};
    } else if (text.endsWith(QLatin1String(".m3u8"))) {
        choice = {true, KOLivePlayerKindOnDemand, QStringLiteral("hls"), -1, 1};
    }
    return choice;
}

KOVeskPlayerController::KOVeskPlayerController(QObject* parent) : KTViewController(parent) {}

// The retry is cancelled and the player disconnected before the delete, so that nothing the player
// reports while closing reaches a page that is half destroyed. Left to QObject, the player would
// be deleted as a child only after this class's members are gone.
KOVeskPlayerController::~KOVeskPlayerController() {
    m_retry.cancel();
    if (m_player) {
        disconnect(m_player, nullptr, this, nullptr);
        delete m_player.data();
    }
    // A page that goes away while it keeps the screen awake lets it dim again.
    veskPlayerLetDim(this);
}

bool KOVeskPlayerController::retryFlag() {
    return s_veskPlayerRetry;
}

void KOVeskPlayerController::setRetryFlag(bool on) {
    s_veskPlayerRetry = on;
}

void KOVeskPlayerController::setUrl(const QUrl& url) {
    // Setting the same address again does not reopen the stream. A caller that wants that has to
    // call play as well, as KOVideoView::playVideo does.
    if (url.toString() == m_url.toString())
        return;
    m_url = url;
    KTLog::info(QString::fromLatin1(kVeskPlayerLogCategory),
                QStringLiteral("-->播放地址: %1").arg(KOLiveStreamPlayer::loggableUrl(url)));
    reloadPlayer();
}

void KOVeskPlayerController::reloadPlayer() {
    if (m_url.isEmpty() || m_url.toString().isEmpty())
        return;
    // This must come before the rebuild, while m_player is still the old player. It also drops a
    // waiting retry, which reads m_url when it fires and would by then open the new address a
    // second time.
    stop();
    if (isViewLoaded())
        setupPlayer();
    else
        view(); // loading the view builds the player for the address
    play();
}

// Replaces m_player with a player for m_url but does not start it. Afterwards m_player is null if
// the address is empty, has no known kind or create gave nothing. Called before the view is
// loaded, view() would run viewDidLoad, which calls this method again; reloadPlayer checks for
// that.
void KOVeskPlayerController::setupPlayer() {
    QWidget* root = view();
    if (m_player) {
        // Cut off before the stop below, so that the old player's last reports no longer change
        // the button or spinner or reach the owner's callbacks.
        disconnect(m_player, nullptr, this, nullptr);
        if (QWidget* old = m_player->view())
            old->hide();
        // The page may be inside one of the old player's reports: let it finish first. Its
        // stream is already closed (stop frees what it holds).
        m_player->stop();
        m_player->deleteLater();
        m_player = nullptr;
    }
    if (m_url.isEmpty())
        return;
    const PlayerChoice choice = playerChoiceForUrl(m_url);
    if (!choice.valid) {
        KTLog::warning(
            QString::fromLatin1(kVeskPlayerLogCategory),
            QStringLiteral("no player for address %1").arg(KOLiveStreamPlayer::loggableUrl(m_url)));
        return;
    }
    KOLiveStreamPlayer* player =
        KOLiveStreamPlayer::create(choice.kind, m_url, KOLiveStreamOptions::defaultOptions());
    if (!player)
        return;
    if (choice.reconnect >= 0)
        player->setAutoReconnect(choice.reconnect == 1);
    if (choice.loop >= 0)
        player->setLoopPlayback(choice.loop == 1);
    KOLiveStreamOptions& options = player->options();
    options.setValue(KOLiveStreamOptions::PreferredFormat, choice.format);
    options.setValue(KOLiveStreamOptions::PacketTimeoutMs, 15000);
    options.setValue(KOLiveStreamOptions::MaxBufferMs, 2000);
    options.setValue(KOLiveStreamOptions::MaxSecondBufferMs, 1000);
    options.setValue(KOLiveStreamOptions::LogLevel, 3);
    options.setValue(KOLiveStreamOptions::HardwareDecoding, true);
    player->setBackgroundPlayback(false);
    // The page owns the player from here on. m_player is only a weak pointer and becomes null by
    // itself when the player is deleted.
    player->setParent(this);
    m_player = player;
    connect(player, &KOLiveStreamPlayer::statusChanged, this, &KOVeskPlayerController::playerStatusChanged);
    connect(player, &KOLiveStreamPlayer::stoppedWithError, this,
            &KOVeskPlayerController::playerStoppedWithError);
    connect(player, &KOLiveStreamPlayer::firstFrameRendered, this, &KOVeskPlayerController::playerFirstFrame);
    // resume() and viewDidAppear start the player without going through play(), so the hold on the
    // screen is taken here for them, once a frame is about to be drawn.
    connect(player, &KOLiveStreamPlayer::videoFrameWillRender, this, [this] { veskPlayerKeepAwake(this); });
    QWidget* renderView = player->view();
    if (auto* streamView = qobject_cast<KOLiveStreamView*>(renderView))
        streamView->setContentMode(KTImageView::ScaleAspectFit);
    renderView->setParent(root);
    // The thumbnail, play button and spinner are children of the same root and may be older than
    // this view. At the bottom of the stack the video stays covered until playerFirstFrame hides
    // the thumbnail.
    renderView->lower();
    renderView->show();
    updateViewConstraints();
}

void KOVeskPlayerController::play() {
    setRetryFlag(true);
    // A retry still waiting from an earlier failure would otherwise reopen the stream shortly
    // after this start.
    m_retry.cancel();
    if (m_player)
        m_player->playUrl(m_url, true);
    veskPlayerKeepAwake(this);
}

void KOVeskPlayerController::stop() {
    setRetryFlag(true);
    m_retry.cancel();
    if (m_player)
        m_player->stop();
    veskPlayerLetDim(this);
}

void KOVeskPlayerController::resume() {
    setRetryFlag(true);
    if (m_player)
        m_player->resume();
}

void KOVeskPlayerController::showWaiting() {
    playButton()->hide();
    loadingView()->startAnimating();
    loadingView()->raise();
}

void KOVeskPlayerController::hideWaiting() {
    loadingView()->stopAnimating();
    // The status is read from the player instead of being passed in, so callers outside the status
    // handler get the right result too. Without a player it counts as Unknown, and the play button
    // appears.
    const KOLivePlayerStatus status = m_player ? m_player->status() : KOLivePlayerStatusUnknown;
    if (status != KOLivePlayerStatusPlaying) {
        playButton()->show();
        playButton()->raise();
    }
}

void KOVeskPlayerController::clickPlayButton() {
    // An installed action replaces the resume completely: the page then starts nothing itself and
    // leaves that to its owner. resume() sets the retry flag on its own, so only this branch has
    // to do it.
    if (m_playBtnAction) {
        setRetryFlag(true);
        m_playBtnAction();
    } else {
        resume();
    }
}

void KOVeskPlayerController::setThumbImageURL(const QUrl& url) {
    m_thumbImageURL = url;
    KTImageView* thumb = thumbImageView();
    thumb->setPixmap(veskPlayerSwatch());
    if (!url.isEmpty()) {
        QPointer<KOVeskPlayerController> self(this);
        KTImageCache::shared().load(url, thumb, [self, url](const QImage& image) {
            // The picture can arrive after the page is gone or after the address has changed. If A
            // is set and then B, the late picture of A fails the comparison and is dropped.
            if (self && !image.isNull() && self->m_thumbImageURL == url) {
                self->m_thumbImageView->setImage(image);
                self->thumbnailChanged();
            }
        });
    }
    thumbnailChanged();
}

void KOVeskPlayerController::loadThumbnail(const QString& placeholderName) {
    thumbImageView()->setUrl(m_thumbImageURL, placeholderName);
    thumbnailChanged();
}

// Created on first use and without a parent, because setThumbImageURL may need it before the
// page's view exists. viewsLayout later puts it under the root, which then owns it.
KTImageView* KOVeskPlayerController::thumbImageView() {
    if (!m_thumbImageView) {
        m_thumbImageView = new KTImageView;
        m_thumbImageView->setContentMode(KTImageView::ScaleAspectFill);
        m_thumbImageView->setPixmap(veskPlayerSwatch());
        connect(m_thumbImageView, &KTImageView::imageLoaded, this, &KOVeskPlayerController::thumbnailChanged);
    }
    return m_thumbImageView;
}

KTButton* KOVeskPlayerController::playButton() {
    if (!m_playButton) {
        m_playButton = new KTButton;
        m_playButton->setImageName(QStringLiteral("play"));
        m_playButton->setImageSize(QSize(kVeskPlayerPlayButtonSide, kVeskPlayerPlayButtonSide));
        m_playButton->resize(kVeskPlayerPlayButtonSide, kVeskPlayerPlayButtonSide);
        m_playButton->hide();
        connect(m_playButton, &KTButton::clicked, this, &KOVeskPlayerController::clickPlayButton);
    }
    return m_playButton;
}

KOActivityIndicatorView* KOVeskPlayerController::loadingView() {
    if (!m_loadingView) {
        m_loadingView = new KOActivityIndicatorView(KOActivityIndicatorView::StyleLarge);
        m_loadingView->setColor(Qt::white);
        m_loadingView->setHidesWhenStopped(true);
    }
    return m_loadingView;
}

void KOVeskPlayerController::loadView() {
    auto* root = new QWidget;
    KTView::setBackgroundColor(root, Qt::black);
    setView(root);
}

void KOVeskPlayerController::viewDidLoad() {
    KTView::setBackgroundColor(view(), Qt::black);
    viewsLayout();
    setupPlayer();
    // setupPlayer returns before its own layout call when there is no player to build, and the
    // thumbnail, button and spinner still need their places.
    updateViewConstraints();
}

void KOVeskPlayerController::viewsLayout() {
    QWidget* root = view();
    KTImageView* thumb = thumbImageView();
    thumb->setParent(root);
    thumb->show();
    if (!m_thumbImageURL.isEmpty())
        loadThumbnail(QStringLiteral("oven_live_img_bg"));
    m_effectView = new KTBlurView(KTBlurView::StyleLight, thumb);
    m_effectView->setBlurRadius(kVeskPlayerBlurRadius / kVeskPlayerBlurScale);
    // Its picture is the thumbnail's, never the window's.
    m_effectView->setSourcePixmap(veskPlayerSwatch());
    KTView::setAlpha(m_effectView, 0.3);
    m_effectView->show();
    KTButton* button = playButton();
    button->setParent(root);
    KOActivityIndicatorView* spinner = loadingView();
    spinner->setParent(root);
    // QWidget::setParent hides the widget, so a spinner that was started before the view existed
    // has to be shown again; a stopped one stays hidden.
    spinner->setVisible(spinner->isAnimating());
}

void KOVeskPlayerController::viewDidLayoutSubviews() {
    updateViewConstraints();
}

void KOVeskPlayerController::updateViewConstraints() {
    if (!isViewLoaded())
        return;
    const QRect bounds = view()->rect();
    if (m_player && m_player->view()) {
        // As large as the screen, centred on the page: the picture fits the screen and the page
        // shows the part inside it.
        const KTPhoneProfile& phone = KTPhoneProfile::current();
        const QSize screen(phone.width, phone.height);
        // On a page of 400 x 300 and a screen of 400 x 800 the top is (300 - 800) / 2 = -250. A
        // 4:3 picture fitted into that view is 300 high and begins 250 down, so it fills the page
        // exactly, and the empty bands above and below are clipped.
        m_player->view()->setGeometry(QRect((bounds.width() - screen.width()) / 2,
                                            (bounds.height() - screen.height()) / 2, screen.width(),
                                            screen.height()));
    }
    if (m_thumbImageView)
        m_thumbImageView->setGeometry(bounds);
    if (m_effectView && m_thumbImageView) {
        // The blur is a child of the thumbnail, so it takes the thumbnail's rect(), which starts
        // at 0,0, and not its geometry within the page.
        m_effectView->setGeometry(m_thumbImageView->rect());
        refreshBlur();
    }
    if (m_playButton)
        m_playButton->setGeometry((bounds.width() - kVeskPlayerPlayButtonSide) / 2,
                                  (bounds.height() - kVeskPlayerPlayButtonSide) / 2,
                                  kVeskPlayerPlayButtonSide, kVeskPlayerPlayButtonSide);
    if (m_loadingView) {
        const QSize s = m_loadingView->sizeHint();
        m_loadingView->setGeometry((bounds.width() - s.width()) / 2, (bounds.height() - s.height()) / 2,
                                   s.width(), s.height());
    }
}

void KOVeskPlayerController::refreshBlur() {
    // Drawing the thumbnail delivers pending resize events, which lay this page out again: not
    // from inside.
    if (!m_effectView || !m_thumbImageView || m_thumbImageView->isHidden() || m_grabbingThumb)
        return;
    const QSize size = m_thumbImageView->size();
    // Layout runs often, so the blur is redrawn only for a new size or a new picture.
    // m_blurredSerial starts at -1 and m_thumbSerial at 0, which makes the first pass with a real
    // size draw.
    if (size.isEmpty() || (size == m_blurredSize && m_thumbSerial == m_blurredSerial))
        return;
    m_blurredSize = size;
    m_blurredSerial = m_thumbSerial;
    // The blur shows the thumbnail beneath it. A blur this wide looks the same drawn from a
    // quarter-size picture, at a sixteenth of the work.
    m_grabbingThumb = true;
    QPixmap thumb(size);
    thumb.fill(Qt::transparent);
    // Without the DrawChildren flag the blur view, a child of the thumbnail, is left out and does
    // not end up in its own source picture.
    m_thumbImageView->render(&thumb, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    m_effectView->setSourcePixmap(
        thumb.scaled(size / kVeskPlayerBlurScale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    m_grabbingThumb = false;
}

void KOVeskPlayerController::thumbnailChanged() {
    // The count marks a new picture even when the size is unchanged; without it refreshBlur would
    // keep the blur of the previous one.
    ++m_thumbSerial;
    refreshBlur();
}

void KOVeskPlayerController::viewDidAppear(bool) {
    if (m_disapper) {
        m_disapper = false;
        // Only a return after a disappearance gets here, not the first appearance. The exchange
        // uses up the wish to resume even if there is no player, and closeVideo may have withdrawn
        // it beforehand through cancelResumeOnAppear.
        if (std::exchange(m_resumeOnAppear, false) && m_player && !m_player->isPlaying())
            m_player->play();
    }
    if (KTNavigationController* nav = navigationController())
        if (auto* pan = nav->interactivePopGestureRecognizer())
            pan->setEnabled(false);
}

void KOVeskPlayerController::viewDidDisappear(bool) {
    // Set before stop, so that what the player reports while stopping takes the early branch of
    // playerStatusChanged and does not reach the owner's callbacks.
    m_disapper = true;
    m_resumeOnAppear = true;
    stop();
}

void KOVeskPlayerController::playerStatusChanged(KOLivePlayerStatus status) {
    // A stream that was still opening when the page left may report only now. It is closed again
    // instead of playing unseen.
    if (m_disapper) {
        stop();
        hideWaiting();
        return;
    }
    switch (status) {
    case KOLivePlayerStatusPreparing:
    case KOLivePlayerStatusReady:
    case KOLivePlayerStatusBuffering:
    case KOLivePlayerStatusAutoReconnecting:
        showWaiting();
        break;
    case KOLivePlayerStatusPlaying:
        hideWaiting();
        if (m_playSuccessCallback)
            m_playSuccessCallback();
        break;
    case KOLivePlayerStatusPaused:
    case KOLivePlayerStatusStopped:
    case KOLivePlayerStatusCompleted:
        hideWaiting();
        if (m_playStopCallback)
            m_playStopCallback();
        break;
    case KOLivePlayerStatusError:
        // A running spinner keeps running: the retry may follow.
        if (m_playErrorCallback)
            m_playErrorCallback();
        break;
    case KOLivePlayerStatusUnknown:
    case KOLivePlayerStatusOpened:
        break;
    }
}

void KOVeskPlayerController::playerStoppedWithError(const QString& domain) {
    // No retry follows: the wait is over, and the play button is what starts the stream again.
    if (!retryFlag()) {
        hideWaiting();
        return;
    }
    // Cleared before the retry is scheduled: the first failure passes and waits 3000 ms, and if
    // the retry fails too, the flag is off and the check above ends the wait. Since the flag is
    // shared, a play on another page in between allows one more retry.
    setRetryFlag(false);
    if (m_url.toString().isEmpty()) {
        hideWaiting();
        return;
    }
    KTLog::warning(QString::fromLatin1(kVeskPlayerLogCategory),
                   QStringLiteral("---> 因错误导致播放停止 Error: %1 - 开始重试")
                       .arg(KOLiveStreamPlayer::withoutUrlQueries(domain)));
    // The retry calls playUrl directly and not play(), which would set the flag again and let a
    // dead stream be retried without end. m_player is looked up when the timer fires, since it may
    // be null by then.
    m_retry = KTScheduler::shared().after(
        kVeskPlayerRetryDelayMs,
        [this] {
            if (m_player)
                m_player->playUrl(m_url, true);
            veskPlayerKeepAwake(this);
        },
        this);
}

void KOVeskPlayerController::playerFirstFrame(KOLivePlayerFrameKind kind) {
    // Sound may arrive before any picture, so audio frames leave the thumbnail up. The flag is not
    // reset for a new address, so the thumbnail is hidden once in the page's life.
    if (kind != KOLivePlayerFrameVideo || m_firstVideoFrameShown)
        return;
    m_firstVideoFrameShown = true;
    // The blur lives inside the thumbnail and goes with it.
    thumbImageView()->hide();
}
