#pragma once

#include <memory>

// What the system says of the app's notifications: whether it shows them to the user. The
// app asks the installed settings, the system's own unless others were installed.
class KTNotificationSettings {
public:
    virtual ~KTNotificationSettings() = default;

    // Whether the user has refused the app's notifications.
    virtual bool isDenied() const = 0;
    // Whether anything on this system shows notifications at all. Without such a service there
    // is no permission to ask for: the reminders reach nobody here, whatever the user chooses.
    virtual bool hasService() const { return true; }

    static std::shared_ptr<KTNotificationSettings> shared();
    // nullptr restores the system's.
    static void install(std::shared_ptr<KTNotificationSettings> settings);

    // Whether the desktop's notification service is on the session bus, running or started by
    // the bus on the first notification.
    static bool desktopServiceAvailable();
};
