/*
 * Turns finger moves into a horizontal content offset, with flings, a half-speed pull past the
 * ends and timed moves to an offset. A drag runs from beginDrag through moveDrag to endDrag, which
 * stops there, starts decelerationStep frames or hands over to startBounceBack. Each offset change
 * goes through applyOffset, so the repaint and didScroll stay together. The frame link and the
 * KTAnimator moves both end in that call, and animateTo therefore stops both before it starts a
 * new move.
 */
#include "WDScrollSurface.h"

#include <QMouseEvent>
#include <cmath>

#include "KTAnimator.h"

namespace {
constexpr qint64 kAnimationMs = 300;
constexpr qint64 kVelocityWindowMs = 100;
// Release speeds below this (points per ms) end the drag without a fling.
constexpr double kFlingThreshold = 0.1;
// The platform's normal deceleration: speed keeps 0.998 of itself per millisecond.
constexpr double kDecelerationRate = 0.998;
constexpr double kStopSpeed = 0.02;
} // namespace

WDScrollSurface::WDScrollSurface(QWidget* parent)
    : QWidget(parent),
      m_decelerationLink(new KTDisplayLink([this](qint64, qint64) { decelerationStep(); }, this)) {}

void WDScrollSurface::setContentInset(double left, double right) {
    m_insetLeft = left;
    m_insetRight = right;
}

// Content 1000 wide with a right inset of 50 in a 300-wide view gives 750. Content that fits in
// the view gives the minimum instead, so the range never turns inside out for the qBound calls.
double WDScrollSurface::maximumOffset() const {
    return qMax(minimumOffset(), m_contentWidth + m_insetRight - width());
}

void WDScrollSurface::setContentOffset(double x) {
    stopMotion();
    applyOffset(x);
}

void WDScrollSurface::setContentOffsetAnimated(double x) {
    stopMotion();
    animateTo(x, kAnimationMs, nullptr);
}

void WDScrollSurface::applyOffset(double x) {
    m_offset = x;
    update();
    if (didScroll)
        didScroll(this);
}

// Leaves the state flags alone, so animateTo can replace a fling by a bounce while m_decelerating
// stays true; stopMotion clears the flags as well.
void WDScrollSurface::stopFrames() {
    m_decelerationLink->stop();
    KTAnimator::stopAll(this, "contentOffset");
}

void WDScrollSurface::stopMotion() {
    stopFrames();
    m_decelerating = false;
    m_animating = false;
}

double WDScrollSurface::rubberBand(double x) const {
    const double lo = minimumOffset();
    const double hi = maximumOffset();
    if (!m_bounces)
        return qBound(lo, x, hi);
    // Past an end the content follows the finger at half speed.
    if (x < lo)
        return lo - (lo - x) * 0.5;
    if (x > hi)
        return hi + (x - hi) * 0.5;
    return x;
}

void WDScrollSurface::beginDrag(double x) {
    if (!m_scrollEnabled)
        return;
    stopMotion();
    m_dragging = true;
    m_dragLastX = x;
    m_dragOffset = m_offset;
    m_samples.clear();
    m_samples.push_back({KTScheduler::shared().now(), x});
}

// m_dragOffset follows the finger unbent, and rubberBand is applied to it afresh on each move;
// feeding the bent offset back in would halve the pull again and again.
void WDScrollSurface::moveDrag(double x) {
    if (!m_dragging)
        return;
    m_dragOffset -= x - m_dragLastX;
    m_dragLastX = x;
    const qint64 now = KTScheduler::shared().now();
    m_samples.push_back({now, x});
    // Two samples are kept however old they are, because endDrag needs a pair to work out a speed.
    while (m_samples.size() > 2 && now - m_samples.front().t > kVelocityWindowMs)
        m_samples.erase(m_samples.begin());
    const double next = rubberBand(m_dragOffset);
    if (next != m_offset)
        applyOffset(next);
}

void WDScrollSurface::endDrag() {
    if (!m_dragging)
        return;
    m_dragging = false;
    const qint64 now = KTScheduler::shared().now();
    m_velocity = 0;
    // A finger going from 200 to 140 in 60 ms gives +1 point per ms: the sign is turned because
    // the offset grows as the finger moves left.
    if (m_samples.size() >= 2) {
        const Sample& first = m_samples.front();
        const Sample& last = m_samples.back();
        // A finger that rested before lifting gives no fling.
        if (last.t > first.t && now - last.t < kVelocityWindowMs)
            m_velocity = -(last.x - first.x) / double(last.t - first.t);
    }
    // An offset beyond an end must go back even when the finger was still, so it counts as
    // decelerating whatever the speed.
    const bool outside = m_offset < minimumOffset() || m_offset > maximumOffset();
    const bool fling = std::abs(m_velocity) >= kFlingThreshold;
    const bool willDecelerate = outside || fling;
    if (didEndDragging)
        didEndDragging(this, willDecelerate);
    if (!willDecelerate)
        return;
    m_decelerating = true;
    if (outside) {
        startBounceBack(true);
        return;
    }
    m_lastStep = now;
    m_decelerationLink->start();
}

void WDScrollSurface::decelerationStep() {
    const qint64 now = KTScheduler::shared().now();
    const double dt = double(now - m_lastStep);
    m_lastStep = now;
    // The real time between frames is used, so a late frame covers more ground: at 1 point per ms,
    // 16 ms move 16 points and leave a speed of about 0.968.
    double next = m_offset + m_velocity * dt;
    m_velocity *= std::pow(kDecelerationRate, dt);
    const double lo = minimumOffset();
    const double hi = maximumOffset();
    if (next < lo || next > hi) {
        if (!m_bounces) {
            m_decelerationLink->stop();
            applyOffset(qBound(lo, next, hi));
            m_decelerating = false;
            if (didEndDecelerating)
                didEndDecelerating(this);
            return;
        }
        // Overshoot a little, then the rubber band brings it back.
        next = next < lo ? lo - qMin(30.0, lo - next) : hi + qMin(30.0, next - hi);
        m_decelerationLink->stop();
        applyOffset(next);
        startBounceBack(true);
        return;
    }
    applyOffset(next);
    if (std::abs(m_velocity) < kStopSpeed) {
        m_decelerationLink->stop();
        m_decelerating = false;
        if (didEndDecelerating)
            didEndDecelerating(this);
    }
}

void WDScrollSurface::startBounceBack(bool thenEndDecelerating) {
    const double target = qBound(minimumOffset(), m_offset, maximumOffset());
    animateTo(target, kAnimationMs, [this, thenEndDecelerating] {
        m_decelerating = false;
        if (thenEndDecelerating && didEndDecelerating)
            didEndDecelerating(this);
    });
    m_decelerating = thenEndDecelerating;
}

void WDScrollSurface::animateTo(double x, qint64 durationMs, std::function<void()> done) {
    stopFrames();
    const double from = m_offset;
    m_animating = true;
    if (from == x) {
        m_animating = false;
        applyOffset(x);
        if (done)
            done();
        return;
    }
    KTAnimator::animate(
        this, "contentOffset", durationMs, KTTiming::linear(),
        [this, from, x](double t) {
            const double eased = 1.0 - (1.0 - t) * (1.0 - t) * (1.0 - t); // ease out
            // Cleared before the last applyOffset, so didScroll sees the move as over at its final
            // position.
            if (t >= 1.0)
                m_animating = false;
            applyOffset(from + (x - from) * eased);
        },
        [done](bool finished) {
            // A move that was cut short does not run done, so a bounce caught by a finger reports
            // no end of decelerating.
            if (finished && done)
                done();
        });
}

void WDScrollSurface::mousePressEvent(QMouseEvent* event) {
    beginDrag(event->position().x());
    event->accept();
}

void WDScrollSurface::mouseMoveEvent(QMouseEvent* event) {
    moveDrag(event->position().x());
    event->accept();
}

void WDScrollSurface::mouseReleaseEvent(QMouseEvent* event) {
    moveDrag(event->position().x());
    endDrag();
    event->accept();
}
