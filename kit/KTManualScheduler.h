#pragma once

#include "KTScheduler.h"

#include <map>
#include <memory>

// A clock that only moves when told. Timers due within an advance fire in time order (ties in
// the order they were scheduled), each seeing now() at its own due time.
class KTManualScheduler : public KTScheduler {
public:
    explicit KTManualScheduler(qint64 wallStartMs = 1767225600000LL /* 2026-01-01T00:00:00Z */);

    KTTimerHandle after(qint64 ms, std::function<void()> fn, const QObject* context = nullptr) override;
    KTTimerHandle every(qint64 ms, std::function<void()> fn, const QObject* context = nullptr) override;
    qint64 now() const override { return m_now; }
    qint64 wallNow() const override { return m_wallStart + m_now; }

    // Moves the clock forward, firing every timer that falls due on the way.
    void advance(qint64 ms);
    // Sets the wall clock (the monotonic clock is unchanged).
    void setWallNow(qint64 epochMs) { m_wallStart = epochMs - m_now; }
    // Timers still waiting.
    int pendingCount() const;

    // Installs a fresh manual scheduler for the process and returns it: the usual first line of
    // a test that involves delays.
    static std::shared_ptr<KTManualScheduler> installNew();

private:
    KTTimerHandle schedule(qint64 ms, bool repeating, std::function<void()> fn, const QObject* context);
    struct Key {
        qint64 due;
        quint64 seq;
        bool operator<(const Key& o) const { return due != o.due ? due < o.due : seq < o.seq; }
    };
    std::map<Key, std::shared_ptr<KTTimerState>> m_queue;
    qint64 m_now = 0;
    qint64 m_wallStart = 0;
    quint64 m_seq = 0;
};
