#pragma once

#include "binding/KOScanFrameSource.h"

#include <KTScheduler.h>

#include <QPointer>

class KOLiveStreamPlayer;

// A picture or a video file played as if it were the camera, for machines without one: a still
// is delivered as a steady picture a few times a second (so the scan line and the decoder run as
// they do with a camera), a video loops. The file is read afresh on every start, so a file
// replaced between two scans is seen by the next one.
class KOFileFrameSource : public KOScanFrameSource {
    Q_OBJECT
public:
    explicit KOFileFrameSource(const QString& path, QObject* parent = nullptr);
    ~KOFileFrameSource() override;

    // The file named by KORVEL_CAMERA, read now; empty when it is not set.
    static QString configuredPath();
    // Whether path names a file this app may read (what start() needs before it tries).
    static bool isReadableFile(const QString& path);

    // How often a still picture is delivered.
    static constexpr qint64 StillFrameIntervalMs = 200;

    QString path() const { return m_path; }
    bool isAvailable() const override { return !m_path.isEmpty(); }
    void start() override;
    void stop() override;
    bool isRunning() const override { return m_running; }
    bool hasTorch() const override { return false; }
    void setTorchOn(bool) override {}

private:
    void fail(const QString& text);

    QString m_path;
    bool m_running = false;
    QImage m_still;
    KTScopedTimer m_stillTimer;
    QPointer<KOLiveStreamPlayer> m_player;
};
