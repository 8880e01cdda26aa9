#pragma once

#include "media/KOLiveStreamPlayer.h"

#include <KTScheduler.h>
#include <KTViewController.h>

#include <QPointer>
#include <QUrl>
#include <functional>

class KTBlurView;
class KTButton;
class KTImageView;
class KOActivityIndicatorView;

// The oven camera's picture: one stream player at a time for the page's address, a blurred
// thumbnail until the first video frame, a spinner while the player waits and a play button once
// it has stopped. Playing, stopping and failing are reported through three callbacks; a failure
// is retried once by the page itself 3 s later, and the screen stays awake while it plays.
// Main thread only.
class KOVeskPlayerController : public KTViewController {
    Q_OBJECT
public:
    // The player chosen for an address.
    struct PlayerChoice {
        bool valid = false; // false: no player for this address
        KOLivePlayerKind kind = KOLivePlayerKindLive;
        QString format;     // KOLiveStreamOptions::PreferredFormat
        int reconnect = -1; // 1 on, 0 off, -1 left as the player sets it
        int loop = -1;      // likewise
    };
    // Live or on demand, decided from the address: only rtmp, rtmps, http and https addresses
    // are played; the address's path decides the kind (query and fragment are not looked at).
    static PlayerChoice playerChoiceForUrl(const QUrl& url);

    explicit KOVeskPlayerController(QObject* parent = nullptr);
    ~KOVeskPlayerController() override;

    QUrl url() const { return m_url; }
    // A different address rebuilds the player and plays it; the same address changes nothing.
    void setUrl(const QUrl& url);
    QUrl thumbImageURL() const { return m_thumbImageURL; }
    void setThumbImageURL(const QUrl& url);

    void setPlayBtnAction(std::function<void()> action) { m_playBtnAction = std::move(action); }
    void setPlaySuccessCallback(std::function<void()> callback) {
        m_playSuccessCallback = std::move(callback);
    }
    void setPlayStopCallback(std::function<void()> callback) { m_playStopCallback = std::move(callback); }
    void setPlayErrorCallback(std::function<void()> callback) { m_playErrorCallback = std::move(callback); }

    void play();
    void stop();
    void resume();
    void showWaiting();
    void hideWaiting();
    // The play button's action.
    void clickPlayButton();

    // The player for the current address, or null (no address, or one of no known kind).
    KOLiveStreamPlayer* player() const { return m_player; }
    bool isDisapper() const { return m_disapper; }
    // The page left the screen with its player and starts it again when it comes back; a close
    // of the camera in between takes that back (the pull step opens a closed camera).
    void cancelResumeOnAppear() { m_resumeOnAppear = false; }
    // A failure's retry is waiting for its turn; stop() drops it.
    bool isRetryPending() const { return m_retry.isActive(); }

    // One flag for every player page of the process: a failure is retried only while it is set.
    static bool retryFlag();
    static void setRetryFlag(bool on);

    // The page's views (built with the view).
    KTImageView* thumbImageView();
    KTBlurView* effectView() const { return m_effectView; }
    KTButton* playButton();
    KOActivityIndicatorView* loadingView();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void viewsLayout();
    void updateViewConstraints();
    void reloadPlayer();
    void setupPlayer();
    void playerStatusChanged(KOLivePlayerStatus status);
    void playerStoppedWithError(const QString& domain);
    void playerFirstFrame(KOLivePlayerFrameKind kind);
    void loadThumbnail(const QString& placeholderName);
    void thumbnailChanged();
    void refreshBlur();

    QUrl m_url;
    QUrl m_thumbImageURL;
    std::function<void()> m_playBtnAction;
    std::function<void()> m_playSuccessCallback;
    std::function<void()> m_playStopCallback;
    std::function<void()> m_playErrorCallback;
    QPointer<KOLiveStreamPlayer> m_player;
    bool m_disapper = false;
    bool m_resumeOnAppear = false;
    bool m_firstVideoFrameShown = false;
    bool m_grabbingThumb = false;
    int m_thumbSerial = 0;
    int m_blurredSerial = -1;
    QSize m_blurredSize;
    KTImageView* m_thumbImageView = nullptr;
    KTBlurView* m_effectView = nullptr;
    KTButton* m_playButton = nullptr;
    KOActivityIndicatorView* m_loadingView = nullptr;
    KTScopedTimer m_retry;
};
