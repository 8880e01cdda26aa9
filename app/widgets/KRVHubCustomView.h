#pragma once

#include <QImage>
#include <QWidget>
#include <memory>

#include "KTScheduler.h"

namespace rlottie {
class Animation;
}

// The custom view of the device link's reconnect HUD: 78 × 78 points whatever it shows. It can
// play a looping vector animation from the app's animations ("iot_load").
class KRVHubCustomView : public QWidget {
    Q_OBJECT
public:
    explicit KRVHubCustomView(QWidget* parent = nullptr);
    ~KRVHubCustomView() override;

    QSize sizeHint() const override { return {78, 78}; }
    QSize minimumSizeHint() const override { return {78, 78}; }

    // Loads :/animations/<name>.json and plays it in a loop; false when it cannot be read.
    bool playLoopingAnimation(const QString& name);
    void stopAnimation();
    bool isAnimating() const { return m_tick.isActive(); }
    int currentFrame() const { return m_frame; }
    QImage currentImage() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void renderFrame(size_t frame);

    std::unique_ptr<rlottie::Animation> m_animation;
    KTTimerHandle m_tick;
    qint64 m_start = 0;
    int m_frame = -1;
    QImage m_image;
};
