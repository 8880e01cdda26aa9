/*
 * Hands out timers as shared state: the handles, the Qt timer's lambdas and the creating closure
 * all hold one KTTimerState, whose cancelled flag decides whether a callback may still run. The
 * QTimer itself is made on the main thread, at once or through the event loop. The scheduler in
 * use is one process-wide pointer behind a mutex, made on first use; install() swaps it and counts
 * the change.
 */
#include "KTScheduler.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <QTimer>
#include <unordered_map>

KTTimerHandle::KTTimerHandle(std::shared_ptr<KTTimerState> state) : m_state(std::move(state)) {}

void KTTimerHandle::cancel() {
    if (!m_state || m_state->cancelled)
        return;
    m_state->cancelled = true;
    m_state->fn = nullptr; // drop captures now, not when the scheduler gets round to it
    // The closure is moved out before it runs, so it runs once. It is still empty while a queued
    // creation waits, and then the cancelled flag alone keeps the timer from being made.
    if (auto release = std::move(m_state->onCancel))
        release();
}

bool KTTimerHandle::isActive() const {
    return m_state && !m_state->cancelled && !m_state->contextGone();
}

namespace {
QMutex s_installMutex;
std::shared_ptr<KTScheduler> s_installed;
quint64 s_generation = 0;
} // namespace

KTScheduler& KTScheduler::shared() {
    QMutexLocker lock(&s_installMutex);
    // Also reached after install(nullptr): the next caller gets a new real scheduler, whose now()
    // counts from zero again.
    if (!s_installed)
        s_installed = std::make_shared<KTRealScheduler>();
    return *s_installed;
}

void KTScheduler::install(std::shared_ptr<KTScheduler> scheduler) {
    QMutexLocker lock(&s_installMutex);
    s_installed = std::move(scheduler);
    ++s_generation;
}

quint64 KTScheduler::generation() {
    QMutexLocker lock(&s_installMutex);
    return s_generation;
}

void KTScheduler::runOnMain(std::function<void()> fn) {
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no loop to queue on, and fn is dropped.
    if (!app)
        return;
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

bool KTScheduler::isMainThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

struct KTRealScheduler::Private {
    QElapsedTimer clock;
};

KTRealScheduler::KTRealScheduler() : d(std::make_unique<Private>()) {
    d->clock.start();
}
KTRealScheduler::~KTRealScheduler() = default;

qint64 KTRealScheduler::now() const {
    return d->clock.elapsed();
}
qint64 KTRealScheduler::wallNow() const {
    return QDateTime::currentMSecsSinceEpoch();
}

KTTimerHandle KTRealScheduler::after(qint64 ms, std::function<void()> fn, const QObject* context) {
    return schedule(ms, false, std::move(fn), context);
}

KTTimerHandle KTRealScheduler::every(qint64 ms, std::function<void()> fn, const QObject* context) {
    return schedule(ms, true, std::move(fn), context);
}

KTTimerHandle KTRealScheduler::schedule(qint64 ms, bool repeating, std::function<void()> fn,
                                        const QObject* context) {
    auto state = std::make_shared<KTTimerState>();
    state->fn = std::move(fn);
    state->interval = qMax<qint64>(0, ms);
    state->repeating = repeating;
    state->hasContext = context != nullptr;
    state->context = context;

    auto create = [state]() {
        if (state->cancelled)
            return;
        auto* timer = new QTimer(QCoreApplication::instance());
        timer->setTimerType(Qt::PreciseTimer);
        timer->setSingleShot(!state->repeating);
        // QTimer takes an int, so a longer interval is capped at INT_MAX milliseconds, a little
        // under 25 days.
        timer->setInterval(int(qMin<qint64>(state->interval, INT_MAX)));
        QPointer<QTimer> guard(timer);
        state->onCancel = [guard]() {
            if (guard)
                guard->deleteLater();
        };
        if (state->hasContext && state->context) {
            QObject::connect(state->context, &QObject::destroyed, timer,
                             [state]() { KTTimerHandle(state).cancel(); });
        }
        QObject::connect(timer, &QTimer::timeout, timer, [state, timer]() {
            // Catches a context that died before a queued creation ran, when no object was left to
            // connect to.
            if (state->cancelled || state->contextGone()) {
                KTTimerHandle(state).cancel();
                return;
            }
            auto fn = state->fn; // the callback may cancel its own timer
            if (!state->repeating) {
                // A single shot is over before its callback runs: isActive() is already false in
                // there, and cancelling the handle does nothing.
                state->cancelled = true;
                state->fn = nullptr;
                state->onCancel = nullptr;
                timer->deleteLater();
            }
            if (fn)
                fn();
        });
        timer->start();
    };
    // Off the main thread the handle is returned before its timer exists, and the interval counts
    // from the creation.
    if (isMainThread())
        create();
    else
        runOnMain(create);
    return KTTimerHandle(state);
}
