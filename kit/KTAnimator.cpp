/*
 * Runs timed animations: each is a shared state with an optional owner, a key, a curve and two
 * callbacks, kept in one process-wide Driver list and advanced by one frame timer. They start in
 * animate(); the helpers for widget properties wrap a step that blends from the value found at its
 * first call to the target, and KTDisplayLink is an endless animation on the same timer. Whether
 * time, a handle, a newer animation under the same key or the owner's deletion ends one, it goes
 * through Driver::complete(), which calls the completion once. Nothing here is locked, so the
 * calls belong on one thread.
 */
#include "KTAnimator.h"

#include "KTScheduler.h"
#include "KTView.h"

#include <QWidget>
#include <cmath>
#include <limits>
#include <vector>

// Maps the elapsed share of the duration to progress, 0 at the start and 1 at the end. Only the
// spring uses the duration itself, and it can run past 1 on its way, so a step has to cope with
// values above 1.
double KTTiming::value(double t, qint64 durationMs) const {
    t = std::clamp(t, 0.0, 1.0);
    switch (curve) {
    case CurveLinear:
        return t;
    case CurveEaseIn:
        return t * t * t;
    case CurveEaseOut: {
        const double u = 1.0 - t;
        return 1.0 - u * u * u;
    }
    case CurveEaseInOut:
        // Two cubic halves that meet at 0.5: t = 0.25 gives 4 * 0.015625 = 0.0625, and t = 0.75
        // gives 1 - 0.125 / 2 = 0.9375.
        return t < 0.5 ? 4.0 * t * t * t : 1.0 - std::pow(-2.0 * t + 2.0, 3) / 2.0;
    case CurveSpring: {
        // The formulas below only come near 1 by the end; this makes the last value exact.
        if (t >= 1.0)
            return 1.0;
        // Work in seconds so the initial velocity keeps its meaning; the oscillator is tuned so
        // its envelope has decayed to a thousandth by the end of the duration.
        const double seconds = std::max<qint64>(durationMs, 1) / 1000.0;
        const double x = t * seconds;
        const double v0 = initialVelocity;
        // Keeps the divisor of omega above zero.
        const double zeta = std::max(damping, 0.01);
        if (zeta < 1.0) {
            // The damping cancels out of the envelope: at x = seconds it is exp(-ln 1000) = 0.001
            // whatever zeta is. The factor of the sine makes the slope at 0 equal to v0, in whole
            // distances per second.
            const double omega = std::log(1000.0) / (zeta * seconds);
            const double omegaD = omega * std::sqrt(1.0 - zeta * zeta);
            const double decay = std::exp(-zeta * omega * x);
            return 1.0 -
                   decay * (std::cos(omegaD * x) + ((zeta * omega - v0) / omegaD) * std::sin(omegaD * x));
        }
        // A damping of 1 or more runs as critical damping, so higher values look alike. The 1.5
        // makes up for the growing factor 1 + omega * x: without an initial velocity about 0.0004
        // is left at the end.
        const double omega = std::log(1000.0) / seconds * 1.5;
        return 1.0 - std::exp(-omega * x) * (1.0 + (omega - v0) * x);
    }
    }
    return t;
}

namespace {

// Every running animation, ticked by one shared frame timer.
struct Driver {
    // Ended animations can stay in the list, marked done, until tick() or stopMatching() sweeps
    // them, so whoever reads it must test done.
    std::vector<std::shared_ptr<KTAnimationState>> running;
    KTTimerHandle timer;
    // Which install the frame timer runs on; an address would match a new scheduler made where
    // a destroyed one lived, whose timer then looks active but never fires.
    quint64 timerGeneration = 0;
    qint64 lastTick = 0;

    static Driver& shared() {
        static Driver d;
        return d;
    }

    void ensureTimer() {
        // A test may install a new scheduler between tests: the timer is made anew whenever it
        // was idle, the scheduler changed or its clock went backwards. The generation is read
        // first, so an install in between costs a new timer at worst, never a missed one.
        const quint64 generation = KTScheduler::generation();
        KTScheduler& current = KTScheduler::shared();
        const qint64 now = current.now();
        // add() has pushed already, so a size of 1 means the list was empty before and the first
        // frame should come a full interval from now.
        if (timer.isActive() && timerGeneration == generation && now >= lastTick && running.size() > 1)
            return;
        timer.cancel();
        timerGeneration = generation;
        lastTick = now;
        timer = current.every(KTAnimator::FrameInterval, [this] { tick(); });
    }

    void add(const std::shared_ptr<KTAnimationState>& s) {
        running.push_back(s);
        ensureTimer();
    }

    static void complete(const std::shared_ptr<KTAnimationState>& s, bool finished) {
        if (s->done)
            return;
        // Set before the completion runs, so a completion that stops or finishes this same
        // animation does not cause a second call. Dropping both functions also frees what they
        // captured, even while a handle still holds the state.
        s->done = true;
        s->end.cancel();
        s->step = nullptr;
        auto completion = std::move(s->completion);
        s->completion = nullptr;
        if (completion)
            completion(finished);
    }

    void tick() {
        const qint64 now = KTScheduler::shared().now();
        lastTick = now;
        // Steps and completions may start or stop animations: walk a copy.
        const auto snapshot = running;
        for (const auto& s : snapshot) {
            if (s->done)
                continue;
            // A deleted owner ends the animation with false and without another step. The flag is
            // needed because the pointer is null as well for an animation that never had an owner.
            if (s->hasOwner && s->owner.isNull()) {
                complete(s, false);
                continue;
            }
            // Started at 1000 with a delay of 100 and a duration of 200: at 1050 this is -50 and
            // nothing moves yet, at 1150 it is 50 and t is 0.25, and from 1300 on the animation
            // ends. A zero duration ends as soon as the delay is over, so it never reaches the
            // division.
            const qint64 elapsed = now - s->start - s->delay;
            if (elapsed < 0)
                continue;
            if (elapsed >= s->duration) {
                if (s->step)
                    s->step(1.0);
                complete(s, true);
            } else if (s->step) {
                s->step(s->timing.value(double(elapsed) / double(s->duration), s->duration));
            }
        }
        // Sweeping waits until after the walk. Animations that a callback added are in the list
        // but not in the copy, so they get their first step at a later tick.
        std::erase_if(running, [](const auto& s) { return s->done; });
        if (running.empty())
            timer.cancel();
    }

    // An empty key matches every animation of the owner. The frame timer is left alone: a tick
    // that finds the list empty cancels it.
    void stopMatching(QObject* owner, const QByteArray& key) {
        const auto snapshot = running;
        for (const auto& s : snapshot) {
            if (!s->done && s->hasOwner && s->owner == owner && (key.isEmpty() || s->key == key))
                complete(s, false);
        }
        std::erase_if(running, [](const auto& s) { return s->done; });
    }
};

} // namespace

void KTAnimationHandle::stop() {
    if (m_state && !m_state->done)
        Driver::complete(m_state, false);
}

// Jumps to the end: the last step puts the target in place before the completion hears true. The
// step is left out once the owner is deleted, since it may reach into that owner.
void KTAnimationHandle::finish() {
    if (!m_state || m_state->done)
        return;
    if (m_state->step && !(m_state->hasOwner && m_state->owner.isNull()))
        m_state->step(1.0);
    Driver::complete(m_state, true);
}

bool KTAnimationHandle::isRunning() const {
    return m_state && !m_state->done;
}

KTAnimationHandle KTAnimator::animate(QObject* owner, const QByteArray& key, qint64 durationMs,
                                      KTTiming timing, std::function<void(double)> step,
                                      std::function<void(bool)> completion, qint64 delayMs) {
    auto& driver = Driver::shared();
    // A new animation replaces the owner's running one under the same key, whose completion hears
    // false before the new state is made. Without an owner or a key nothing is replaced and the
    // animations run side by side.
    if (owner && !key.isEmpty())
        driver.stopMatching(owner, key);
    auto s = std::make_shared<KTAnimationState>();
    s->owner = owner;
    s->hasOwner = owner != nullptr;
    s->key = key;
    s->start = KTScheduler::shared().now();
    s->delay = std::max<qint64>(delayMs, 0);
    s->duration = durationMs;
    s->timing = timing;
    s->step = std::move(step);
    s->completion = std::move(completion);
    // With nothing to wait for, step and completion run inside this call, before the caller has
    // the handle, and the animation never enters the list.
    if (durationMs <= 0 && s->delay == 0) {
        if (s->step)
            s->step(1.0);
        Driver::complete(s, true);
        return KTAnimationHandle(s);
    }
    s->duration = std::max<qint64>(durationMs, 0);
    driver.add(s);
    // A timer of its own ends the animation on time instead of at the next frame; whichever comes
    // first completes it, and the other finds it done. Durations from max / 8 up, such as
    // KTDisplayLink's max / 4, count as endless and get none.
    if (s->duration < std::numeric_limits<qint64>::max() / 8) {
        // The state holds the timer's handle, so the callback takes a weak reference and does not
        // keep the state alive itself.
        std::weak_ptr<KTAnimationState> weak = s;
        s->end = KTScheduler::shared().after(s->delay + s->duration, [weak] {
            const auto st = weak.lock();
            if (!st || st->done)
                return;
            if (st->hasOwner && st->owner.isNull()) {
                Driver::complete(st, false);
                return;
            }
            if (st->step)
                st->step(1.0);
            Driver::complete(st, true);
        });
    }
    return KTAnimationHandle(s);
}

KTAnimationHandle KTAnimator::value(QObject* owner, const QByteArray& key, double from, double to,
                                    qint64 durationMs, KTTiming timing, std::function<void(double)> apply,
                                    std::function<void(bool)> completion, qint64 delayMs) {
    return animate(
        owner, key, durationMs, timing,
        [apply = std::move(apply), from, to](double t) { apply(lerp(from, to, t)); }, std::move(completion),
        delayMs);
}

KTAnimationHandle KTAnimator::alpha(QWidget* widget, double to, qint64 durationMs, KTTiming timing,
                                    std::function<void(bool)> completion, qint64 delayMs) {
    QPointer<QWidget> w(widget);
    // The start value is read when the animation starts moving (after any delay), as the phone does.
    auto from = std::make_shared<double>(-1.0);
    return animate(
        widget, "alpha", durationMs, timing,
        [w, to, from](double t) {
            if (!w)
                return;
            // A negative value marks the start as not read yet.
            if (*from < 0)
                *from = KTView::alpha(w);
            KTView::setAlpha(w, lerp(*from, to, t));
        },
        std::move(completion), delayMs);
}

KTAnimationHandle KTAnimator::geometry(QWidget* widget, const QRect& to, qint64 durationMs, KTTiming timing,
                                       std::function<void(bool)> completion, qint64 delayMs) {
    QPointer<QWidget> w(widget);
    // The step's captures are const, so the start value sits in a shared holder that the first
    // call can fill. The optional tells an unread start from any real rectangle.
    auto from = std::make_shared<std::optional<QRect>>();
    return animate(
        widget, "geometry", durationMs, timing,
        [w, to, from](double t) {
            if (!w)
                return;
            if (!*from)
                *from = w->geometry();
            w->setGeometry(lerp(**from, to, t));
        },
        std::move(completion), delayMs);
}

KTAnimationHandle KTAnimator::transform(QWidget* widget, const QTransform& to, qint64 durationMs,
                                        KTTiming timing, std::function<void(bool)> completion,
                                        qint64 delayMs) {
    QPointer<QWidget> w(widget);
    auto from = std::make_shared<std::optional<QTransform>>();
    return animate(
        widget, "transform", durationMs, timing,
        [w, to, from](double t) {
            if (!w)
                return;
            if (!*from)
                *from = KTView::transform(w);
            KTView::setTransform(w, lerp(**from, to, t));
        },
        std::move(completion), delayMs);
}

KTAnimationHandle KTAnimator::backgroundColor(QWidget* widget, const QColor& to, qint64 durationMs,
                                              KTTiming timing, std::function<void(bool)> completion,
                                              qint64 delayMs) {
    QPointer<QWidget> w(widget);
    auto from = std::make_shared<std::optional<QColor>>();
    return animate(
        widget, "backgroundColor", durationMs, timing,
        [w, to, from](double t) {
            if (!w)
                return;
            // Read at the first step, so an animation that replaces another moves on from the
            // colour reached so far, without a jump.
            if (!*from)
                *from = KTView::backgroundColor(w);
            KTView::setBackgroundColor(w, lerp(**from, to, t));
        },
        std::move(completion), delayMs);
}

void KTAnimator::stopAll(QObject* owner, const QByteArray& key) {
    // Without this test a null owner would match the owned animations whose owner has been
    // deleted.
    if (owner)
        Driver::shared().stopMatching(owner, key);
}

bool KTAnimator::isAnimating(const QObject* owner, const QByteArray& key) {
    for (const auto& s : Driver::shared().running) {
        if (!s->done && s->hasOwner && s->owner == owner && (key.isEmpty() || s->key == key))
            return true;
    }
    return false;
}

int KTAnimator::runningCount() {
    int n = 0;
    for (const auto& s : Driver::shared().running)
        n += s->done ? 0 : 1;
    return n;
}

QRect KTAnimator::lerp(const QRect& a, const QRect& b, double t) {
    // Position and size are blended and rounded one by one: a width going from 10 to 20 is 12.5 at
    // t = 0.25 and becomes 13.
    return QRect(qRound(lerp(a.x(), b.x(), t)), qRound(lerp(a.y(), b.y(), t)),
                 qRound(lerp(a.width(), b.width(), t)), qRound(lerp(a.height(), b.height(), t)));
}

QColor KTAnimator::lerp(const QColor& a, const QColor& b, double t) {
    // Colours given in another model, such as HSV, are brought to RGB first, so both ends are
    // blended channel by channel in the same terms.
    const QColor x = a.toRgb(), y = b.toRgb();
    return QColor::fromRgbF(float(lerp(x.redF(), y.redF(), t)), float(lerp(x.greenF(), y.greenF(), t)),
                            float(lerp(x.blueF(), y.blueF(), t)), float(lerp(x.alphaF(), y.alphaF(), t)));
}

QTransform KTAnimator::lerp(const QTransform& a, const QTransform& b, double t) {
    // Element-wise blending is right for the scale + translation transforms pages animate; a
    // rotation passes through a slight shear on the way, which no page notices at these speeds.
    return QTransform(lerp(a.m11(), b.m11(), t), lerp(a.m12(), b.m12(), t), lerp(a.m13(), b.m13(), t),
                      lerp(a.m21(), b.m21(), t), lerp(a.m22(), b.m22(), t), lerp(a.m23(), b.m23(), t),
                      lerp(a.m31(), b.m31(), t), lerp(a.m32(), b.m32(), t), lerp(a.m33(), b.m33(), t));
}

KTDisplayLink::KTDisplayLink(std::function<void(qint64, qint64)> tick, QObject* parent)
    : QObject(parent), m_tick(std::move(tick)) {}

KTDisplayLink::~KTDisplayLink() {
    stop();
}

void KTDisplayLink::start() {
    if (isRunning())
        return;
    // The first tick's second argument counts from here, so time spent stopped is not handed over
    // as one long frame.
    m_last = KTScheduler::shared().now();
    QPointer<KTDisplayLink> self(this);
    // An endless animation on the shared frame timer: every frame calls the tick.
    m_state =
        KTAnimator::animate(this, "displayLink", std::numeric_limits<qint64>::max() / 4, KTTiming::linear(),
                            [self](double) {
                                if (!self)
                                    return;
                                const qint64 now = KTScheduler::shared().now();
                                const qint64 since = now - self->m_last;
                                self->m_last = now;
                                if (self->m_tick)
                                    self->m_tick(now, since);
                            })
            .state();
}

void KTDisplayLink::stop() {
    // Ends the animation now; dropping m_state alone would leave it ticking, because the driver's
    // list holds it too.
    if (m_state && !m_state->done)
        KTAnimationHandle(m_state).stop();
    m_state.reset();
}

bool KTDisplayLink::isRunning() const {
    // stopAll() on this object can end the animation from outside. m_state is then still set but
    // done, and start() may begin a new one.
    return m_state && !m_state->done;
}
