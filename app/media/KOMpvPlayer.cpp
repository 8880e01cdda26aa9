#include "KOMpvPlayer.h"

#include "media/KOLiveStreamView.h"
#include "media/KOPlayerTunnel.h"
#include "session/KOServerEnvironment.h"

#include <KTAppExit.h>
#include <KTAppLifecycle.h>
#include <KTFreedMemory.h>
#include <KTLog.h>
#include <KTServerTrust.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QMetaObject>
#include <QThreadPool>
#include <QWidget>

#include <mpv/client.h>
#include <mpv/render.h>

#include <atomic>
#include <clocale>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

std::atomic<int> s_mpvPlayerCores{0};

// Frames are drawn at the video's own size, but never wider than this: the software renderer
// scales on the CPU.
constexpr int kMpvPlayerMaxFrameWidth = 1280;

const char* const kMpvPlayerLogCategory = "player";

// How much of a live stream is read to learn its streams before playing: about a key frame of a
// camera's picture, or a tenth of a second of it, whichever comes first.
constexpr int kMpvPlayerLiveProbeBytes = 65536;
constexpr double kMpvPlayerLiveProbeSeconds = 0.1;

// How far short of its stated duration a stream may end and still have played whole: its last
// frame starts a frame before the end, and a playlist's durations are rounded.
constexpr double kMpvPlayerEndToleranceSeconds = 1.0;

enum KOMpvPlayerProperty : quint64 {
    KOMpvPlayerPropertyPause = 1,
    KOMpvPlayerPropertyPausedForCache = 2,
    KOMpvPlayerPropertyWidth = 3,
    KOMpvPlayerPropertyHeight = 4,
    KOMpvPlayerPropertyVideoTrack = 5,
    KOMpvPlayerPropertyEndReached = 6,
};

// The player's log level (0 none ... 5 verbose) as libmpv names it.
const char* mpvPlayerLogLevelName(int level) {
    switch (level) {
    case 0:
        return "no";
    case 1:
        return "fatal";
    case 2:
        return "error";
    case 3:
        return "warn";
    case 4:
        return "info";
    default:
        return "v";
    }
}

KTLog::Level mpvPlayerLogLevel(mpv_log_level level) {
    if (level <= MPV_LOG_LEVEL_ERROR)
        return KTLog::LevelError;
    if (level <= MPV_LOG_LEVEL_WARN)
        return KTLog::LevelWarning;
    if (level <= MPV_LOG_LEVEL_INFO)
        return KTLog::LevelInfo;
    return KTLog::LevelDebug;
}

// The hardware decoder to try, as libmpv names it. Only the copy-back decoders suit the software
// renderer, and only where the machine has a device for them: probing the drivers of a machine
// without one fills the console with their complaints (libvdpau even writes to stderr itself),
// though software decoding then plays the picture just as well.
QString mpvPlayerHardwareDecoder() {
#ifdef Q_OS_LINUX
    static const QString choice = [] {
        const QDir::Filters devices = QDir::System | QDir::Files;
        if (!QDir(QStringLiteral("/dev")).entryList({QStringLiteral("nvidia[0-9]*")}, devices).isEmpty())
            return QStringLiteral("nvdec-copy");
        if (!QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, devices).isEmpty())
            return QStringLiteral("vaapi-copy");
        return QStringLiteral("no");
    }();
    return choice;
#else
    return QStringLiteral("auto-copy-safe");
#endif
}

// What a hardware decoder says while it is being tried: when it cannot start, the player falls
// back to software decoding, which is no failure for the user (the debug log keeps it).
bool mpvPlayerIsHardwareProbe(const char* prefix, const char* text) {
    const QByteArray from(prefix);
    if (from == "vaapi" || from == "vdpau" || from == "cuda" || from == "nvdec" || from == "drm")
        return true;
    const QByteArray line(text);
    return from == "ffmpeg" && (line.startsWith("AVHWDeviceContext") || line.startsWith("AVHWFramesContext"));
}

// libmpv is loaded when the first player core is made, not when the app starts: it brings the
// whole media stack with it, and most runs never open the camera page.
struct KOMpvPlayerApi {
    decltype(&::mpv_command_async) command_async = nullptr;
    decltype(&::mpv_create) create = nullptr;
    decltype(&::mpv_error_string) error_string = nullptr;
    decltype(&::mpv_free) free = nullptr;
    decltype(&::mpv_get_property) get_property = nullptr;
    decltype(&::mpv_get_property_string) get_property_string = nullptr;
    decltype(&::mpv_initialize) initialize = nullptr;
    decltype(&::mpv_observe_property) observe_property = nullptr;
    decltype(&::mpv_render_context_create) render_context_create = nullptr;
    decltype(&::mpv_render_context_free) render_context_free = nullptr;
    decltype(&::mpv_render_context_render) render_context_render = nullptr;
    decltype(&::mpv_render_context_set_update_callback) render_context_set_update_callback = nullptr;
    decltype(&::mpv_render_context_update) render_context_update = nullptr;
    decltype(&::mpv_request_log_messages) request_log_messages = nullptr;
    decltype(&::mpv_set_option_string) set_option_string = nullptr;
    decltype(&::mpv_set_property) set_property = nullptr;
    decltype(&::mpv_set_property_string) set_property_string = nullptr;
    decltype(&::mpv_set_wakeup_callback) set_wakeup_callback = nullptr;
    decltype(&::mpv_terminate_destroy) terminate_destroy = nullptr;
    decltype(&::mpv_wait_event) wait_event = nullptr;
    bool loaded = false;
};

const KOMpvPlayerApi& mpvApi() {
    static const KOMpvPlayerApi api = [] {
        KOMpvPlayerApi api;
        QLibrary library(QStringLiteral("mpv"), 2);
        if (!library.load()) {
            KTLog::error(QString::fromLatin1(kMpvPlayerLogCategory),
                         QStringLiteral("libmpv not loaded: ") + library.errorString());
            return api;
        }
        bool all = true;
        auto resolve = [&library, &all](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(library.resolve(name));
            all = all && fn;
        };
        resolve(api.command_async, "mpv_command_async");
        resolve(api.create, "mpv_create");
        resolve(api.error_string, "mpv_error_string");
        resolve(api.free, "mpv_free");
        resolve(api.get_property, "mpv_get_property");
        resolve(api.get_property_string, "mpv_get_property_string");
        resolve(api.initialize, "mpv_initialize");
        resolve(api.observe_property, "mpv_observe_property");
        resolve(api.render_context_create, "mpv_render_context_create");
        resolve(api.render_context_free, "mpv_render_context_free");
        resolve(api.render_context_render, "mpv_render_context_render");
        resolve(api.render_context_set_update_callback, "mpv_render_context_set_update_callback");
        resolve(api.render_context_update, "mpv_render_context_update");
        resolve(api.request_log_messages, "mpv_request_log_messages");
        resolve(api.set_option_string, "mpv_set_option_string");
        resolve(api.set_property, "mpv_set_property");
        resolve(api.set_property_string, "mpv_set_property_string");
        resolve(api.set_wakeup_callback, "mpv_set_wakeup_callback");
        resolve(api.terminate_destroy, "mpv_terminate_destroy");
        resolve(api.wait_event, "mpv_wait_event");
        api.loaded = all;
        return api;
    }();
    return api;
}
} // namespace

// What lives only between play and stop. The render thread draws into images and hands them to
// the main thread through `latest`; it calls nothing of libmpv but the render functions, as the
// library asks of a render thread.
struct KOMpvPlayerCore {
    mpv_handle* mpv = nullptr;
    mpv_render_context* render = nullptr;
    std::thread thread;
    quint64 generation = 0;
    // Set before the core's threads start and alive until they are gone (destroyCore).
    KOMpvPlayer* owner = nullptr;
    // While the address is on the environment's server over TLS: the player's only way out, which
    // fetches over TLS on its behalf. Closed after libmpv, whose connections run through it.
    std::unique_ptr<KOPlayerTunnel> tunnel;
    // The trust's generation the tunnel was made under.
    quint64 tunnelTrust = 0;

    std::atomic<bool> wakeupQueued{false};

    std::mutex mutex; // guards everything below
    std::condition_variable wake;
    bool updatePending = false;
    bool forceRender = false;
    bool quit = false;
    QSize target;
    QImage latest;
    bool latestQueued = false;

    void renderLoop();
};

void KOMpvPlayerCore::renderLoop() {
    for (;;) {
        QSize size;
        bool force = false;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [this] { return updatePending || quit; });
            if (quit)
                return;
            updatePending = false;
            force = forceRender;
            forceRender = false;
            size = target;
        }
        const uint64_t flags = mpvApi().render_context_update(render);
        if (!(flags & MPV_RENDER_UPDATE_FRAME) && !force)
            continue;
        // Until the main thread has learnt the video's size there is nothing sensible to draw;
        // it asks for the current frame again once it knows.
        if (size.isEmpty())
            continue;
        QImage frame(size, QImage::Format_RGBX8888);
        int sizeParam[2] = {size.width(), size.height()};
        size_t stride = size_t(frame.bytesPerLine());
        char format[] = "rgb0";
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_SW_SIZE, sizeParam}, {MPV_RENDER_PARAM_SW_FORMAT, format},
            {MPV_RENDER_PARAM_SW_STRIDE, &stride}, {MPV_RENDER_PARAM_SW_POINTER, frame.bits()},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        if (mpvApi().render_context_render(render, params) < 0)
            continue;
        bool post = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            latest = frame;
            post = !latestQueued;
            latestQueued = true;
        }
        // One hand-over waits on the main thread at a time; a newer frame replaces the waiting one.
        if (post) {
            const quint64 gen = generation;
            KOMpvPlayer* target = owner;
            QMetaObject::invokeMethod(
                target, [target, gen] { target->frameReady(gen); }, Qt::QueuedConnection);
        }
    }
}

KOMpvPlayer::KOMpvPlayer(KOLivePlayerKind kind, const QUrl& url, const KOLiveStreamOptions& options,
                         QObject* parent)
    : KOLiveStreamPlayer(kind, url, options, parent) {
    connect(&KTAppLifecycle::shared(), &KTAppLifecycle::didEnterBackground, this,
            &KOMpvPlayer::enteredBackground);
    connect(&KTAppLifecycle::shared(), &KTAppLifecycle::willEnterForeground, this,
            &KOMpvPlayer::enteringForeground);
    // A picture still playing when the program quits: the render thread and the player's own
    // threads end with the program's other work, before the application object goes.
    KTAppExit::add(this, [this] { destroyCore(); });
}

KOMpvPlayer::~KOMpvPlayer() {
    destroyCore();
    delete m_view.data();
}

void KOMpvPlayer::loadLibraryInBackground() {
    static std::atomic<bool> started{false};
    if (started.exchange(true))
        return;
    // The library and the media stack it brings take half a second to load; the pool's threads
    // end before the application object goes.
    QThreadPool::globalInstance()->start([] { (void)mpvApi(); });
}

int KOMpvPlayer::liveCoreCount() {
    return s_mpvPlayerCores.load();
}

QWidget* KOMpvPlayer::view() {
    if (!m_view)
        m_view = new KOLiveStreamView;
    return m_view;
}

bool KOMpvPlayer::ensureCore() {
    if (m_core)
        return true;
    if (!mpvApi().loaded)
        return false;
    // libmpv reads numbers in the C locale.
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle* mpv = mpvApi().create();
    if (!mpv) {
        KTLog::error(QString::fromLatin1(kMpvPlayerLogCategory),
                     QStringLiteral("player core could not be created"));
        return false;
    }
    auto core = std::make_unique<KOMpvPlayerCore>();
    core->mpv = mpv;
    core->generation = ++m_generation;
    core->owner = this;
    m_core = std::move(core);
    applyOptions();
    if (mpvApi().initialize(mpv) < 0) {
        KTLog::error(QString::fromLatin1(kMpvPlayerLogCategory), QStringLiteral("player core did not start"));
        mpvApi().terminate_destroy(mpv);
        m_core.reset();
        return false;
    }
    const int level = options().value(KOLiveStreamOptions::LogLevel).toInt();
    mpvApi().request_log_messages(mpv, mpvPlayerLogLevelName(level));
    mpvApi().observe_property(mpv, KOMpvPlayerPropertyPause, "pause", MPV_FORMAT_FLAG);
    mpvApi().observe_property(mpv, KOMpvPlayerPropertyPausedForCache, "paused-for-cache", MPV_FORMAT_FLAG);
    mpvApi().observe_property(mpv, KOMpvPlayerPropertyWidth, "dwidth", MPV_FORMAT_INT64);
    mpvApi().observe_property(mpv, KOMpvPlayerPropertyHeight, "dheight", MPV_FORMAT_INT64);
    mpvApi().observe_property(mpv, KOMpvPlayerPropertyVideoTrack, "vid", MPV_FORMAT_STRING);
    mpvApi().observe_property(mpv, KOMpvPlayerPropertyEndReached, "eof-reached", MPV_FORMAT_FLAG);

    char apiType[] = MPV_RENDER_API_TYPE_SW;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, apiType}, {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (mpvApi().render_context_create(&m_core->render, mpv, params) < 0) {
        KTLog::error(QString::fromLatin1(kMpvPlayerLogCategory),
                     QStringLiteral("player renderer did not start"));
        mpvApi().terminate_destroy(mpv);
        m_core.reset();
        return false;
    }
    KOMpvPlayerCore* c = m_core.get();
    mpvApi().render_context_set_update_callback(
        c->render,
        [](void* data) {
            auto* core = static_cast<KOMpvPlayerCore*>(data);
            std::lock_guard<std::mutex> lock(core->mutex);
            core->updatePending = true;
            core->wake.notify_one();
        },
        c);
    mpvApi().set_wakeup_callback(
        mpv,
        [](void* data) {
            auto* core = static_cast<KOMpvPlayerCore*>(data);
            if (core->wakeupQueued.exchange(true))
                return;
            KOMpvPlayer* target = core->owner;
            const quint64 gen = core->generation;
            QMetaObject::invokeMethod(
                target, [target, gen] { target->drainEvents(gen); }, Qt::QueuedConnection);
        },
        c);
    c->thread = std::thread([c] { c->renderLoop(); });
    ++s_mpvPlayerCores;
    return true;
}

void KOMpvPlayer::applyOptions() {
    mpv_handle* mpv = m_core->mpv;
    auto set = [mpv](const char* name, const QString& value) {
        mpvApi().set_option_string(mpv, name, value.toUtf8().constData());
    };
    // Frames come through the render API; nothing of the player's own user interface, scripts,
    // configuration files or terminal.
    set("vo", QStringLiteral("libmpv"));
    set("config", QStringLiteral("no"));
    set("terminal", QStringLiteral("no"));
    set("input-default-bindings", QStringLiteral("no"));
    set("load-scripts", QStringLiteral("no"));
    set("ytdl", QStringLiteral("no"));
    set("osd-level", QStringLiteral("0"));
    set("audio-display", QStringLiteral("no"));
    set("idle", QStringLiteral("yes"));
    // The one file asked for is all the player opens by itself: none of its own playlist, EDL,
    // cue or archive readers, which would open every address a file names, over any scheme the
    // library knows (some with no certificate check at all). What a stream names inside itself
    // (a playlist's segments) is opened by the library under the protocols each address allows.
    set("demuxer", QStringLiteral("lavf"));
    // At its end a file stays open where it stopped, so that how far it played can be read: a
    // stream that ends short of its length has failed (segments it could not fetch are skipped
    // silently), and is neither a normal end nor looped. Looping is the player's own for that.
    set("keep-open", QStringLiteral("yes"));
    set("keep-open-pause", QStringLiteral("no"));
    set("loop-file", QStringLiteral("no"));

    const KOLiveStreamOptions& o = options();
    set("network-timeout",
        QString::number(o.value(KOLiveStreamOptions::PacketTimeoutMs).toDouble() / 1000.0));
    const QString readAhead = QString::number(o.value(KOLiveStreamOptions::MaxBufferMs).toDouble() / 1000.0);
    set("demuxer-readahead-secs", readAhead);
    set("cache-secs", readAhead);
    set("cache-pause-wait",
        QString::number(o.value(KOLiveStreamOptions::MaxSecondBufferMs).toDouble() / 1000.0));
    set("hwdec", o.value(KOLiveStreamOptions::HardwareDecoding).toBool() ? mpvPlayerHardwareDecoder()
                                                                         : QStringLiteral("no"));
    // The container is named up front so the stream opens without probing, except where the wire
    // format differs from the file's: RTMP always carries FLV, whatever file it plays.
    const QString format = o.value(KOLiveStreamOptions::PreferredFormat).toString();
    const bool rtmp = url().scheme().startsWith(QLatin1String("rtmp"), Qt::CaseInsensitive);
    if (!format.isEmpty() && (!rtmp || format == QLatin1String("flv")))
        set("demuxer-lavf-format", format);
    if (kind() == KOLivePlayerKindLive) {
        // A live stream comes at its own pace, so every second of probing is a second of waiting
        // for the first picture (the library's default reads five). A camera's stream starts at a
        // key frame whose parameter sets tell the decoder all it needs: a few frames are enough,
        // and the first decoded frame is shown without waiting for the one after it. The frames
        // read while probing are kept for the decoder (the demuxer's "nobuffer" would drop them,
        // and with them the key frame the stream opened at: the picture would then wait for the
        // next one). One decoding thread: with several, the decoder holds a frame back for each
        // before the first comes out (half a second at a camera's rate), and a camera's picture
        // decodes well within its rate on one.
        set("demuxer-lavf-probesize", QString::number(kMpvPlayerLiveProbeBytes));
        set("demuxer-lavf-analyzeduration", QString::number(kMpvPlayerLiveProbeSeconds));
        set("video-latency-hacks", QStringLiteral("yes"));
        set("vd-lavc-threads", QStringLiteral("1"));
        // Played at its live edge, the stream has nothing buffered between two frames: pausing to
        // buffer whenever the next one is not there yet would stop the picture right after its
        // first frame. A live picture shows each frame as it comes.
        set("cache-pause", QStringLiteral("no"));
    }
}

void KOMpvPlayer::destroyCore() {
    if (!m_core)
        return;
    m_reconnectTimer.cancel();
    KOMpvPlayerCore* c = m_core.get();
    mpvApi().set_wakeup_callback(c->mpv, nullptr, nullptr);
    {
        std::lock_guard<std::mutex> lock(c->mutex);
        c->quit = true;
        c->wake.notify_one();
    }
    if (c->thread.joinable())
        c->thread.join();
    // Only one render call at a time: the update callback is taken away once the render thread
    // is gone. From here on libmpv runs none of our callbacks.
    mpvApi().render_context_set_update_callback(c->render, nullptr, nullptr);
    mpvApi().render_context_free(c->render);
    mpvApi().terminate_destroy(c->mpv);
    m_core.reset();
    // The decoders' frames and buffers came from the malloc arenas of libmpv's own threads, which
    // have ended: with no player left, the pages they freed go back to the system instead of
    // staying with the process for the rest of its run (some twenty megabytes after a video).
    if (--s_mpvPlayerCores == 0)
        KTFreedMemory::giveBack();
    m_fileLoaded = false;
    m_paused = false;
    m_pausedForCache = false;
    m_restarted = false;
    m_videoWidth = 0;
    m_videoHeight = 0;
}

void KOMpvPlayer::loadCurrentUrl() {
    if (!m_core || url().isEmpty())
        return;
    m_fileLoaded = false;
    m_restarted = false;
    m_firstFrame = false;
    // libmpv takes any TLS peer unless told to verify. The environment's certificate is trusted
    // for an address over TLS on the environment's own server; anything else is verified against
    // the system's authorities alone (a plain address has no trust of its own to pass on to what
    // it names). Set for every address, as an address may be replaced by one on another host.
    const QString scheme = url().scheme().toLower();
    const QString host = url().host();
    const bool http = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    const bool secure = scheme == QLatin1String("https") || scheme == QLatin1String("rtmps");
    const bool serverTrust = secure && KTServerTrust::isServerHost(host);
    mpvApi().set_property_string(m_core->mpv, "tls-verify", "yes");
    const QByteArray authorities =
        KTServerTrust::certificateAuthorityFileFor(serverTrust ? host : QString()).toUtf8();
    mpvApi().set_property_string(m_core->mpv, "tls-ca-file", authorities.constData());

    // That trust holds for the address's own host and scheme only, but libmpv opens more than the
    // address: its HTTP client follows a redirect by itself, and an HLS playlist names the
    // playlists, segments and keys it is made of, on any host and over any scheme, all opened
    // under the same authorities. (The RTMP client opens nothing but its address.) So:
    // - an address on the environment's server, or over TLS, is played where it is or not at all;
    // - under an https address nothing is opened over a plain scheme, and under none a local file
    //   or another protocol;
    // - under the environment's certificate the player opens no connection of its own but to the
    //   tunnel: it asks the tunnel in plain HTTP (or plays plain RTMP through it), and the tunnel
    //   fetches over TLS from the environment's host and ports alone. Its own TLS and its proxy
    //   protocol stay off, as a playlist could name them with any host in them.
    std::vector<std::pair<QByteArray, QByteArray>> lavf;
    QByteArray address = url().toString(QUrl::FullyEncoded).toUtf8();
    if (!serverTrust) {
        m_core->tunnel.reset();
    } else {
        // Under the environment's certificate the player's own TLS takes any certificate of its
        // authority for the host, for any use: every scheme goes through the tunnel, which takes
        // a server's alone. RTMP cannot ask a proxy, so its connection is piped whole.
        const KOPlayerTunnel::Kind kind = http ? KOPlayerTunnel::WebProxy : KOPlayerTunnel::StreamPipe;
        // The stream's own port and, for the web, the environment server's.
        QList<int> ports{url().port(443)};
        const QUrl server(KOServerEnvironment::currentServer());
        if (http && server.host().compare(host, Qt::CaseInsensitive) == 0 &&
            server.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
            !ports.contains(server.port(443)))
            ports.append(server.port(443));
        const QString trusted = KTServerTrust::certificateAuthorityFileFor(host);
        if (!m_core->tunnel || m_core->tunnel->kind() != kind || m_core->tunnel->host() != host ||
            m_core->tunnel->ports() != ports || m_core->tunnel->authorities() != trusted ||
            m_core->tunnelTrust != KTServerTrust::generation()) {
            m_core->tunnel.reset();
            m_core->tunnel = std::make_unique<KOPlayerTunnel>(host, ports, trusted, kind);
            m_core->tunnelTrust = KTServerTrust::generation();
        }
        // The HTTP client goes straight to a host the environment's no_proxy names: no host may be
        // left to it then.
        const bool bypassed = http && !qEnvironmentVariableIsEmpty("no_proxy");
        if (m_core->tunnel->localPort() == 0 || bypassed) {
            KTLog::error(QString::fromLatin1(kMpvPlayerLogCategory),
                         bypassed ? QStringLiteral("player tunnel bypassed by no_proxy")
                                  : QStringLiteral("player tunnel did not start"));
            m_core->tunnel.reset();
            setStatus(KOLivePlayerStatusError);
            emit stoppedWithError(QStringLiteral("player tunnel unavailable"));
            return;
        }
    }
    if (url().isLocalFile()) {
        // A file: nothing it names is opened but other files.
        lavf.emplace_back("protocol_whitelist", "file");
    } else if (http) {
        if (scheme == QLatin1String("https") || KTServerTrust::isServerHost(host))
            lavf.emplace_back("max_redirects", "0");
        QByteArray protocols =
            scheme == QLatin1String("https") ? "https,tls,tcp,crypto" : "http,https,tls,tcp,crypto";
        if (serverTrust) {
            protocols = "http,tcp,crypto";
            lavf.emplace_back("http_proxy", m_core->tunnel->proxyUrl().toUtf8());
            lavf.emplace_back("headers", m_core->tunnel->keyHeader() + "\r\n");
            // The address as the tunnel is asked for it: plain, with its port written out.
            QUrl plain = url();
            plain.setScheme(QStringLiteral("http"));
            plain.setPort(url().port(443));
            address = plain.toString(QUrl::FullyEncoded).toUtf8();
        }
        lavf.emplace_back("protocol_whitelist", protocols);
    } else if (serverTrust) {
        // Plain RTMP to the tunnel's pipe, which carries it over TLS to the stream's port.
        lavf.emplace_back("protocol_whitelist", "rtmp,tcp");
        QUrl plain = url();
        plain.setScheme(QStringLiteral("rtmp"));
        plain.setHost(QStringLiteral("127.0.0.1"));
        plain.setPort(m_core->tunnel->localPort());
        address = plain.toString(QUrl::FullyEncoded).toUtf8();
    } else {
        // RTMP names nothing further, but the list holds whatever a later address would try.
        lavf.emplace_back("protocol_whitelist",
                          scheme == QLatin1String("rtmps") ? "rtmps,tls,tcp" : "rtmp,tcp");
    }
    if (!url().isLocalFile()) {
        // The same checks for what a format reading the player's own stream opens itself.
        lavf.emplace_back("tls_verify", "1");
        lavf.emplace_back("ca_file", authorities);
    }
    // A map, not the option's text form: the protocol list holds commas.
    std::vector<mpv_node> values(lavf.size());
    std::vector<char*> keys(lavf.size());
    for (size_t i = 0; i < lavf.size(); ++i) {
        keys[i] = lavf[i].first.data();
        values[i].format = MPV_FORMAT_STRING;
        values[i].u.string = lavf[i].second.data();
    }
    mpv_node_list list{int(lavf.size()), values.data(), keys.data()};
    mpv_node map;
    map.format = MPV_FORMAT_NODE_MAP;
    map.u.list = &list;
    // The protocols and checks hold for what the stream opens and for what the format reading it
    // opens: a playlist's segments and keys, or a manifest's parts.
    mpvApi().set_property(m_core->mpv, "stream-lavf-o", MPV_FORMAT_NODE, &map);
    mpvApi().set_property(m_core->mpv, "demuxer-lavf-o", MPV_FORMAT_NODE, &map);
    const char* command[] = {"loadfile", address.constData(), "replace", nullptr};
    mpvApi().command_async(m_core->mpv, 0, command);
    setStatus(KOLivePlayerStatusPreparing);
}

bool KOMpvPlayer::fileHasPicture(const QString& path, int timeoutMs) {
    if (!mpvApi().loaded || path.isEmpty())
        return false;
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle* mpv = mpvApi().create();
    if (!mpv)
        return false;
    auto set = [mpv](const char* name, const char* value) { mpvApi().set_option_string(mpv, name, value); };
    set("vo", "null");
    set("ao", "null");
    set("aid", "no");
    set("sid", "no");
    set("hwdec", "no");
    set("config", "no");
    set("terminal", "no");
    set("input-default-bindings", "no");
    set("load-scripts", "no");
    set("ytdl", "no");
    set("idle", "yes");
    // Paused: the first frame is decoded all the same, and nothing more is.
    set("pause", "yes");
    // Only the file itself: no references it makes to other files or addresses.
    set("access-references", "no");
    set("load-unsafe-playlists", "no");
    set("demuxer-lavf-o", "protocol_whitelist=file");
    if (mpvApi().initialize(mpv) < 0) {
        mpvApi().terminate_destroy(mpv);
        return false;
    }
    // Absolute: a path from the root is never read as an address or an option.
    const QByteArray file = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    const char* command[] = {"loadfile", file.constData(), "replace", nullptr};
    bool picture = false;
    if (mpvApi().command_async(mpv, 0, command) >= 0) {
        QElapsedTimer elapsed;
        elapsed.start();
        for (;;) {
            const qint64 left = timeoutMs - elapsed.elapsed();
            if (left <= 0)
                break;
            mpv_event* event = mpvApi().wait_event(mpv, double(left) / 1000.0);
            if (event->event_id == MPV_EVENT_PLAYBACK_RESTART) {
                // Playback starts once a frame is ready; only a decoded frame of a video has a size.
                char* width = mpvApi().get_property_string(mpv, "video-dec-params/w");
                picture = width && QByteArray(width).toInt() > 0;
                if (width)
                    mpvApi().free(width);
                break;
            }
            if (event->event_id == MPV_EVENT_END_FILE || event->event_id == MPV_EVENT_SHUTDOWN)
                break;
        }
    }
    mpvApi().terminate_destroy(mpv);
    return picture;
}

QString KOMpvPlayer::propertyValue(const char* name) const {
    if (!m_core)
        return QString();
    char* value = mpvApi().get_property_string(m_core->mpv, name);
    if (!value)
        return QString();
    const QString text = QString::fromUtf8(value);
    mpvApi().free(value);
    return text;
}

void KOMpvPlayer::playUrl(const QUrl& address, bool /*sameSource: libmpv has no such hint*/) {
    setUrlValue(address);
    play();
}

void KOMpvPlayer::play() {
    m_reconnectTimer.cancel();
    m_stoppedForBackground = false;
    if (url().isEmpty())
        return;
    if (!isPlayableAddress(url())) {
        // Nothing is loaded or opened for it; what played before stops.
        KTLog::error(QString::fromLatin1(kMpvPlayerLogCategory),
                     QStringLiteral("address not played: ") + loggableUrl(url()));
        m_reconnects = 0;
        destroyCore();
        setStatus(KOLivePlayerStatusError);
        emit stoppedWithError(QStringLiteral("address not played"));
        return;
    }
    if (!ensureCore()) {
        // Without libmpv (or a core) nothing can play: say so like any other failure.
        setStatus(KOLivePlayerStatusError);
        emit stoppedWithError(QStringLiteral("player unavailable"));
        return;
    }
    if (m_paused) {
        const char* command[] = {"set", "pause", "no", nullptr};
        mpvApi().command_async(m_core->mpv, 0, command);
    }
    loadCurrentUrl();
}

void KOMpvPlayer::stop() {
    m_reconnectTimer.cancel();
    m_reconnects = 0;
    destroyCore();
    if (status() != KOLivePlayerStatusUnknown)
        setStatus(KOLivePlayerStatusStopped);
}

void KOMpvPlayer::pause() {
    if (!m_core || !m_fileLoaded)
        return;
    const char* command[] = {"set", "pause", "yes", nullptr};
    mpvApi().command_async(m_core->mpv, 0, command);
}

void KOMpvPlayer::resume() {
    if (m_core && m_fileLoaded && m_paused) {
        const char* command[] = {"set", "pause", "no", nullptr};
        mpvApi().command_async(m_core->mpv, 0, command);
        return;
    }
    // Stopped, finished or failed: start again.
    if (!isPlaying() && status() != KOLivePlayerStatusPaused)
        play();
}

void KOMpvPlayer::enteredBackground() {
    if (backgroundPlayback() || !isPlaying())
        return;
    // A live picture paused in the background would be stale when it comes back: drop the
    // connection and open it afresh on return. A file just pauses.
    if (kind() == KOLivePlayerKindLive) {
        stop();
        m_stoppedForBackground = true;
    } else {
        pause();
    }
}

void KOMpvPlayer::enteringForeground() {
    if (m_stoppedForBackground) {
        m_stoppedForBackground = false;
        play();
    }
}

void KOMpvPlayer::drainEvents(quint64 generation) {
    if (!m_core || m_core->generation != generation)
        return;
    m_core->wakeupQueued.store(false);
    while (m_core && m_core->generation == generation) {
        mpv_event* event = mpvApi().wait_event(m_core->mpv, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        switch (event->event_id) {
        case MPV_EVENT_LOG_MESSAGE: {
            auto* msg = static_cast<mpv_event_log_message*>(event->data);
            const QString text = QString::fromUtf8(msg->prefix) + QStringLiteral(": ") +
                                 QString::fromUtf8(msg->text).trimmed();
            const KTLog::Level level = mpvPlayerIsHardwareProbe(msg->prefix, msg->text)
                                           ? KTLog::LevelDebug
                                           : mpvPlayerLogLevel(msg->log_level);
            KTLog::log(level, QString::fromLatin1(kMpvPlayerLogCategory), withoutUrlQueries(text));
            break;
        }
        case MPV_EVENT_START_FILE:
            setStatus(KOLivePlayerStatusPreparing);
            break;
        case MPV_EVENT_FILE_LOADED:
            m_fileLoaded = true;
            setStatus(KOLivePlayerStatusReady);
            break;
        case MPV_EVENT_PLAYBACK_RESTART:
            m_restarted = true;
            if (!m_hasVideo && !m_firstFrame) {
                m_firstFrame = true;
                emit firstFrameRendered(KOLivePlayerFrameAudio);
                if (!m_core || m_core->generation != generation)
                    return;
            }
            if (!m_paused && !m_pausedForCache) {
                m_reconnects = 0;
                setStatus(KOLivePlayerStatusPlaying);
            }
            break;
        case MPV_EVENT_END_FILE: {
            auto* end = static_cast<mpv_event_end_file*>(event->data);
            if (end->reason == MPV_END_FILE_REASON_ERROR)
                streamEnded(QString::fromUtf8(mpvApi().error_string(end->error)));
            else if (end->reason == MPV_END_FILE_REASON_EOF)
                streamEnded(QString());
            // Stops and replacements are ours: the status is set where they are asked for.
            break;
        }
        case MPV_EVENT_PROPERTY_CHANGE: {
            auto* prop = static_cast<mpv_event_property*>(event->data);
            switch (event->reply_userdata) {
            case KOMpvPlayerPropertyPause:
            case KOMpvPlayerPropertyPausedForCache: {
                if (prop->format != MPV_FORMAT_FLAG)
                    break;
                const bool on = *static_cast<int*>(prop->data) != 0;
                (event->reply_userdata == KOMpvPlayerPropertyPause ? m_paused : m_pausedForCache) = on;
                if (!m_fileLoaded)
                    break;
                if (m_paused)
                    setStatus(KOLivePlayerStatusPaused);
                else if (m_pausedForCache)
                    setStatus(KOLivePlayerStatusBuffering);
                else if (m_restarted)
                    setStatus(KOLivePlayerStatusPlaying);
                break;
            }
            case KOMpvPlayerPropertyWidth:
            case KOMpvPlayerPropertyHeight: {
                const qint64 value =
                    prop->format == MPV_FORMAT_INT64 ? *static_cast<int64_t*>(prop->data) : 0;
                (event->reply_userdata == KOMpvPlayerPropertyWidth ? m_videoWidth : m_videoHeight) = value;
                QSize size;
                if (m_videoWidth > 0 && m_videoHeight > 0) {
                    size = QSize(int(m_videoWidth), int(m_videoHeight));
                    if (size.width() > kMpvPlayerMaxFrameWidth)
                        size = size.scaled(kMpvPlayerMaxFrameWidth, kMpvPlayerMaxFrameWidth,
                                           Qt::KeepAspectRatio);
                }
                std::lock_guard<std::mutex> lock(m_core->mutex);
                if (size != m_core->target) {
                    m_core->target = size;
                    m_core->forceRender = true;
                    m_core->updatePending = true;
                    m_core->wake.notify_one();
                }
                break;
            }
            case KOMpvPlayerPropertyEndReached:
                if (prop->format == MPV_FORMAT_FLAG && *static_cast<int*>(prop->data) != 0 && m_fileLoaded)
                    reachedEnd();
                break;
            case KOMpvPlayerPropertyVideoTrack: {
                const char* value =
                    prop->format == MPV_FORMAT_STRING ? *static_cast<char**>(prop->data) : nullptr;
                m_hasVideo = value && std::strcmp(value, "no") != 0 && std::strcmp(value, "false") != 0;
                break;
            }
            default:
                break;
            }
            break;
        }
        default:
            break;
        }
    }
}

void KOMpvPlayer::frameReady(quint64 generation) {
    if (!m_core || m_core->generation != generation)
        return;
    QImage frame;
    {
        std::lock_guard<std::mutex> lock(m_core->mutex);
        frame = m_core->latest;
        m_core->latest = QImage();
        m_core->latestQueued = false;
    }
    if (frame.isNull())
        return;
    emit videoFrameWillRender();
    static_cast<KOLiveStreamView*>(view())->setFrame(frame);
    if (!m_firstFrame) {
        m_firstFrame = true;
        emit firstFrameRendered(KOLivePlayerFrameVideo);
    }
}

void KOMpvPlayer::reachedEnd() {
    // The file is still open where it stopped: how far it played, against how long it says it is.
    double position = -1;
    double duration = -1;
    mpvApi().get_property(m_core->mpv, "time-pos", MPV_FORMAT_DOUBLE, &position);
    mpvApi().get_property(m_core->mpv, "duration", MPV_FORMAT_DOUBLE, &duration);
    const bool early = duration > 0 && position < duration - kMpvPlayerEndToleranceSeconds;
    if (!early && kind() == KOLivePlayerKindOnDemand && loopPlayback()) {
        const char* command[] = {"seek", "0", "absolute", nullptr};
        mpvApi().command_async(m_core->mpv, 0, command);
        return;
    }
    if (early)
        KTLog::warning(
            QString::fromLatin1(kMpvPlayerLogCategory),
            QStringLiteral("stream ended at %1 s of %2 s").arg(position, 0, 'f', 1).arg(duration, 0, 'f', 1));
    // Closed as at any other end: its connection and decoder go.
    const char* command[] = {"stop", nullptr};
    mpvApi().command_async(m_core->mpv, 0, command);
    streamEnded(early ? QStringLiteral("stream ended early") : QString());
}

void KOMpvPlayer::streamEnded(const QString& errorDomain) {
    m_fileLoaded = false;
    m_restarted = false;
    if (kind() == KOLivePlayerKindLive && autoReconnect() && m_reconnects < ReconnectAttempts) {
        ++m_reconnects;
        setStatus(KOLivePlayerStatusAutoReconnecting);
        m_reconnectTimer = KTScheduler::shared().after(
            ReconnectDelayMs, [this] { loadCurrentUrl(); }, this);
        return;
    }
    m_reconnects = 0;
    if (errorDomain.isEmpty() && kind() == KOLivePlayerKindOnDemand) {
        setStatus(KOLivePlayerStatusCompleted);
        return;
    }
    // A live stream that ends and cannot be reopened has failed.
    const QString domain = errorDomain.isEmpty() ? QStringLiteral("end of stream") : errorDomain;
    setStatus(KOLivePlayerStatusError);
    emit stoppedWithError(domain);
}
