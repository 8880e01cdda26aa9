/*
 * Reaches the camera through a separately loaded library: two functions are resolved by name, and
 * the static methods forward to them, or answer false or null when the library is unavailable.
 */
#include "widgets/KOCameraFeed.h"

#include <KTAppModule.h>
#include <KTLog.h>

namespace {

using HasCamera = bool (*)();
using CreateFeed = KOCameraFeed* (*)(int, QObject*);

struct CameraModule {
    HasCamera hasCamera = nullptr;
    CreateFeed createFeed = nullptr;
};

const CameraModule* cameraModule() {
    // The static is initialised once, on first use, so a failed load is remembered and not tried
    // again.
    static const CameraModule loaded = [] {
        CameraModule m;
        if (KTAppModule::load(QStringLiteral("korvel_camera"), [&m](QLibrary& library) {
                m.hasCamera = reinterpret_cast<HasCamera>(library.resolve("korvel_camera_has_camera"));
                m.createFeed = reinterpret_cast<CreateFeed>(library.resolve("korvel_camera_create_feed"));
                return m.hasCamera && m.createFeed;
            }))
            return m;
        KTLog::warning(QStringLiteral("camera"), QStringLiteral("the camera module could not be loaded"));
        // An empty value is returned in place of m, which may hold just one of the two pointers;
        // callers then need to test only createFeed.
        return CameraModule();
    }();
    return loaded.createFeed ? &loaded : nullptr;
}

} // namespace

bool KOCameraFeed::hasCamera() {
    const CameraModule* module = cameraModule();
    return module && module->hasCamera();
}

KOCameraFeed* KOCameraFeed::create(Purpose purpose, QObject* parent) {
    const CameraModule* module = cameraModule();
    return module ? module->createFeed(purpose, parent) : nullptr;
}
