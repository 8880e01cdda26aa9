#pragma once

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTransform>
#include <functional>
#include <memory>
#include <optional>

#include "KTScheduler.h"

class QWidget;

// How an animation's progress moves over its duration: the usual curves and a spring.
// A spring follows a damped oscillator fitted into the duration: damping 1 settles without
// overshoot, smaller values swing past the target; initialVelocity is in "whole distances per
// second" as on the phone (1 = the full distance in one second).
struct KTTiming {
    enum Curve : int {
        CurveLinear = 0,
        CurveEaseIn = 1,
        CurveEaseOut = 2,
        CurveEaseInOut = 3,
        CurveSpring = 4
    };
    Curve curve = CurveEaseInOut;
    double damping = 1.0;
    double initialVelocity = 0.0;

    static KTTiming linear() { return {CurveLinear}; }
    static KTTiming easeIn() { return {CurveEaseIn}; }
    static KTTiming easeOut() { return {CurveEaseOut}; }
    static KTTiming easeInOut() { return {CurveEaseInOut}; }
    static KTTiming spring(double damping, double initialVelocity = 0.0) {
        return {CurveSpring, damping, initialVelocity};
    }

    // The eased progress at linear time t in [0, 1] (a spring may leave [0, 1] on the way).
    // durationMs matters only to the spring's initial velocity.
    double value(double t, qint64 durationMs = 300) const;
};

// A running animation. Copies share it; stop() ends it at once without running the last frame.
class KTAnimationHandle {
public:
    KTAnimationHandle() = default;
    explicit KTAnimationHandle(std::shared_ptr<struct KTAnimationState> state) : m_state(std::move(state)) {}
    // Ends the animation where it is; its completion runs (finished = false).
    void stop();
    // Jumps to the end state; its completion runs (finished = true).
    void finish();
    bool isRunning() const;
    std::shared_ptr<struct KTAnimationState> state() const { return m_state; }

private:
    std::shared_ptr<struct KTAnimationState> m_state;
};

struct KTAnimationState {
    QPointer<QObject> owner;
    bool hasOwner = false;
    QByteArray key;
    qint64 start = 0;
    qint64 delay = 0;
    qint64 duration = 0;
    KTTiming timing;
    std::function<void(double)> step;
    std::function<void(bool)> completion;
    bool done = false;
    // Lands the last frame and the completion exactly at the end, between frame ticks.
    KTTimerHandle end;
};

// Animations driven by the app's scheduler (KTScheduler), so tests run them by advancing the
// manual clock. One shared frame timer (about 60 frames a second) drives every animation.
//
// Each animation may carry an owner and a key ("alpha", "geometry", ...). Starting another with
// the same owner and key replaces the running one: the old one stops where it is and its
// completion runs with finished = false. Every completion runs exactly once, also when the
// owner goes away (finished = false then, and no step runs on the dead owner).
class KTAnimator {
public:
    // The general form: step receives the eased progress (0 -> 1) on every frame, the last frame
    // with exactly 1. A duration <= 0 runs the last step and the completion at once.
    static KTAnimationHandle animate(QObject* owner, const QByteArray& key, qint64 durationMs,
                                     KTTiming timing, std::function<void(double progress)> step,
                                     std::function<void(bool finished)> completion = {}, qint64 delayMs = 0);

    // A custom value from -> to.
    static KTAnimationHandle value(QObject* owner, const QByteArray& key, double from, double to,
                                   qint64 durationMs, KTTiming timing,
                                   std::function<void(double value)> apply,
                                   std::function<void(bool finished)> completion = {}, qint64 delayMs = 0);

    // Widget helpers, each keyed on the widget and the animated quantity.
    static KTAnimationHandle alpha(QWidget* widget, double to, qint64 durationMs, KTTiming timing = {},
                                   std::function<void(bool)> completion = {}, qint64 delayMs = 0);
    static KTAnimationHandle geometry(QWidget* widget, const QRect& to, qint64 durationMs,
                                      KTTiming timing = {}, std::function<void(bool)> completion = {},
                                      qint64 delayMs = 0);
    static KTAnimationHandle transform(QWidget* widget, const QTransform& to, qint64 durationMs,
                                       KTTiming timing = {}, std::function<void(bool)> completion = {},
                                       qint64 delayMs = 0);
    static KTAnimationHandle backgroundColor(QWidget* widget, const QColor& to, qint64 durationMs,
                                             KTTiming timing = {}, std::function<void(bool)> completion = {},
                                             qint64 delayMs = 0);

    // Stops every animation of owner (all keys, or just key); completions run with false.
    static void stopAll(QObject* owner, const QByteArray& key = {});
    static bool isAnimating(const QObject* owner, const QByteArray& key = {});
    // How many animations are running in the process.
    static int runningCount();

    // Interpolation helpers for custom values.
    static double lerp(double a, double b, double t) { return a + (b - a) * t; }
    static QRect lerp(const QRect& a, const QRect& b, double t);
    static QColor lerp(const QColor& a, const QColor& b, double t);
    static QTransform lerp(const QTransform& a, const QTransform& b, double t);

    // The frame interval of the shared timer.
    static constexpr qint64 FrameInterval = 16;
};

// A per-frame callback for things that draw continuously (rings, particles). Runs on the shared
// scheduler's clock while started; stops when its owner goes away.
class KTDisplayLink : public QObject {
    Q_OBJECT
public:
    explicit KTDisplayLink(std::function<void(qint64 nowMs, qint64 sinceLastMs)> tick,
                           QObject* parent = nullptr);
    ~KTDisplayLink() override;
    void start();
    void stop();
    bool isRunning() const;

private:
    std::function<void(qint64, qint64)> m_tick;
    std::shared_ptr<struct KTAnimationState> m_state;
    qint64 m_last = 0;
};
