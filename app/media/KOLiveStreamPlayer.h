#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>

class QWidget;

// What a stream player reports about itself. The numbers are only used inside the app.
enum KOLivePlayerStatus : int {
    KOLivePlayerStatusUnknown = 0,
    KOLivePlayerStatusPreparing = 1,
    KOLivePlayerStatusReady = 2,
    KOLivePlayerStatusOpened = 3,
    KOLivePlayerStatusBuffering = 4,
    KOLivePlayerStatusPlaying = 5,
    KOLivePlayerStatusPaused = 6,
    KOLivePlayerStatusStopped = 7,
    KOLivePlayerStatusError = 8,
    KOLivePlayerStatusAutoReconnecting = 9,
    KOLivePlayerStatusCompleted = 10,
};

// Live streams (RTMP) are played as they come, on-demand media (MP4, MP3, HLS) from a file that
// has an end.
enum KOLivePlayerKind : int { KOLivePlayerKindLive = 0, KOLivePlayerKindOnDemand = 1 };

// The kind of the first frame a player rendered.
enum KOLivePlayerFrameKind : int { KOLivePlayerFrameVideo = 0, KOLivePlayerFrameAudio = 1 };

// A player's settings, written by name before the player opens its stream.
class KOLiveStreamOptions {
public:
    // Container the stream is expected in: "flv", "mp4", "mp3", "hls", or empty when unknown.
    static const QString PreferredFormat;
    // How long the player waits for media packets before it gives up, in milliseconds.
    static const QString PacketTimeoutMs;
    // The network read-ahead the player keeps (first-level buffer), in milliseconds.
    static const QString MaxBufferMs;
    // How much must be buffered again before a stalled stream resumes (second-level buffer), ms.
    static const QString MaxSecondBufferMs;
    // The player's own log level: 0 none, 1 fatal, 2 error, 3 warning, 4 info, 5 verbose.
    static const QString LogLevel;
    // Hardware video decoding where the machine has it (bool).
    static const QString HardwareDecoding;

    // A fresh set with the player's defaults.
    static KOLiveStreamOptions defaultOptions();

    void setValue(const QString& name, const QVariant& value) { m_values.insert(name, value); }
    QVariant value(const QString& name) const { return m_values.value(name); }
    bool contains(const QString& name) const { return m_values.contains(name); }
    QVariantMap values() const { return m_values; }

private:
    QVariantMap m_values;
};

// A stream player: plays one address at a time into its own view. Every signal is emitted on the
// main thread, and only when something changed. Main thread only.
class KOLiveStreamPlayer : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<KOLiveStreamPlayer*(KOLivePlayerKind kind, const QUrl& url,
                                                      const KOLiveStreamOptions& options)>;

    // A player of the given kind for the address (the real one plays with libmpv). The options
    // are copied into the player, which reads them when it opens the stream.
    static KOLiveStreamPlayer* create(KOLivePlayerKind kind, const QUrl& url,
                                      const KOLiveStreamOptions& options);
    // Replaces the real player for the whole process (tests); an empty factory restores it.
    static void setFactory(Factory factory);
    // Readies the real player's library in the background, so that the first picture does not
    // wait for it to load (half a second): called on the way to a page that plays a stream, beside
    // the work that finds the stream's address, never by a page that merely may lead there (the
    // library and its media stack cost tens of megabytes). Nothing is loaded while a factory
    // stands in for the real player.
    static void prepare();

    KOLiveStreamPlayer(KOLivePlayerKind kind, const QUrl& url, const KOLiveStreamOptions& options,
                       QObject* parent = nullptr);
    ~KOLiveStreamPlayer() override;

    KOLivePlayerKind kind() const { return m_kind; }
    QUrl url() const { return m_url; }
    // The options the player opens its stream with; writable until then.
    KOLiveStreamOptions& options() { return m_options; }
    const KOLiveStreamOptions& options() const { return m_options; }

    // Reconnects by itself when a live stream breaks off (live players start with it on).
    bool autoReconnect() const { return m_autoReconnect; }
    void setAutoReconnect(bool on) { m_autoReconnect = on; }
    // Starts again from the beginning at the end (on-demand players start with it on).
    bool loopPlayback() const { return m_loop; }
    void setLoopPlayback(bool on) { m_loop = on; }
    // Keeps playing while the app is in the background; off pauses it there.
    bool backgroundPlayback() const { return m_background; }
    void setBackgroundPlayback(bool on) { m_background = on; }

    // The widget the picture is drawn in; owned by the player.
    virtual QWidget* view() = 0;
    // Plays url (it becomes the player's address). sameSource hints that the address comes from
    // the same source as the stream played before; a player may ignore it.
    virtual void playUrl(const QUrl& url, bool sameSource) = 0;
    // Plays the current address.
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;

    // Whether a player opens the address: a stream over http, https, rtmp or rtmps with a host
    // (isStreamAddress), or a local file. Every other scheme the media library knows is refused
    // before anything is opened: several of them speak TLS with no certificate check at all, and
    // others wrap or name further addresses. A list of what is played, never of what is not, so
    // that the next scheme the library learns is refused too.
    static bool isPlayableAddress(const QUrl& url);
    static bool isStreamAddress(const QUrl& url);

    // The address as it may appear in the log: no user information, query or fragment (stream
    // addresses carry signatures in their queries).
    static QString loggableUrl(const QUrl& url);
    // Text bound for the log with the queries and fragments of every address in it removed.
    static QString withoutUrlQueries(const QString& text);

    KOLivePlayerStatus status() const { return m_status; }
    // Preparing, ready, buffering, reconnecting or playing.
    bool isPlaying() const;

signals:
    void statusChanged(KOLivePlayerStatus status);
    // Playback ended in an error; domain names it.
    void stoppedWithError(const QString& domain);
    // A decoded video frame is about to be drawn.
    void videoFrameWillRender();
    // The first frame after an address was opened was drawn (video) or played (audio only).
    void firstFrameRendered(KOLivePlayerFrameKind kind);

protected:
    // Stores the status and emits statusChanged when it differs from the current one.
    void setStatus(KOLivePlayerStatus status);
    void setUrlValue(const QUrl& url) { m_url = url; }

private:
    KOLivePlayerKind m_kind;
    QUrl m_url;
    KOLiveStreamOptions m_options;
    bool m_autoReconnect;
    bool m_loop;
    bool m_background = false;
    KOLivePlayerStatus m_status = KOLivePlayerStatusUnknown;
};
