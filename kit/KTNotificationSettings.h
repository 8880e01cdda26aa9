#pragma once

#include <memory>

// What the system says of the app's notifications: whether it shows them to the user. The
// app asks the installed settings, the system's own unless others were installed.
class KTNotificationSettings {
public:
    virtual ~KTNotificationSettings() = default;

    // Whether the app's notifications are kept from the user now (refused, or nothing on this
    // system would show them).
    virtual bool isDenied() const = 0;

    static std::shared_ptr<KTNotificationSettings> shared();
    // nullptr restores the system's.
    static void install(std::shared_ptr<KTNotificationSettings> settings);

    // Whether the desktop's notification service is on the session bus, running or started by
    // the bus on the first notification.
    static bool desktopServiceAvailable();
};
