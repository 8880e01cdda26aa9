#pragma once

#include "cooking/KOProgressConfig.h"

#include "KTAnimator.h"

#include <QPointF>
#include <QRegion>
#include <QWidget>

class QPainter;
#include <limits>

#include "KTScheduler.h"

#include <functional>

// A layer of a ring that its owner may spin for good (the keep-warm sweep): one turn every
// duration, clockwise, under the key "rotation". The spin can be frozen and resumed where it
// stood, so the app going inactive does not leave it turning unseen. While it turns it asks its
// ring for a frame every frame interval of the ring, no more often.
class KOSpinLayer : public QObject {
    Q_OBJECT
public:
    KOSpinLayer(QWidget* host, std::function<qint64()> frameInterval, std::function<void()> frame);

    // Starts the spin unless one runs already.
    void addRotation(qint64 periodMs = 8000);
    void removeRotation();
    bool hasRotation() const { return m_spinning; }
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    // The current turn in degrees, 0 to 360.
    double angle() const;

private:
    void startFrames();

    QWidget* m_host;
    std::function<qint64()> m_frameInterval;
    std::function<void()> m_frame;
    KTScopedTimer m_frames;
    bool m_spinning = false;
    bool m_paused = false;
    qint64 m_period = 8000;
    qint64 m_start = 0;
    qint64 m_pausedAt = 0;
};

// What the card's large rings and the ball's small rings share: the shown progress and how it
// moves to a new value. A plain ring animates its band over the given duration; a colour
// ring moves frame by frame over one second and blends its colours along the stops; a rotating
// ring stays full.
class KOProgressRing : public QWidget {
    Q_OBJECT
public:
    KOProgressRing(const QRectF& frame, const KOProgressConfig& config, QWidget* parent = nullptr);

    const KOProgressConfig& config() const { return m_config; }
    void setProgress(double progress, bool animated, double duration);
    // The value the ring moves to (or shows).
    double progress() const { return m_progress; }
    // The value on screen at this moment.
    double shownProgress() const { return m_shown; }
    bool isColorAnimating() const { return m_colorLink->isRunning(); }

    // The colours in use (the first entries until colour following changes them).
    QColor innerColor() const { return m_inner; }
    QColor emitterColor() const { return m_emitter; }
    QColor outerColor() const { return m_outer; }
    QColor bandColor() const { return m_band; }
    QColor needleColor() const { return m_needle; }
    QColor trackColor() const;

    // The gradient layer the owner spins (rings without a needle).
    KOSpinLayer* rotateLayer() const { return m_spin; }
    KOSpinLayer* lineLayer() const { return m_spin; }

protected:
    // True for rings that never move their band (full from the start).
    virtual bool isAlwaysFull() const = 0;
    double frameWidth() const { return m_frameWidth; }
    // The shortest time between two frames of this ring. What moves on a ring is slow (a band
    // growing a few pixels a second, small fading particles, a soft sweep), so fewer frames than the
    // display's look the same and cost a fraction.
    virtual qint64 frameIntervalMs() const { return 33; }
    // Asks for a repaint of area (all of the ring when empty) no sooner than one frame interval
    // after the last frame; requests in between share the one frame.
    void requestFrame(const QRegion& area = QRegion());
    // What a turn of the spin repaints (all of the ring when empty).
    virtual QRegion spinArea() const { return QRegion(); }
    // A tick of the spin's clock: repaints spinArea().
    virtual void spinFrame();
    // Called by paintEvent: a frame was painted now.
    void frameDone();
    // Whether a clock of the ring's own ticks every frame interval (a spin, flying particles):
    // then every frame is painted on its tick, with what was asked since the last one.
    virtual bool hasFrameClock() const;
    // A tick of that clock: paints what was asked, and moving (when not empty) as well.
    void clockFrame(const QRegion& moving);
    // The glow inside the band: the inner colour at alpha on the rim, fading to nothing at
    // clearUntil (a fraction of radius) and clear inside it.
    void paintInnerGlow(QPainter& p, const QPointF& centre, double radius, double clearUntil,
                        double alpha) const;

private:
    void colorFrame(qint64 now);
    void flushFrame();

    KOProgressConfig m_config;
    double m_frameWidth = 0;
    double m_progress = 0;
    double m_shown = 0;
    double m_from = 0;
    double m_to = 0;
    qint64 m_start = 0;
    qint64 m_durationMs = 1000;
    KTDisplayLink* m_colorLink;
    KOSpinLayer* m_spin;
    KTScopedTimer m_pendingFrame;
    QRegion m_pendingArea;
    bool m_pendingAll = false;
    qint64 m_lastFrame = std::numeric_limits<qint64>::min() / 2;
    QColor m_inner, m_emitter, m_outer, m_band, m_needle;

protected:
    void initialiseFull();
    // The small rings jump when not animated and otherwise always take one second.
    bool m_smallRingTiming = false;
};
