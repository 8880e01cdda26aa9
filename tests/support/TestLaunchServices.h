#pragma once

#include "shell/KOLaunchServices.h"

#include <QStringList>

// Start-up cloud calls that only record: each version check appends "versionCheck" to events
// (with whatever else the test records there), and the oven list waits in pendingDeviceList
// until the test answers it.
class TestLaunchServices : public KOLaunchServices {
public:
    explicit TestLaunchServices(QStringList* events = nullptr) : m_events(events) {}

    void checkVersion() override {
        ++versionChecks;
        if (onVersionCheck)
            onVersionCheck();
        if (m_events)
            m_events->append(QStringLiteral("versionCheck"));
    }
    void fetchDeviceList(DeviceListBlock block) override {
        ++deviceListFetches;
        pendingDeviceList = std::move(block);
    }

    int versionChecks = 0;
    std::function<void()> onVersionCheck;
    int deviceListFetches = 0;
    DeviceListBlock pendingDeviceList;

private:
    QStringList* m_events;
};
