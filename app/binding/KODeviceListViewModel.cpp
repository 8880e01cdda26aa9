/*
 * Builds the command that requests the device list for the current user and passes on the "data"
 * value of the reply.
 */
#include "binding/KODeviceListViewModel.h"

#include "binding/KODeviceRequestRun.h"
#include "session/KOAccountRequests.h"
#include "session/KOUserInfo.h"

#include <QJsonObject>

KODeviceListViewModel::KODeviceListViewModel() {
    m_queryDeviceListCommand =
        std::make_unique<KTCommand<int, QJsonValue>>([](const int&, KTCommandSink<QJsonValue> sink) {
            auto request = std::make_shared<KODeviceListRequest>();
            // Read on each run, so a run after a change of account asks for the new user.
            request->setUserId(KOUserInfo::userInfo()->member_id());
            return KODeviceRequestRun::send<QJsonValue>(request, sink, [](const KPNetworkResponse& response) {
                const QJsonValue content = response.content();
                // A reply that is not an object gives a null value; an object without "data" gives
                // an undefined one.
                return content.isObject() ? content.toObject().value(QStringLiteral("data")) : QJsonValue();
            });
        });
}
