/*
 * Resolves the backend's factory from a library loaded at run time and keeps the one result for
 * the whole process.
 */
#include "KTHttpBackend.h"

#include "KTAppModule.h"
#include "KTLog.h"

KTHttpBackend* KTHttpBackend::shared() {
    // The initialiser runs once, so a failed load stays null for later callers, with no second
    // try.
    static KTHttpBackend* const backend = [] {
        KTHttpBackend* loaded = nullptr;
        if (!KTAppModule::load(QStringLiteral("korvel_http"), [&loaded](QLibrary& library) {
                using Factory = KTHttpBackend* (*)();
                if (auto factory = reinterpret_cast<Factory>(library.resolve("korvel_http_backend")))
                    loaded = factory();
                return loaded != nullptr;
            }))
            KTLog::warning(QStringLiteral("http"), QStringLiteral("the HTTP backend could not be loaded"));
        return loaded;
    }();
    return backend;
}
