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
    // The program's source: the file named by KORVEL_CAMERA when it is set, else the camera.
    static KOScanFrameSource* create();
    // Whether create() has pictures to offer here: a stand-in file is named or a camera exists.
    static bool hasSource();

signals:
    void frameAvailable(const QImage& frame);
    // The camera cannot deliver pictures (missing, busy, refused).
    void errorOccurred(const QString& text);
};

// A source that delivers what it is given, for tests and the gallery.
class KOImageFrameSource : public KOScanFrameSource {
    Q_OBJECT
public:
    using KOScanFrameSource::KOScanFrameSource;

    bool isAvailable() const override { return true; }
    void start() override {
        m_running = true;
        ++startCount;
    }
    void stop() override { m_running = false; }
    bool isRunning() const override { return m_running; }
    bool hasTorch() const override { return m_hasTorch; }
    void setTorchOn(bool on) override { torchOn = on; }
    void setHasTorch(bool has) { m_hasTorch = has; }
    // Fails as a camera that cannot start.
    void fail(const QString& text) {
        m_running = false;
        emit errorOccurred(text);
    }

    // Delivers a frame, as a running camera would (a stopped source delivers nothing).
    void feed(const QImage& frame) {
        if (m_running)
            emit frameAvailable(frame);
    }

    int startCount = 0;
    bool torchOn = false;

private:
    bool m_running = false;
    bool m_hasTorch = false;
};
