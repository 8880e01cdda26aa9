#pragma once

#include <KTScheduler.h>

#include <QImage>
#include <QWidget>
#include <memory>

namespace rlottie {
class Animation;
}

// The vector animation on one tab item: loaded from :/animations/<file>, played once from the
// start on each play(), resting on its last frame. Takes no touches.
class KOTabAnimationView : public QWidget {
    Q_OBJECT
public:
    explicit KOTabAnimationView(const QString& fileName, QWidget* parent = nullptr);
    ~KOTabAnimationView() override;

    QString fileName() const { return m_fileName; }
    bool isLoaded() const { return bool(m_animation); }
    void play();
    void stop();
    bool isAnimationPlaying() const { return m_tick.isActive(); }
    int playCount() const { return m_playCount; }
    int currentFrame() const { return m_frame; }
    int totalFrames() const;
    QImage currentImage() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void renderFrame(int frame);

    QString m_fileName;
    std::unique_ptr<rlottie::Animation> m_animation;
    KTTimerHandle m_tick;
    qint64 m_start = 0;
    int m_frame = -1;
    int m_playCount = 0;
    QImage m_image;
};
