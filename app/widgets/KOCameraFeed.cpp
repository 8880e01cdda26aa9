#include "widgets/KOCameraFeed.h"

#include <KTLog.h>

#include <QCoreApplication>
#include <QLibrary>

namespace {

using HasCamera = bool (*)();
using CreateFeed = KOCameraFeed* (*)(int, QObject*);

struct CameraModule {
    HasCamera hasCamera = nullptr;
    CreateFeed createFeed = nullptr;
};

// The module sits in the library folder beside the program's (lib/ next to bin/), or in the
// program's own folder when installed flat.
const CameraModule* cameraModule() {
    static const CameraModule loaded = [] {
        const QString dir = QCoreApplication::applicationDirPath();
        for (const QString& path :
             {dir + QStringLiteral("/../lib/libkorvel_camera"), dir + QStringLiteral("/libkorvel_camera")}) {
            QLibrary library(path);
            if (!library.load())
                continue;
            CameraModule m;
            m.hasCamera = reinterpret_cast<HasCamera>(library.resolve("korvel_camera_has_camera"));
            m.createFeed = reinterpret_cast<CreateFeed>(library.resolve("korvel_camera_create_feed"));
            if (m.hasCamera && m.createFeed)
                return m;
        }
        KTLog::warning(QStringLiteral("camera"), QStringLiteral("the camera module could not be loaded"));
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
