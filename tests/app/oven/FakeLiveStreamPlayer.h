#pragma once

#include "media/KOLiveStreamPlayer.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

// A stream player the test drives by hand: it records what the page asks of it and reports the
// statuses, errors and frames the test tells it to.
class FakeLiveStreamPlayer : public KOLiveStreamPlayer {
public:
    using KOLiveStreamPlayer::KOLiveStreamPlayer;
    ~FakeLiveStreamPlayer() override { delete m_view.data(); }

    QWidget* view() override {
        if (!m_view)
            m_view = new QWidget;
        return m_view;
    }
    void playUrl(const QUrl& address, bool sameSource) override {
        calls << QStringLiteral("playUrl %1 %2").arg(address.toString()).arg(sameSource ? 1 : 0);
        setUrlValue(address);
        setStatus(KOLivePlayerStatusPreparing);
    }
    void play() override {
        calls << QStringLiteral("play");
        setStatus(KOLivePlayerStatusPreparing);
    }
    void stop() override {
        calls << QStringLiteral("stop");
        if (status() != KOLivePlayerStatusUnknown)
            setStatus(KOLivePlayerStatusStopped);
    }
    void pause() override {
        calls << QStringLiteral("pause");
        setStatus(KOLivePlayerStatusPaused);
    }
    void resume() override {
        calls << QStringLiteral("resume");
        setStatus(KOLivePlayerStatusPlaying);
    }

    // What the test makes the player report.
    void report(KOLivePlayerStatus status) { setStatus(status); }
    void fail(const QString& domain) {
        setStatus(KOLivePlayerStatusError);
        emit stoppedWithError(domain);
    }
    void firstFrame(KOLivePlayerFrameKind kind) { emit firstFrameRendered(kind); }
    void frame() { emit videoFrameWillRender(); }

    QStringList calls;

private:
    QPointer<QWidget> m_view;
};

// Installs the fake for every player the app creates while it lives, and keeps them.
class FakeLiveStreamPlayers {
public:
    FakeLiveStreamPlayers() {
        KOLiveStreamPlayer::setFactory(
            [this](KOLivePlayerKind kind, const QUrl& url, const KOLiveStreamOptions& options) {
                auto* player = new FakeLiveStreamPlayer(kind, url, options);
                created << player;
                return player;
            });
    }
    ~FakeLiveStreamPlayers() { KOLiveStreamPlayer::setFactory({}); }
    FakeLiveStreamPlayers(const FakeLiveStreamPlayers&) = delete;
    FakeLiveStreamPlayers& operator=(const FakeLiveStreamPlayers&) = delete;

    FakeLiveStreamPlayer* last() const { return created.isEmpty() ? nullptr : created.last().data(); }

    QList<QPointer<FakeLiveStreamPlayer>> created;
};
