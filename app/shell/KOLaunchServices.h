#pragma once

#include <QString>
#include <functional>

// The cloud calls the start-up driver makes: the app-version check (after the start-up commands
// and on every return to the foreground) and the oven list fetched for a signed-in user once the
// network is reachable.
class KOLaunchServices {
public:
    using DeviceListBlock = std::function<void(bool success, bool hasOvens, const QString& message)>;

    virtual ~KOLaunchServices() = default;

    virtual void checkVersion() = 0;
    virtual void fetchDeviceList(DeviceListBlock block) = 0;
};

// The real calls, through the session's services.
class KOCloudLaunchServices : public KOLaunchServices {
public:
    void checkVersion() override;
    void fetchDeviceList(DeviceListBlock block) override;
};
