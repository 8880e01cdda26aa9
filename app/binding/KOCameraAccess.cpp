/*
 * Leaves the question of a camera to the scan frame source.
 */
#include "binding/KOCameraAccess.h"

#include "binding/KOScanFrameSource.h"

bool KODeviceCameraAccess::hasCamera() const {
    return KOScanFrameSource::hasSource();
}
