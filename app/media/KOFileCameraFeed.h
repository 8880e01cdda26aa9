#pragma once

#include "media/KOCameraFeed.h"

#include <KTScheduler.h>

#include <QPointer>

class KOLiveStreamPlayer;

// A picture or a video file filmed as if it were the camera, for machines without one: a still
// is delivered as a steady picture a few times a second (so the scan line and the decoder run as
// they do with a camera), a video loops. The file is read afresh on every start, so a file
// replaced between two uses is seen by the next one. A still taken is the frame shown last.
class KOFileCameraFeed : public KOCameraFeed {
    Q_OBJECT
public:
    explicit KOFileCameraFeed(const QString& path, QObject* parent = nullptr);
    ~KOFileCameraFeed() override;

    // Whether path names a file this feed can film: a picture the app reads, or a video a
    // picture comes out of (its first frame decodes).
    static bool canFilm(const QString& path);

    // How often a still picture is delivered.
    static constexpr qint64 StillFrameIntervalMs = 200;

    QString path() const { return m_path; }
    void start() override;
    void stop() override;
    bool isActive() const override { return m_running; }
    bool hasTorch() const override { return false; }
    void setTorchOn(bool) override {}
    bool isReadyForCapture() const override { return m_running && !m_lastFrame.isNull(); }
    void capture() override;

private:
    void deliver(const QImage& frame);
    void fail(const QString& text);

    QString m_path;
    bool m_running = false;
    QImage m_still;
    QImage m_lastFrame;
    KTScopedTimer m_stillTimer;
    QPointer<KOLiveStreamPlayer> m_player;
};
