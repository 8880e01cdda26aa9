#pragma once

#include "KTScheduler.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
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

    // Keeps the frames drawn at the view's size, up to `bytes`, so a loop renders each frame once.
    // When the whole animation does not fit, every n-th frame is kept and only those are shown:
    // the animation runs at a lower frame rate, at its own speed. 0 (the default) keeps only the
    // last frame drawn.
    void setFrameCacheLimit(qint64 bytes);
    qint64 frameCacheLimit() const { return m_frameCacheLimit; }
    // Holds the clock of a play while its page is away: no frame is drawn or counted until it is
    // released, and the play goes on from where it was.
    void setClockHeld(bool held);
    bool isClockHeld() const { return m_held; }
    // The plain colour the view stands on, for a view over one colour (a page's background):
    // each frame is composed over it once, as it is kept, and the view paints opaquely, so
    // showing a kept frame is a plain copy into the window instead of filling what lies beneath
    // and blending over it. Invalid (the default): frames are drawn over whatever is beneath.
    void setBackdropColor(const QColor& colour);
    QColor backdropColor() const { return m_backdrop; }

    double currentProgress() const { return m_progress; }
    void setCurrentProgress(double progress);
    // The frame at the current progress, at the widget's size (over the backdrop colour if set).
    QImage currentFrameImage() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The animation's frame shown at progress (0 without an animation).
    size_t frameAt(double progress) const;
    size_t frameAt(double progress, size_t step) const;
    // Every how many frames one is shown: 1 unless the frame cache cannot hold them all.
    size_t frameStep() const;
    QSize framePixels() const;
    QPixmap renderFrame(size_t frame, const QSize& pixels, qreal dpr) const;
    QPixmap currentFramePixmap() const;
    // The part of the view to repaint when the shown frame goes from one to the other: the
    // pixels that differ between two kept frames, the whole view otherwise.
    QRect changedArea(size_t from, size_t to) const;
    void resumeClock();
    void startClock();
    void stopClock();
    bool clockRunning() const;
    void tick(qint64 sinceLastMs);
    void finish(bool finished);
    struct Private;
    std::unique_ptr<Private> d;
    KTDisplayLink* m_link = nullptr;
    // The clock of an animation that keeps its frames (see startClock).
    KTScopedTimer m_frameTimer;
    qint64 m_frameTimerLast = 0;
    // A play whose clock stopped while the view was out of sight or held.
    bool m_suspended = false;
    bool m_held = false;
    qint64 m_frameCacheLimit = 0;
    QColor m_backdrop;
    bool m_loop = false;
    double m_speed = 1.0;
    double m_progress = 0;
    double m_from = 0, m_to = 1;
    std::function<void(bool)> m_completion;
};
