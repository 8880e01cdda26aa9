#pragma once

#include "media/KOCameraFeed.h"

class QCamera;
class QImageCapture;
class QMediaCaptureSession;
class QVideoSink;

// A camera feed through Qt Multimedia: frames arrive on a video sink and are handed on as
// images; a portrait feed also takes still pictures.
class KOQtCameraFeed : public KOCameraFeed {
    Q_OBJECT
public:
    KOQtCameraFeed(QCamera* camera, Purpose purpose, QObject* parent);
    ~KOQtCameraFeed() override;

    // The camera that suits purpose, or nullptr when the machine has none.
    static KOQtCameraFeed* create(Purpose purpose, QObject* parent);
    // Why the camera with that device id gives no pictures.
    static Failure failureOf(const QByteArray& deviceId);

    void start() override;
    void stop() override;
    bool isActive() const override;
    bool hasTorch() const override;
    void setTorchOn(bool on) override;
    bool isReadyForCapture() const override;
    void capture() override;

private:
    QCamera* m_camera = nullptr;
    QMediaCaptureSession* m_session = nullptr;
    QImageCapture* m_capture = nullptr;
    QVideoSink* m_sink = nullptr;
};
