#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "oven/KOVeskPlayerController.h"

class KTButton;
class KTViewController;

// The oven tab's camera page (page 2): the camera picture in a 4:3 frame above a full-width
// cook-settings button. The oven tab decides everything about the stream; this page keeps one
// player page per address and passes on what happens to it. Main thread only.
class KOVideoView : public QWidget {
    Q_OBJECT
public:
    explicit KOVideoView(QWidget* parent = nullptr);
    ~KOVideoView() override;

    // The page the player pages are attached to as children (held weakly).
    KTViewController* parentVc() const { return m_parentVc; }
    void setParentVc(KTViewController* page) { m_parentVc = page; }

    // Runs when the player's play button is tapped.
    void setPlayBtnAction(std::function<void()> action) { m_playBtnAction = std::move(action); }
    // Runs with true when the player starts and false when it stops or fails; only while the app
    // is active.
    void setPlayStatusCallback(std::function<void(bool playing)> callback) {
        m_playStatusCallback = std::move(callback);
    }
    // Runs with the tapped button's tag (CookingViewButtonTagCookSettings).
    void setClickCookingViewBtn(std::function<void(int tag)> callback) {
        m_clickCookingViewBtn = std::move(callback);
    }

    QString videoPullUrl() const { return m_videoPullUrl; }
    // A text other than the current player page's address lays out a new player page for it.
    void setVideoPullUrl(const QString& url);
    QString videoThumbImageURL() const { return m_videoThumbImageURL; }
    void setVideoThumbImageURL(const QString& url) { m_videoThumbImageURL = url; }

    // Plays videoPullUrl, or resumes the player when it holds that address paused.
    void playVideo();
    // Stops the player when it is playing or on its way to (opening, or retrying after a
    // failure); a paused player is left alone. Either way the player page no longer starts it
    // again when it next appears.
    void closeVideo();
    // Preparing, ready, buffering, reconnecting or playing.
    bool isPlaying() const;
    void showWaiting();
    void hideWaiting();
    // The waiting indicator is running.
    bool isWaiting() const;
    // The picture is always shown in its frame on this page: nothing to undo.
    void resetOriginalFrame() {}

    KTButton* cancelPauseBtn() const { return m_cancelPauseBtn; }
    KOVeskPlayerController* playerVc() const { return m_playerVc; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void viewsLayoutWithVideoPullUrl(const QString& url);
    void layoutPlayerView();
    void playBtnTap();
    void playStatusChange(bool playing);
    void clickCookingViewBtn();

    QPointer<KTViewController> m_parentVc;
    std::function<void()> m_playBtnAction;
    std::function<void(bool)> m_playStatusCallback;
    std::function<void(int)> m_clickCookingViewBtn;
    QString m_videoPullUrl;
    QString m_videoThumbImageURL;
    KTButton* m_cancelPauseBtn = nullptr;
    QPointer<KOVeskPlayerController> m_playerVc;
};
