#pragma once

#include "binding/KOScanFrameSource.h"

class KOCameraFeed;

// The rear (else the default) camera: the scanning feed (the camera module's, or the stand-in
// file's), set up when the page first starts it.
class KOCameraFrameSource : public KOScanFrameSource {
    Q_OBJECT
public:
    explicit KOCameraFrameSource(QObject* parent = nullptr);
    ~KOCameraFrameSource() override;

    // Whether there is a camera to film with (KOCameraFeed::hasCamera()).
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
