/*
 * Chooses where camera pictures come from: a file named in the environment, or else the camera
 * module, a library loaded when first needed. hasCamera and create make the same choice in the
 * same order, so the answer of one fits the feed made by the other.
 */
#include "media/KOCameraFeed.h"

#include "media/KOFileCameraFeed.h"

#include <KTAppModule.h>
#include <KTLog.h>

namespace {

using HasCamera = bool (*)();
using CreateFeed = KOCameraFeed* (*)(int, QObject*);

// Both pointers are set or both are null once cameraModule has loaded it.
struct CameraModule {
    HasCamera hasCamera = nullptr;
    CreateFeed createFeed = nullptr;
};

const CameraModule* cameraModule() {
    // Runs once per process, and a failure is kept too: later calls get null without another try
    // or another warning.
    static const CameraModule loaded = [] {
        CameraModule m;
        if (KTAppModule::load(QStringLiteral("korvel_camera"), [&m](QLibrary& library) {
                m.hasCamera = reinterpret_cast<HasCamera>(library.resolve("korvel_camera_has_camera"));
                m.createFeed = reinterpret_cast<CreateFeed>(library.resolve("korvel_camera_create_feed"));
                // A library that lacks either function counts as not loaded.
                return m.hasCamera && m.createFeed;
            }))
            return m;
        KTLog::warning(QStringLiteral("camera"), QStringLiteral("the camera module could not be loaded"));
        return CameraModule();
    }();
    return loaded.createFeed ? &loaded : nullptr;
}

} // namespace

// An unset variable and an empty one both give an empty string, which means the camera module is
// used.
QString KOCameraFeed::standInFile() {
    return qEnvironmentVariable("KORVEL_CAMERA");
}

bool KOCameraFeed::hasCamera() {
    // A named file that cannot be filmed is no camera, rather than a black page that only later
    // says so; the machine's cameras are not asked in its place.
    const QString file = standInFile();
    if (!file.isEmpty())
        return KOFileCameraFeed::canFilm(file);
    const CameraModule* module = cameraModule();
    return module && module->hasCamera();
}

// Null when the module could not be loaded, so callers must check. A named file gets its feed
// without the canFilm test, which is left to hasCamera.
KOCameraFeed* KOCameraFeed::create(Purpose purpose, QObject* parent) {
    const QString file = standInFile();
    if (!file.isEmpty())
        return new KOFileCameraFeed(file, parent);
    const CameraModule* module = cameraModule();
    return module ? module->createFeed(purpose, parent) : nullptr;
}
