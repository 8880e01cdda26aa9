/*
 * Chooses which player gets made and holds what the players have in common: default settings, the
 * current status, and the rules for which addresses may be opened and how they appear in the log.
 * A subclass does the playing and reports through setStatus. One process-wide factory, while set,
 * takes the place of KOMpvPlayer in create and keeps prepare from loading its library.
 */
#include "KOLiveStreamPlayer.h"

#include "media/KOMpvPlayer.h"

#include <QRegularExpression>
#include <QStringList>

const QString KOLiveStreamOptions::PreferredFormat = QStringLiteral("preferred-format");
const QString KOLiveStreamOptions::PacketTimeoutMs = QStringLiteral("packet-timeout-ms");
const QString KOLiveStreamOptions::MaxBufferMs = QStringLiteral("max-buffer-ms");
const QString KOLiveStreamOptions::MaxSecondBufferMs = QStringLiteral("max-second-buffer-ms");
const QString KOLiveStreamOptions::LogLevel = QStringLiteral("log-level");
const QString KOLiveStreamOptions::HardwareDecoding = QStringLiteral("hardware-decoding");

KOLiveStreamOptions KOLiveStreamOptions::defaultOptions() {
    KOLiveStreamOptions options;
    // KOMpvPlayer divides the times by 1000 for libmpv, so 30000 becomes a network timeout of 30
    // seconds; the empty format leaves its demuxer format unset, and the container is then found
    // by probing.
    options.setValue(PreferredFormat, QString());
    options.setValue(PacketTimeoutMs, 30000);
    options.setValue(MaxBufferMs, 5000);
    options.setValue(MaxSecondBufferMs, 2000);
    options.setValue(LogLevel, 2);
    options.setValue(HardwareDecoding, false);
    return options;
}

namespace {
KOLiveStreamPlayer::Factory& liveStreamPlayerFactory() {
    static KOLiveStreamPlayer::Factory factory;
    return factory;
}
} // namespace

KOLiveStreamPlayer* KOLiveStreamPlayer::create(KOLivePlayerKind kind, const QUrl& url,
                                               const KOLiveStreamOptions& options) {
    if (liveStreamPlayerFactory())
        return liveStreamPlayerFactory()(kind, url, options);
    return new KOMpvPlayer(kind, url, options);
}

void KOLiveStreamPlayer::prepare() {
    if (!liveStreamPlayerFactory())
        KOMpvPlayer::loadLibraryInBackground();
}

void KOLiveStreamPlayer::setFactory(Factory factory) {
    liveStreamPlayerFactory() = std::move(factory);
}

KOLiveStreamPlayer::KOLiveStreamPlayer(KOLivePlayerKind kind, const QUrl& url,
                                       const KOLiveStreamOptions& options, QObject* parent)
    : QObject(parent), m_kind(kind), m_url(url), m_options(options),
      m_autoReconnect(kind == KOLivePlayerKindLive), m_loop(kind == KOLivePlayerKindOnDemand) {}

KOLiveStreamPlayer::~KOLiveStreamPlayer() = default;

bool KOLiveStreamPlayer::isPlaying() const {
    switch (m_status) {
    case KOLivePlayerStatusPreparing:
    case KOLivePlayerStatusReady:
    case KOLivePlayerStatusBuffering:
    case KOLivePlayerStatusAutoReconnecting:
    case KOLivePlayerStatusPlaying:
        return true;
    // Paused also lands here, so KOMpvPlayer::resume has to rule it out separately before it
    // starts the stream over.
    default:
        return false;
    }
}

void KOLiveStreamPlayer::setStatus(KOLivePlayerStatus status) {
    if (status == m_status)
        return;
    // Stored before the signal goes out, so a slot that asks status() or isPlaying() gets the new
    // state.
    m_status = status;
    emit statusChanged(status);
}

bool KOLiveStreamPlayer::isStreamAddress(const QUrl& url) {
    static const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"),
                                        QStringLiteral("rtmp"), QStringLiteral("rtmps")};
    return url.isValid() && !url.host().isEmpty() && schemes.contains(url.scheme().toLower());
}

bool KOLiveStreamPlayer::isPlayableAddress(const QUrl& url) {
    return isStreamAddress(url) || (url.isLocalFile() && url.host().isEmpty() && !url.path().isEmpty());
}

QString KOLiveStreamPlayer::loggableUrl(const QUrl& url) {
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

QString KOLiveStreamPlayer::withoutUrlQueries(const QString& text) {
    // scheme://rest-of-address, cut at the first '?' or '#'; user information goes as well.
    static const QRegularExpression address(
        QStringLiteral(R"(([A-Za-z][A-Za-z0-9+.\-]*://)(?:[^\s/?#@'"]*@)?([^\s?#'"]*)[?#][^\s'"]*)"));
    static const QRegularExpression userInfo(QStringLiteral(R"(([A-Za-z][A-Za-z0-9+.\-]*://)[^\s/?#@'"]*@)"));
    QString out = text;
    out.replace(address, QStringLiteral("\\1\\2"));
    out.replace(userInfo, QStringLiteral("\\1"));
    return out;
}
