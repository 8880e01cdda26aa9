/*
 * Feeds the scan page from a file in place of a camera. A start first tries the file as a picture,
 * which a repeating timer then delivers, and otherwise hands it to the live stream player and
 * passes on the frames its view shows. Both ways end in the same frame signal, guarded by one
 * running flag, and failures go through one function that stops the source before it reports.
 */
#include "binding/KOFileFrameSource.h"

#include "widgets/KOLiveStreamPlayer.h"
#include "widgets/KOLiveStreamView.h"

#include <KTLog.h>

#include <QFileInfo>
#include <QImageReader>
#include <QUrl>

KOFileFrameSource::KOFileFrameSource(const QString& path, QObject* parent)
    : KOScanFrameSource(parent), m_path(path) {}

KOFileFrameSource::~KOFileFrameSource() {
    // Deleted at once rather than later; the guarded pointer is null when the player is already
    // gone, and deleting null does nothing.
    delete m_player.data();
}

QString KOFileFrameSource::configuredPath() {
    return qEnvironmentVariable("KORVEL_CAMERA");
}

bool KOFileFrameSource::isReadableFile(const QString& path) {
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.isReadable();
}

void KOFileFrameSource::start() {
    if (m_running)
        return;
    const QFileInfo info(m_path);
    if (!isReadableFile(m_path)) {
        fail(QStringLiteral("cannot read ") + m_path);
        return;
    }
    // Set before the file is read, so a failure below has to go through fail(), whose stop()
    // clears it; otherwise the next start() would return early.
    m_running = true;
    QImageReader reader(m_path);
    if (reader.canRead()) {
        // Read on every start: the picture may have been replaced since the last scan.
        reader.setAutoTransform(true);
        m_still = reader.read();
        if (m_still.isNull()) {
            fail(QStringLiteral("cannot read ") + m_path + QStringLiteral(": ") + reader.errorString());
            return;
        }
        emit frameAvailable(m_still);
        m_stillTimer = KTScheduler::shared().every(
            StillFrameIntervalMs,
            [this] {
                if (m_running)
                    emit frameAvailable(m_still);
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
                emit frameAvailable(frame);
        });
    }
    connect(m_player, &KOLiveStreamPlayer::stoppedWithError, this, [this](const QString& domain) {
        fail(QStringLiteral("cannot play ") + m_path + QStringLiteral(": ") + domain);
    });
    m_player->play();
}

void KOFileFrameSource::stop() {
    m_running = false;
    m_stillTimer.cancel();
    m_still = QImage();
    if (m_player) {
        // A fresh player on the next start: the file may have changed meanwhile.
        m_player->stop();
        // fail() can run inside the player's own stoppedWithError signal, so the player must
        // outlive this call and is deleted from the event loop.
        m_player->deleteLater();
        m_player = nullptr;
    }
}

void KOFileFrameSource::fail(const QString& text) {
    KTLog::warning(QStringLiteral("binding"), QStringLiteral("stand-in camera: ") + text);
    // Stopped before the signal, so a listener finds isRunning() false and can call start() again.
    stop();
    emit errorOccurred(text);
}
