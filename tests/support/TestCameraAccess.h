#pragma once

#include "binding/KOCameraAccess.h"

// Camera answers a test sets: a camera that exists and may be used until told otherwise.
class TestCameraAccess : public KOCameraAccess {
public:
    bool hasCamera() const override { return camera; }
    bool canUseCamera() const override { return allowed; }

    bool camera = true;
    bool allowed = true;
};
