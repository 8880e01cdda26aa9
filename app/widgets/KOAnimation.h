#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "KTScheduler.h"

// Timed animations of the shared widgets, driven by the app's scheduler so that fades, timed
// hides and rolls run on the manual clock in tests. Frames tick every 16 ms; the last frame
// (progress 1) and the completion run exactly at the end of the duration.
class KOAnimationHandle {
public:
    KOAnimationHandle() = default;
    // Stops the animation where it is; its completion does not run.
    void cancel();
    bool isActive() const;

    struct State;
    explicit KOAnimationHandle(std::shared_ptr<State> s) : m_state(std::move(s)) {}

private:
    std::shared_ptr<State> m_state;
};

class KOAnimation {
public:
    enum Curve : int { CurveEaseInOut = 0, CurveEaseIn, CurveEaseOut, CurveLinear };

    // Calls step with the eased progress (0 ... 1) on every frame, with 1 at the end, then done.
    // Nothing runs once context is destroyed.
    static KOAnimationHandle animate(const QObject* context, qint64 durationMs,
                                     std::function<void(double)> step, std::function<void()> done = {},
                                     Curve curve = CurveEaseInOut, qint64 delayMs = 0);

    // The same with a damped spring as the curve (damping ratio below 1 overshoots); the
    // progress may pass 1 on the way and settles on 1 at the end.
    static KOAnimationHandle spring(const QObject* context, qint64 durationMs, double damping,
                                    double initialVelocity, std::function<void(double)> step,
                                    std::function<void()> done = {});

    static double ease(Curve curve, double t);
    // Position of a unit spring at fraction t of its duration.
    static double springValue(double t, double durationSeconds, double damping, double initialVelocity);

    static constexpr qint64 kFrameMs = 16;
};
