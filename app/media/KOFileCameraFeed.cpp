#include "media/KOFileCameraFeed.h"

#include "media/KOLiveStreamPlayer.h"
#include "media/KOLiveStreamView.h"
#include "media/KOMpvPlayer.h"

#include <KTLog.h>

#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QUrl>

KOFileCameraFeed::KOFileCameraFeed(const QString& path, QObject* parent)
    : KOCameraFeed(parent), m_path(path) {}

KOFileCameraFeed::~KOFileCameraFeed() {
    delete m_player.data();
}

bool KOFileCameraFeed::canFilm(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || !info.isReadable())
        return false;
    // A picture counts only when it reads: a file merely named like one would film nothing.
    QImageReader reader(path);
    if (reader.canRead())
        return !reader.read().isNull();
    // Anything else is played, which only a video is worth; its name is no proof, and neither
    // are its first bytes: a file that starts like a video may hold no frame that decodes, and
    // filming it would show a black page. It counts when a picture comes out of it.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchContent);
    if (!type.name().startsWith(QLatin1String("video/")))
        return false;
    // Every page asks before it opens a camera, some more than once: the answer for the file as
    // it is now is kept until it changes.
    struct Answer {
        QString path;
        qint64 size = -1;
        QDateTime modified;
        bool films = false;
    };
    static Answer last;
    const QString absolute = info.absoluteFilePath();
    if (last.path != absolute || last.size != info.size() || last.modified != info.lastModified())
        last = {absolute, info.size(), info.lastModified(), KOMpvPlayer::fileHasPicture(absolute)};
    return last.films;
}

void KOFileCameraFeed::start() {
    if (m_running)
        return;
    const QFileInfo info(m_path);
    if (!info.isFile() || !info.isReadable()) {
        fail(QStringLiteral("cannot read ") + m_path);
        return;
    }
    m_running = true;
    QImageReader reader(m_path);
    if (reader.canRead()) {
        // Read on every start: the picture may have been replaced since the last use.
        reader.setAutoTransform(true);
        m_still = reader.read();
        if (m_still.isNull()) {
            fail(QStringLiteral("cannot read ") + m_path + QStringLiteral(": ") + reader.errorString());
            return;
        }
        deliver(m_still);
        m_stillTimer = KTScheduler::shared().every(
            StillFrameIntervalMs,
            [this] {
                if (m_running)
                    deliver(m_still);
            },
            this);
        return;
    }
    // Not a picture: played as a video, looping, through the app's own player.
    m_player =
        KOLiveStreamPlayer::create(KOLivePlayerKindOnDemand, QUrl::fromLocalFile(info.absoluteFilePath()),
                                   KOLiveStreamOptions::defaultOptions());
    m_player->setLoopPlayback(true);
    m_player->setBackgroundPlayback(true);
    if (auto* view = qobject_cast<KOLiveStreamView*>(m_player->view())) {
        connect(view, &KOLiveStreamView::frameShown, this, [this](const QImage& frame) {
            if (m_running)
                deliver(frame);
        });
    }
    connect(m_player, &KOLiveStreamPlayer::stoppedWithError, this, [this](const QString& domain) {
        fail(QStringLiteral("cannot play ") + m_path + QStringLiteral(": ") + domain);
    });
    m_player->play();
}

void KOFileCameraFeed::stop() {
    m_running = false;
    m_stillTimer.cancel();
    m_still = QImage();
    m_lastFrame = QImage();
    if (m_player) {
        // A fresh player on the next start: the file may have changed meanwhile.
        m_player->stop();
        m_player->deleteLater();
        m_player = nullptr;
    }
}

void KOFileCameraFeed::capture() {
    if (!isReadyForCapture())
        return;
    // A copy: a receiver that stops the feed clears the frame it was handed by reference.
    const QImage taken = m_lastFrame;
    emit imageCaptured(taken);
}

void KOFileCameraFeed::deliver(const QImage& frame) {
    m_lastFrame = frame;
    emit frameAvailable(frame);
}

void KOFileCameraFeed::fail(const QString& text) {
    KTLog::warning(QStringLiteral("camera"), QStringLiteral("stand-in camera: ") + text);
    stop();
    emit errorOccurred(text);
}
