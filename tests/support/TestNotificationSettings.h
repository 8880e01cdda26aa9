#pragma once

#include <KTNotificationSettings.h>

// The system's answer about the app's notifications as a test sets it: allowed until told
// otherwise.
class TestNotificationSettings : public KTNotificationSettings {
public:
    bool isDenied() const override { return denied; }
    bool hasService() const override { return service; }

    bool denied = false;
    bool service = true;
};
