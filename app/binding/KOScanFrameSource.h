#pragma once

#include <QImage>
#include <QObject>
#include <functional>

// Where the scan page's pictures come from: the phone's rear camera in the program (or a file
// standing in for it on a machine without one), a test's own images in tests. The page starts
// and stops it and draws every frame it delivers.
class KOScanFrameSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isAvailable() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    virtual bool hasTorch() const = 0;
    virtual void setTorchOn(bool on) = 0;

    // Makes the scan page's source; pages take one in their constructors (tests give their own).
    using Factory = std::function<KOScanFrameSource*()>;
    // The program's source: the camera (or the file standing in for it, KOCameraFeed).
    static KOScanFrameSource* create();
    // Whether create() has pictures to offer here: the app's one answer whether a camera can be
    // used (KOCameraFeed::hasCamera()).
    static bool hasSource();

signals:
    void frameAvailable(const QImage& frame);
    // The camera cannot deliver pictures (missing, busy, refused).
    void errorOccurred(const QString& text);
};
