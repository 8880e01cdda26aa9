#pragma once

#include "media/KOLiveStreamPlayer.h"

#include <KTScheduler.h>

#include <QImage>
#include <QPointer>
#include <memory>

class KOLiveStreamView;
struct KOMpvPlayerCore;

// The stream player on libmpv. A player core (decoder, network connection and a render thread
// that draws frames into images with libmpv's software renderer) exists only between play and
// stop: stopping frees it. libmpv reports on its own threads; everything it says is handed to
// the main thread before it touches the player or its view.
class KOMpvPlayer : public KOLiveStreamPlayer {
    Q_OBJECT
public:
    KOMpvPlayer(KOLivePlayerKind kind, const QUrl& url, const KOLiveStreamOptions& options,
                QObject* parent = nullptr);
    ~KOMpvPlayer() override;

    QWidget* view() override;
    void playUrl(const QUrl& url, bool sameSource) override;
    void play() override;
    void stop() override;
    void pause() override;
    void resume() override;

    // A property of the player core as libmpv states it; empty while there is no core.
    QString propertyValue(const char* name) const;

    // Whether a picture comes out of the local file: its first video frame decoded by a player
    // core of its own (no picture shown, no sound, nothing opened but the file), waiting at most
    // timeoutMs. A file whose first bytes merely look like a video is no proof.
    static bool fileHasPicture(const QString& path, int timeoutMs = FilePictureTimeoutMs);
    static constexpr int FilePictureTimeoutMs = 5000;

    // Loads libmpv on a thread of the pool (once per process); a core made meanwhile waits for
    // the load to end, as it would have loaded the library itself.
    static void loadLibraryInBackground();

    // Player cores alive in the process (each holds a decoder and a connection).
    static int liveCoreCount();
    // How often a broken live stream is reopened before the player gives up, and the pause
    // between two attempts.
    static constexpr int ReconnectAttempts = 3;
    static constexpr qint64 ReconnectDelayMs = 1000;

private:
    friend struct KOMpvPlayerCore;
    bool ensureCore();
    void destroyCore();
    void applyOptions();
    void loadCurrentUrl();
    void drainEvents(quint64 generation);
    void frameReady(quint64 generation);
    // The file played to where it ends: looped, or ended, as a failure where it ended short of
    // its length.
    void reachedEnd();
    void streamEnded(const QString& errorDomain);
    void enteredBackground();
    void enteringForeground();

    QPointer<KOLiveStreamView> m_view;
    std::unique_ptr<KOMpvPlayerCore> m_core;
    quint64 m_generation = 0;
    bool m_fileLoaded = false;
    bool m_paused = false;
    bool m_pausedForCache = false;
    bool m_restarted = false;
    bool m_hasVideo = true;
    qint64 m_videoWidth = 0;
    qint64 m_videoHeight = 0;
    bool m_firstFrame = false;
    bool m_stoppedForBackground = false;
    int m_reconnects = 0;
    KTScopedTimer m_reconnectTimer;
};
