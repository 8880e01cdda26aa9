#pragma once

#include <QWidget>
#include <functional>

#include "KTScheduler.h"
#include "WDExport.h"

// A horizontal scroll view of our own: a content offset over a content width with left and right
// insets, finger dragging, a fling that slows down, a rubber band past the ends and animated
// moves. Every step of time goes through KTScheduler, so tests drive flings with the manual clock.
// The ruler listens to the three delegate calls below.
class KTDisplayLink;

class KPDIVIDINGRULER_EXPORT WDScrollSurface : public QWidget {
    Q_OBJECT
public:
    explicit WDScrollSurface(QWidget* parent = nullptr);

    double contentOffset() const { return m_offset; }
    // Moves without animation (stopping any fling or animation) and reports the move.
    void setContentOffset(double x);
    // Moves with the standard 0.3 s scroll animation; each step reports a move.
    void setContentOffsetAnimated(double x);

    double contentWidth() const { return m_contentWidth; }
    void setContentWidth(double width) { m_contentWidth = width; }
    double insetLeft() const { return m_insetLeft; }
    double insetRight() const { return m_insetRight; }
    void setContentInset(double left, double right);

    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) { m_bounces = bounces; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }

    // The offsets a finger can rest at without the rubber band pulling back.
    double minimumOffset() const { return -m_insetLeft; }
    double maximumOffset() const;

    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }
    bool isAnimating() const { return m_animating; }

    // Touch handling, also used by hosts that forward touches from outside the surface. x is in
    // the surface's own coordinates.
    void beginDrag(double x);
    void moveDrag(double x);
    void endDrag();

    // Delegate calls (the ruler is the delegate of its scroll views).
    std::function<void(WDScrollSurface*)> didScroll;
    std::function<void(WDScrollSurface*, bool willDecelerate)> didEndDragging;
    std::function<void(WDScrollSurface*)> didEndDecelerating;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyOffset(double x);
    void stopMotion();
    void stopFrames();
    void decelerationStep();
    void startBounceBack(bool thenEndDecelerating);
    void animateTo(double x, qint64 durationMs, std::function<void()> done);
    double rubberBand(double x) const;

    double m_offset = 0;
    double m_contentWidth = 0;
    double m_insetLeft = 0;
    double m_insetRight = 0;
    bool m_bounces = true;
    bool m_scrollEnabled = true;

    bool m_dragging = false;
    bool m_decelerating = false;
    bool m_animating = false;
    double m_dragLastX = 0;
    double m_dragOffset = 0; // offset the finger would give without the rubber band
    // Recent finger samples for the release velocity: (time ms, x).
    struct Sample {
        qint64 t;
        double x;
    };
    std::vector<Sample> m_samples;
    double m_velocity = 0; // points per millisecond, in offset direction
    qint64 m_lastStep = 0;
    // The fling's frames; the moves to an offset run on KTAnimator.
    KTDisplayLink* m_decelerationLink;
};
