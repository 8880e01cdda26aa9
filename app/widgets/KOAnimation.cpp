/*
 * Runs timed animations on the shared scheduler and computes their easing and spring curves. Both
 * public entry points wrap a curve in a function and hand it to run(), which sets up a repeating
 * frame timer and a single end timer, after an optional delay. These timers and the handle given
 * to the caller share one state, whose finished flag stops late callbacks. Dropping the handle
 * does not stop an animation; only cancel() does.
 */
#include "widgets/KOAnimation.h"

#include <QPointer>
#include <cmath>

// Shared by the handle's copies and the timer callbacks; finished is set by both cancellation and
// normal completion.
struct KOAnimationHandle::State {
    KTTimerHandle delay;
    KTTimerHandle frames;
    KTTimerHandle end;
    bool finished = false;
};

void KOAnimationHandle::cancel() {
    if (!m_state)
        return;
    m_state->delay.cancel();
    m_state->frames.cancel();
    m_state->end.cancel();
    m_state->finished = true;
}

bool KOAnimationHandle::isActive() const {
    return m_state && !m_state->finished;
}

double KOAnimation::ease(Curve curve, double t) {
    t = qBound(0.0, t, 1.0);
    switch (curve) {
    case CurveLinear:
        return t;
    case CurveEaseIn:
        return t * t;
    case CurveEaseOut:
        return 1 - (1 - t) * (1 - t);
    case CurveEaseInOut:
        break;
    }
    // Two parabolas that meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
    return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
}

double KOAnimation::springValue(double t, double durationSeconds, double damping, double initialVelocity) {
    if (t >= 1)
        return 1;
    if (t <= 0)
        return 0;
    damping = qBound(0.05, damping, 1.0);
    // The natural frequency is chosen so that the motion has died down (to 0.1 %) by the end of
    // the duration, the way a timed spring animation is specified.
    const double seconds = t * durationSeconds;
    // With 0.5 s and damping 0.5 this is 6.908 / 0.25, about 27.6 rad/s; the envelope's rate is
    // half that, so after 0.5 s it is exp(-6.908) = 0.001. The lower bound on the duration avoids
    // dividing by zero.
    const double omega = std::log(1000.0) / (damping * std::max(durationSeconds, 0.001));
    // The displacement starts at -1; a positive velocity moves it towards its rest at 0.
    const double v0 = initialVelocity;
    // Near critical damping wd below approaches zero and b would divide by it, so the closed form
    // without oscillation is used.
    if (damping >= 0.999) {
        const double x = (-1 + (v0 - omega) * seconds) * std::exp(-omega * seconds);
        return 1 + x;
    }
    const double wd = omega * std::sqrt(1 - damping * damping);
    const double a = -1.0;
    // Chosen so that the slope at time zero equals v0.
    const double b = (v0 + damping * omega * a) / wd;
    const double x =
        std::exp(-damping * omega * seconds) * (a * std::cos(wd * seconds) + b * std::sin(wd * seconds));
    return 1 + x;
}

namespace {

KOAnimationHandle run(const QObject* context, qint64 durationMs, qint64 delayMs,
                      std::function<double(double)> curve, std::function<void(double)> step,
                      std::function<void()> done) {
    auto state = std::make_shared<KOAnimationHandle::State>();
    const bool hasContext = context != nullptr;
    QPointer<const QObject> guard(context);
    // No context at all means the animation is not tied to any object; a context that was given
    // and has since been destroyed ends it.
    auto alive = [hasContext, guard] { return !hasContext || !guard.isNull(); };

    // The timers run without a context and check it themselves, so that they always fire and
    // release what they hold; the end timer keeps the animation alive until it is over.
    auto start = [state, durationMs, curve, step, done, alive]() {
        KTScheduler& s = KTScheduler::shared();
        // Taken when the delay is over, so progress starts from 0 then.
        const qint64 t0 = s.now();
        // The frame callback is stored through the state itself, so it refers back weakly rather
        // than owning it.
        std::weak_ptr<KOAnimationHandle::State> weak = state;
        if (durationMs > 0 && step) {
            state->frames = s.every(KOAnimation::kFrameMs, [weak, t0, durationMs, curve, step, alive] {
                auto st = weak.lock();
                if (!st || st->finished || !alive())
                    return;
                const double t = double(KTScheduler::shared().now() - t0) / double(durationMs);
                // A tick at or past the end is left to the end timer, which delivers the final 1.0
                // once.
                if (t < 1)
                    step(curve(t));
            });
        }
        // A zero or negative duration has no frames but still gets its last step and completion
        // through this timer.
        state->end = s.after(std::max<qint64>(durationMs, 0), [state, step, done, alive] {
            KOAnimationHandle::State* st = state.get();
            if (st->finished)
                return;
            st->frames.cancel();
            // Set before the callbacks, so isActive() is already false inside them.
            st->finished = true;
            if (!alive())
                return;
            if (step)
                step(1.0);
            if (done)
                done();
        });
    };
    if (delayMs > 0)
        state->delay = KTScheduler::shared().after(delayMs, start);
    else
        start();
    return KOAnimationHandle(state);
}

} // namespace

KOAnimationHandle KOAnimation::animate(const QObject* context, qint64 durationMs,
                                       std::function<void(double)> step, std::function<void()> done,
                                       Curve curve, qint64 delayMs) {
    return run(
        context, durationMs, delayMs, [curve](double t) { return KOAnimation::ease(curve, t); },
        std::move(step), std::move(done));
}

KOAnimationHandle KOAnimation::spring(const QObject* context, qint64 durationMs, double damping,
                                      double initialVelocity, std::function<void(double)> step,
                                      std::function<void()> done) {
    const double seconds = durationMs / 1000.0;
    return run(
        context, durationMs, 0,
        [seconds, damping, initialVelocity](double t) {
            return KOAnimation::springValue(t, seconds, damping, initialVelocity);
        },
        std::move(step), std::move(done));
}
