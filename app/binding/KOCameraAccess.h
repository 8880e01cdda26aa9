#pragma once

// What the start page asks before it opens the scan page: whether a camera (or the file standing
// in for one) exists, and whether the app may use it.
class KOCameraAccess {
public:
    virtual ~KOCameraAccess() = default;

    virtual bool hasCamera() const = 0;
    virtual bool canUseCamera() const = 0;
};

// The phone's own answers: the scan page's source decides whether there are pictures; the
// desktop has no camera permission of its own (the system decides when the camera opens).
class KODeviceCameraAccess : public KOCameraAccess {
public:
    bool hasCamera() const override;
    bool canUseCamera() const override { return true; }
};
