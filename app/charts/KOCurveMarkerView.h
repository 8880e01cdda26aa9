#pragma once

#include <QImage>
#include <QWidget>
#include <memory>

class KTDisplayLink;

namespace rlottie {
class Animation;
}

// The pulsing marker at the end of a curve: a looping vector animation from the app's resources
// (":/animations/<name>.json"), stepped at its own frame rate on the display link's frames. Stopped, it shows
// its first frame.
class KOCurveMarkerView : public QWidget {
    Q_OBJECT
public:
    explicit KOCurveMarkerView(const QString& animationName, QWidget* parent = nullptr);
    ~KOCurveMarkerView() override;

    void play();
    void stop();
    bool isAnimationPlaying() const { return m_playing; }
    bool isLoaded() const { return m_animation != nullptr; }
    int currentFrame() const { return int(m_frame); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void tick(qint64 sinceLastMs);
    void renderFrame();

    std::unique_ptr<rlottie::Animation> m_animation;
    size_t m_frame = 0;
    size_t m_totalFrames = 1;
    double m_frameRate = 25;
    bool m_playing = false;
    bool m_suspended = false;
    QImage m_image;
    KTDisplayLink* m_link;
    qint64 m_sinceFrame = 0;
};
