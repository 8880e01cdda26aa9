#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

class KTDisplayLink;

// A JSON vector animation drawn with rlottie. Plays on the app's frame clock (so tests advance
// the manual scheduler), once or in a loop, at a speed, over the whole animation or a progress
// range; the completion runs once when a single play ends or is stopped (finished = false then).
class KTLottieView : public QWidget {
    Q_OBJECT
public:
    explicit KTLottieView(QWidget* parent = nullptr);
    ~KTLottieView() override;

    // From the app's resources (":/animations/<name>", ".json" optional) or a file path.
    bool setAnimationNamed(const QString& name);
    bool setAnimationData(const QByteArray& json, const QString& cacheKey = QString());
    bool isLoaded() const;

    double duration() const; // seconds
    int totalFrames() const;
    double frameRate() const;

    bool loops() const { return m_loop; }
    void setLoops(bool loop) { m_loop = loop; }
    double speed() const { return m_speed; }
    void setSpeed(double speed) { m_speed = speed > 0 ? speed : 1.0; }

    void play(std::function<void(bool finished)> completion = {});
    // Plays from progress `from` to `to` (0..1; to < from plays backwards).
    void playFromProgress(double from, double to, std::function<void(bool finished)> completion = {});
    void pause();
    // Stops and shows the first frame of the range.
    void stop();
    bool isPlaying() const;

    double currentProgress() const { return m_progress; }
    void setCurrentProgress(double progress);
    // The frame at the current progress, at the widget's size.
    QImage currentFrameImage() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The animation's frame shown at progress (0 without an animation).
    size_t frameAt(double progress) const;
    void tick(qint64 sinceLastMs);
    void finish(bool finished);
    struct Private;
    std::unique_ptr<Private> d;
    KTDisplayLink* m_link = nullptr;
    // A looping play whose clock stopped while the view was out of sight.
    bool m_suspended = false;
    bool m_loop = false;
    double m_speed = 1.0;
    double m_progress = 0;
    double m_from = 0, m_to = 1;
    std::function<void(bool)> m_completion;
};
