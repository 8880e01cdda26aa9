#pragma once

#include "binding/KOScanFrameSource.h"

#include <QImage>
#include <QString>

// A source that delivers what it is given, for tests and the gallery: the pages take it
// through their frame-source factory.
class TestFrameSource : public KOScanFrameSource {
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
