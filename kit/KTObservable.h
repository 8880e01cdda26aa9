#pragma once

#include "KTDisposable.h"

#include <QObject>
#include <QPointer>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <vector>

// A stream of values. Subscribing starts it for that subscriber; operators build new streams.
// Values are delivered on the thread that produces them (the main thread for app state).
template <class T> class KTSignal {
public:
    using Sink = std::function<void(const T&)>;
    using Source = std::function<KTDisposable(Sink)>;

    KTSignal() : m_source([](Sink) { return KTDisposable(); }) {}
    explicit KTSignal(Source source) : m_source(std::move(source)) {}

    // Subscribes; the subscription ends when the returned disposable is disposed or, when
    // owner is given, when owner is destroyed (and then sink is never called again).
    KTDisposable subscribe(Sink sink, const QObject* owner = nullptr) const {
        if (owner) {
            QPointer<const QObject> guard(owner);
            Sink guarded = [guard, sink = std::move(sink)](const T& v) {
                if (guard)
                    sink(v);
            };
            KTDisposable d = m_source(std::move(guarded));
            d.disposedWith(owner);
            return d;
        }
        return m_source(std::move(sink));
    }

    template <class F> auto map(F f) const -> KTSignal<std::decay_t<std::invoke_result_t<F, const T&>>> {
        using U = std::decay_t<std::invoke_result_t<F, const T&>>;
        auto source = m_source;
        return KTSignal<U>([source, f](typename KTSignal<U>::Sink sink) {
            return source([sink, f](const T& v) { sink(f(v)); });
        });
    }

    template <class P> KTSignal<T> filter(P pred) const {
        auto source = m_source;
        return KTSignal<T>([source, pred](Sink sink) {
            return source([sink, pred](const T& v) {
                if (pred(v))
                    sink(v);
            });
        });
    }

    // Drops the first n values of each subscription (skip(1) drops the current value).
    KTSignal<T> skip(int n) const {
        auto source = m_source;
        return KTSignal<T>([source, n](Sink sink) {
            auto count = std::make_shared<int>(0);
            return source([sink, n, count](const T& v) {
                if ((*count)++ >= n)
                    sink(v);
            });
        });
    }

    // Passes a value only when it differs from the previous one of the same subscription.
    KTSignal<T> distinct() const {
        auto source = m_source;
        return KTSignal<T>([source](Sink sink) {
            auto last = std::make_shared<std::optional<T>>();
            return source([sink, last](const T& v) {
                if (*last && **last == v)
                    return;
                *last = v;
                sink(v);
            });
        });
    }

    // For a stream of optionals: drops the nils and unwraps the rest.
    auto ignoreNil() const {
        static_assert(IsOptional<T>::value, "ignoreNil needs a stream of std::optional");
        using U = typename T::value_type;
        auto source = m_source;
        return KTSignal<U>([source](typename KTSignal<U>::Sink sink) {
            return source([sink](const T& v) {
                if (v)
                    sink(*v);
            });
        });
    }

private:
    template <class X> struct IsOptional : std::false_type {};
    template <class X> struct IsOptional<std::optional<X>> : std::true_type {};

    Source m_source;
};

// Emits the latest value of each input, as a tuple, once every input has produced a value and on
// every value after that.
template <class... Ts> KTSignal<std::tuple<Ts...>> KTCombineLatest(const KTSignal<Ts>&... inputs) {
    using Tuple = std::tuple<Ts...>;
    auto sources = std::make_tuple(inputs...);
    return KTSignal<Tuple>([sources](typename KTSignal<Tuple>::Sink sink) {
        struct State {
            std::tuple<std::optional<Ts>...> latest;
        };
        auto state = std::make_shared<State>();
        auto emitIfReady = [state, sink]() {
            const bool ready = std::apply([](const auto&... o) { return (bool(o) && ...); }, state->latest);
            if (ready)
                sink(std::apply([](const auto&... o) { return Tuple(*o...); }, state->latest));
        };
        std::vector<KTDisposable> subs;
        auto subscribeEach = [&]<size_t... I>(std::index_sequence<I...>) {
            (subs.push_back(std::get<I>(sources).subscribe([state, emitIfReady](const auto& v) {
                std::get<I>(state->latest) = v;
                emitIfReady();
            })),
             ...);
        };
        subscribeEach(std::index_sequence_for<Ts...>{});
        return KTDisposable([subs]() {
            for (const auto& d : subs)
                d.dispose();
        });
    });
}

// The subscriber list behind KTObservable and KTSubject. Sinks added or removed during a
// delivery take effect from the next one.
template <class T> struct KTSinkList {
    struct Entry {
        typename KTSignal<T>::Sink sink;
        std::shared_ptr<bool> alive;
    };
    std::vector<Entry> entries;

    void deliver(const T& value) const {
        const auto copy = entries;
        for (const auto& e : copy)
            if (*e.alive)
                e.sink(value);
    }

    // A signal over the list held by state (state->sinks); onSubscribe runs for each new sink.
    template <class State, class OnSubscribe>
    static KTSignal<T> signalOf(const std::shared_ptr<State>& owner, OnSubscribe onSubscribe) {
        std::weak_ptr<State> weak = owner;
        return KTSignal<T>([weak, onSubscribe](typename KTSignal<T>::Sink sink) -> KTDisposable {
            auto state = weak.lock();
            if (!state)
                return KTDisposable();
            auto alive = std::make_shared<bool>(true);
            state->sinks.entries.push_back(Entry{sink, alive});
            onSubscribe(*state, sink);
            return KTDisposable([weak, alive]() {
                *alive = false;
                if (auto s = weak.lock()) {
                    auto& v = s->sinks.entries;
                    v.erase(
                        std::remove_if(v.begin(), v.end(), [&](const Entry& e) { return e.alive == alive; }),
                        v.end());
                }
            });
        });
    }
};

// An observable value: the current value is delivered when you subscribe, and every assignment
// notifies, an equal value too (use signal().distinct() to see changes only). A nil value is
// written as KTObservable<std::optional<T>>. Main-thread only.
template <class T> class KTObservable {
public:
    KTObservable() : m_state(std::make_shared<State>()) {}
    explicit KTObservable(T initial) : m_state(std::make_shared<State>()) {
        m_state->value = std::move(initial);
    }
    KTObservable(const KTObservable&) = delete;
    KTObservable& operator=(const KTObservable&) = delete;

    const T& value() const { return m_state->value; }
    const T& operator()() const { return m_state->value; }

    void set(T v) {
        m_state->value = std::move(v);
        // Each subscriber sees the value current at its own turn.
        m_state->sinks.deliver(m_state->value);
    }
    KTObservable& operator=(T v) {
        set(std::move(v));
        return *this;
    }

    KTSignal<T> signal() const {
        return KTSinkList<T>::signalOf(m_state,
                                       [](const State& state, const auto& sink) { sink(state.value); });
    }

    KTDisposable subscribe(typename KTSignal<T>::Sink sink, const QObject* owner = nullptr) const {
        return signal().subscribe(std::move(sink), owner);
    }

    int subscriberCount() const { return int(m_state->sinks.entries.size()); }

private:
    struct State {
        T value{};
        KTSinkList<T> sinks;
    };
    std::shared_ptr<State> m_state;
};

// A stream you push values into (a "subject"): no current value, every send reaches the
// subscribers of that moment.
template <class T> class KTSubject {
public:
    KTSubject() : m_state(std::make_shared<State>()) {}
    KTSubject(const KTSubject&) = delete;
    KTSubject& operator=(const KTSubject&) = delete;

    void send(const T& v) const { m_state->sinks.deliver(v); }

    KTSignal<T> signal() const {
        return KTSinkList<T>::signalOf(m_state, [](const State&, const auto&) {});
    }

    KTDisposable subscribe(typename KTSignal<T>::Sink sink, const QObject* owner = nullptr) const {
        return signal().subscribe(std::move(sink), owner);
    }

private:
    struct State {
        KTSinkList<T> sinks;
    };
    std::shared_ptr<State> m_state;
};
