#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

// Ends a subscription, a running command or any other piece of work. Copies share the work;
// dispose() runs the clean-up once, whichever copy calls it.
class KTDisposable {
public:
    KTDisposable() = default;
    explicit KTDisposable(std::function<void()> onDispose)
        : m_state(std::make_shared<State>(State{std::move(onDispose), false})) {}

    void dispose() const {
        if (!m_state || m_state->disposed)
            return;
        m_state->disposed = true;
        if (auto fn = std::move(m_state->onDispose))
            fn();
    }
    bool isDisposed() const { return !m_state || m_state->disposed; }

    // Disposes this when owner is destroyed.
    KTDisposable& disposedWith(const QObject* owner) {
        if (owner) {
            auto state = m_state;
            QObject::connect(owner, &QObject::destroyed, [state]() { KTDisposable(state).dispose(); });
        }
        return *this;
    }

private:
    struct State {
        std::function<void()> onDispose;
        bool disposed;
    };
    explicit KTDisposable(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    std::shared_ptr<State> m_state;
};

// Holds disposables and disposes all of them when it goes away: the member that ties a page's
// or view model's subscriptions to its lifetime.
class KTDisposeBag {
public:
    KTDisposeBag() = default;
    ~KTDisposeBag() { disposeAll(); }
    KTDisposeBag(const KTDisposeBag&) = delete;
    KTDisposeBag& operator=(const KTDisposeBag&) = delete;

    void add(const KTDisposable& d) { m_items.push_back(d); }
    KTDisposeBag& operator+=(const KTDisposable& d) {
        add(d);
        return *this;
    }
    void disposeAll() {
        auto items = std::move(m_items);
        m_items.clear();
        for (auto& d : items)
            d.dispose();
    }
    size_t size() const { return m_items.size(); }

private:
    std::vector<KTDisposable> m_items;
};
