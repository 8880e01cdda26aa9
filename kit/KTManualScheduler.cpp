/*
 * Runs timers without a real clock: after() and every() both queue a shared state through
 * schedule(), and callbacks run synchronously inside advance(). The handle given back shares that
 * state with the queue, so a cancelled entry stays queued until its due time, when it is dropped.
 */
#include "KTManualScheduler.h"

KTManualScheduler::KTManualScheduler(qint64 wallStartMs) : m_wallStart(wallStartMs) {}

std::shared_ptr<KTManualScheduler> KTManualScheduler::installNew() {
    auto scheduler = std::make_shared<KTManualScheduler>();
    KTScheduler::install(scheduler);
    return scheduler;
}

KTTimerHandle KTManualScheduler::after(qint64 ms, std::function<void()> fn, const QObject* context) {
    return schedule(ms, false, std::move(fn), context);
}

KTTimerHandle KTManualScheduler::every(qint64 ms, std::function<void()> fn, const QObject* context) {
    return schedule(ms, true, std::move(fn), context);
}

KTTimerHandle KTManualScheduler::schedule(qint64 ms, bool repeating, std::function<void()> fn,
                                          const QObject* context) {
    auto state = std::make_shared<KTTimerState>();
    state->fn = std::move(fn);
    // A repeating timer of zero would fire forever within one advance.
    state->interval = repeating ? qMax<qint64>(1, ms) : qMax<qint64>(0, ms);
    state->repeating = repeating;
    state->hasContext = context != nullptr;
    state->context = context;
    // A zero delay queued by a callback is due at the current time, so the same advance still
    // fires it.
    m_queue.emplace(Key{m_now + state->interval, m_seq++}, state);
    return KTTimerHandle(state);
}

void KTManualScheduler::advance(qint64 ms) {
    const qint64 target = m_now + qMax<qint64>(0, ms);
    while (!m_queue.empty()) {
        auto it = m_queue.begin();
        if (it->first.due > target)
            break;
        auto state = it->second;
        m_now = qMax(m_now, it->first.due);
        // Erased before the callback runs, since the callback may itself change the queue.
        m_queue.erase(it);
        if (state->cancelled || state->contextGone())
            continue;
        auto fn = state->fn;
        if (state->repeating) {
            // Requeued before the call, so the callback can cancel its own next run. With an
            // interval of 100, advance(250) from 0 fires at 100 and 200 and leaves 300 queued.
            m_queue.emplace(Key{m_now + state->interval, m_seq++}, state);
        } else {
            state->cancelled = true;
            state->fn = nullptr;
        }
        if (fn)
            fn();
    }
    m_now = target;
}

int KTManualScheduler::pendingCount() const {
    int n = 0;
    for (const auto& [key, state] : m_queue)
        if (!state->cancelled && !state->contextGone())
            ++n;
    return n;
}
