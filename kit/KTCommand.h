#pragma once

#include "KTObservable.h"

#include <QString>
#include <functional>
#include <memory>

// A failure as commands and services report it.
struct KTError {
    int code = 0;
    QString message;
    QString domain;
    // The other side gave this verdict (a refusal); false when no answer came at all.
    bool answered = false;
};

// What a command's work reports to: any number of values, then one error or completion.
template <class Output> class KTCommandSink {
public:
    std::function<void(const Output&)> sendValue;
    std::function<void(const KTError&)> sendError;
    std::function<void()> sendCompleted;
};

// A bindable action (a button's "send code", "sign in"): runs one execution at a time and refuses
// a new one while busy or disabled. Its outputs are the values, the errors and whether it is
// executing. Destroying the command disposes the running work (which cancels its request).
template <class Input, class Output> class KTCommand {
public:
    // The work starts the execution and returns what cancels it.
    using Work = std::function<KTDisposable(const Input&, KTCommandSink<Output>)>;

    explicit KTCommand(Work work) : m_state(std::make_shared<State>()) { m_state->work = std::move(work); }
    ~KTCommand() {
        m_state->dead = true;
        m_enabledSub.dispose();
        m_state->running.dispose();
    }
    KTCommand(const KTCommand&) = delete;
    KTCommand& operator=(const KTCommand&) = delete;

    // Starts an execution; false when refused (busy or disabled).
    bool execute(const Input& input) {
        auto state = m_state;
        if (state->executing.value() || !state->enabled.value())
            return false;
        state->finished = false;
        const quint64 generation = ++state->generation;
        state->executing.set(true);
        std::weak_ptr<State> weak = state;
        // A sink of an earlier, cancelled execution must not reach the current one.
        auto live = [weak, generation]() -> std::shared_ptr<State> {
            auto s = weak.lock();
            return s && !s->finished && s->generation == generation ? s : nullptr;
        };
        auto finish = [live]() {
            auto s = live();
            if (!s)
                return false;
            s->finished = true;
            s->running = KTDisposable();
            s->executing.set(false);
            return true;
        };
        KTCommandSink<Output> sink;
        sink.sendValue = [live](const Output& v) {
            if (auto s = live())
                s->values.send(v);
        };
        sink.sendError = [live, finish](const KTError& e) {
            auto s = live();
            if (!s)
                return;
            finish();
            s->errors.send(e);
        };
        sink.sendCompleted = [finish]() { finish(); };
        KTDisposable running = state->work(input, sink);
        if (!state->finished)
            state->running = running;
        return true;
    }

    // Cancels the running execution, if any; it ends without value or error.
    void cancel() {
        auto running = m_state->running;
        m_state->running = KTDisposable();
        running.dispose();
        if (!m_state->finished && m_state->executing.value()) {
            m_state->finished = true;
            m_state->executing.set(false);
        }
    }

    const KTSubject<Output>& values() const { return m_state->values; }
    const KTSubject<KTError>& errors() const { return m_state->errors; }
    const KTObservable<bool>& executing() const { return m_state->executing; }
    const KTObservable<bool>& enabled() const { return m_state->enabled; }

    // Ties the command's enabled state to a stream of booleans (e.g. a form's validity).
    void setEnabledSignal(const KTSignal<bool>& signal) {
        m_enabledSub.dispose();
        std::weak_ptr<State> weak = m_state;
        m_enabledSub = signal.subscribe([weak](const bool& on) {
            if (auto s = weak.lock())
                s->enabled.set(on);
        });
    }
    void setEnabled(bool on) { m_state->enabled.set(on); }

private:
    struct State {
        Work work;
        KTSubject<Output> values;
        KTSubject<KTError> errors;
        KTObservable<bool> executing{false};
        KTObservable<bool> enabled{true};
        KTDisposable running;
        bool finished = true;
        bool dead = false;
        quint64 generation = 0;
    };
    std::shared_ptr<State> m_state;
    KTDisposable m_enabledSub;
};
