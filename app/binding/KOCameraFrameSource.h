#pragma once

#include "binding/KOScanFrameSource.h"

class KOCameraFeed;

// The rear (else the default) camera: the camera module's scanning feed, set up when the page
// first starts it.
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

    KOCameraFeed* m_feed = nullptr;
};
