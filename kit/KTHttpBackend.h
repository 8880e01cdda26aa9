#pragma once

#include <QObject>
#include <functional>

class KTHttpClient;

// What the app does with the network library, in a shared library of its own (httpbackend/)
// that is loaded the first time the process does HTTP or follows the network's reachability:
// the library and the security libraries it brings cost every start about 2 ms, and the first
// screen needs none of them (KTAppModule).
class KTHttpBackend {
public:
    // Loaded on the first call; null (and a warning, once) when the library cannot be loaded.
    static KTHttpBackend* shared();

    virtual KTHttpClient* createClient(QObject* parent) = 0;

    // Loads the platform's network-information source; false where it has none.
    virtual bool loadReachability() = 0;
    // The platform's reachability as a KTReachability status (reachable over Wi-Fi while it is
    // unknown or there is no source).
    virtual int reachability() = 0;
    // Calls changed with the new status at every change of the platform's reachability, for as
    // long as context lives.
    virtual void watchReachability(QObject* context, std::function<void(int status)> changed) = 0;

protected:
    KTHttpBackend() = default;
    virtual ~KTHttpBackend() = default;
};
