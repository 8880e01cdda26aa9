#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class KTTimerState;

// A handle on a scheduled delay or repeating timer. Copies share the timer; cancel() stops it
// for all of them. A default-constructed handle is inactive.
class KTTimerHandle {
public:
    KTTimerHandle() = default;
    explicit KTTimerHandle(std::shared_ptr<KTTimerState> state);

    void cancel();
    bool isActive() const;

private:
    std::shared_ptr<KTTimerState> m_state;
};

// A handle that cancels its timer when it goes away or is reassigned: the usual member of a
// page or view model that owns a clock.
class KTScopedTimer {
public:
    KTScopedTimer() = default;
    KTScopedTimer(KTTimerHandle handle) : m_handle(std::move(handle)) {} // NOLINT: implicit on purpose
    ~KTScopedTimer() { m_handle.cancel(); }
    KTScopedTimer(const KTScopedTimer&) = delete;
    KTScopedTimer& operator=(const KTScopedTimer&) = delete;
    KTScopedTimer& operator=(KTTimerHandle handle) {
        m_handle.cancel();
        m_handle = std::move(handle);
        return *this;
    }
    void cancel() { m_handle.cancel(); }
    bool isActive() const { return m_handle.isActive(); }

private:
    KTTimerHandle m_handle;
};

// The one source of time and delays for the whole app. The program runs on Qt timers; tests
// install a KTManualScheduler and advance it, so no test sleeps for the app's delays.
// All timers fire on the main thread.
class KTScheduler {
public:
    virtual ~KTScheduler() = default;

    // The scheduler in use (a real one unless a test installed another).
    static KTScheduler& shared();
    // Installs a scheduler for the whole process; nullptr restores the real one.
    static void install(std::shared_ptr<KTScheduler> scheduler);
    // Changes with every install: tells a keeper of timers that the scheduler it used is gone,
    // even when the new one sits at the old one's address.
    static quint64 generation();

    // Runs fn once after ms milliseconds. When context is given, the timer is cancelled as soon
    // as context is destroyed.
    virtual KTTimerHandle after(qint64 ms, std::function<void()> fn, const QObject* context = nullptr) = 0;
    // Runs fn every ms milliseconds (first run after ms) until cancelled.
    virtual KTTimerHandle every(qint64 ms, std::function<void()> fn, const QObject* context = nullptr) = 0;

    // A monotonic clock in milliseconds.
    virtual qint64 now() const = 0;
    // Wall-clock time in milliseconds since 1970.
    virtual qint64 wallNow() const = 0;

    // Queues fn on the main thread's event loop (always queued, also from the main thread).
    static void runOnMain(std::function<void()> fn);
    static bool isMainThread();
};

class KTTimerState {
public:
    std::function<void()> fn;
    qint64 interval = 0;
    bool repeating = false;
    bool cancelled = false;
    bool hasContext = false;
    QPointer<const QObject> context;
    std::function<void()> onCancel; // lets the owning scheduler release its resources

    bool contextGone() const { return hasContext && context.isNull(); }
};

// Real time on Qt timers.
class KTRealScheduler : public KTScheduler {
public:
    KTRealScheduler();
    ~KTRealScheduler() override;
    KTTimerHandle after(qint64 ms, std::function<void()> fn, const QObject* context = nullptr) override;
    KTTimerHandle every(qint64 ms, std::function<void()> fn, const QObject* context = nullptr) override;
    qint64 now() const override;
    qint64 wallNow() const override;

private:
    KTTimerHandle schedule(qint64 ms, bool repeating, std::function<void()> fn, const QObject* context);
    struct Private;
    std::unique_ptr<Private> d;
};
