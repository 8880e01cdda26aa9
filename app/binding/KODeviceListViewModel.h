#pragma once

#include <KTCommand.h>

#include <QJsonValue>
#include <memory>

// The signed-in user's ovens exactly as the server lists them (the response's "data"), for a
// page that wants the list itself; it keeps nothing between runs.
class KODeviceListViewModel {
public:
    KODeviceListViewModel();
    KTCommand<int, QJsonValue>& queryDeviceListCommand() { return *m_queryDeviceListCommand; }

private:
    std::unique_ptr<KTCommand<int, QJsonValue>> m_queryDeviceListCommand;
};
