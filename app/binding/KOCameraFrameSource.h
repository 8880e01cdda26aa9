#pragma once

#include "binding/KOScanFrameSource.h"

#include <QPointer>

class QCamera;
class QMediaCaptureSession;
class QVideoSink;

// The rear (else the default) camera through Qt Multimedia: frames arrive on a video sink and
// are handed on as images.
class KOCameraFrameSource : public KOScanFrameSource {
    Q_OBJECT
public:
    explicit KOCameraFrameSource(QObject* parent = nullptr);
    ~KOCameraFrameSource() override;

    // Whether the machine has any camera at all.
    static bool hasCamera();

    bool isAvailable() const override;
    void start() override;
    void stop() override;
    bool isRunning() const override;
    bool hasTorch() const override;
    void setTorchOn(bool on) override;

private:
    void setUp();

    QCamera* m_camera = nullptr;
    QMediaCaptureSession* m_session = nullptr;
    QVideoSink* m_sink = nullptr;
};
