#include "devicelink/KRVMQTTLaunch.h"
#include "devicelink/KRVMqttMsgService.h"
#include "session/KOUserInfo.h"
#include "shadow/KRVShadowData.h"

#include "KTManualScheduler.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {
void setOven(const QString& did) {
    KOUserInfo* session = KOUserInfo::userInfo();
    session->setMember_id("U7");
    if (did.isEmpty()) {
        session->setDeviceModel(nullptr);
        session->setCurrDeviceModel(nullptr);
        return;
    }
    auto device = std::make_shared<KOOvenDeviceModel>();
    device->setDid(did);
    session->setDeviceModel(device);
    session->setCurrDeviceModel(device);
}
} // namespace

// The start-up command follows the session's oven and the oven's events. (A suite of its own:
// its observations last for the life of the process.)
TEST(DeviceLinkLaunch, FollowsTheSessionsOvenAndTheOvensEvents) {
    auto clock = KTManualScheduler::installNew();
    KRVMQTTLaunch* launch = KRVMQTTLaunch::shareLaunch();
    int rebuilds = 0;
    launch->updateRootViewController = [&] { ++rebuilds; };
    KRVMqttMsgService* gateway = KRVMqttMsgService::share();
    int teardowns = 0;
    auto watchTeardown = [&] { gateway->disconnectSmartOven = [&] { ++teardowns; }; };
    launch->executeCommand();
    EXPECT_EQ(rebuilds, 0) << "the initial flags (online, bound) trigger nothing";

    // The oven going off line asks for the whole shadow.
    const quint64 counted = gateway->controlCount();
    KRVShadowData::shared().setDeviceOnline(false);
    EXPECT_EQ(gateway->controlCount(), counted + 1);
    KRVShadowData::shared().setDeviceOnline(true);
    EXPECT_EQ(gateway->controlCount(), counted + 1);

    // A new oven fetches the broker configuration (the reply is the account services' affair);
    // clearing it tears the link down 0.1 s later, without a fetch.
    setOven("D1");
    watchTeardown();
    setOven(QString());
    clock->advance(99);
    EXPECT_EQ(teardowns, 0);
    clock->advance(1);
    EXPECT_EQ(teardowns, 1);

    // Unbound from this account: the session's ovens go and the root screen is rebuilt; the
    // cleared oven then tears the link down.
    setOven("D2");
    watchTeardown();
    KRVShadowData::shared().setUserUnbind(false);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_FALSE(KOUserInfo::userInfo()->currDeviceModel());
    clock->advance(100);
    EXPECT_EQ(teardowns, 2);
    // The teardown resets the store to its defaults, which triggers nothing more.
    EXPECT_TRUE(KRVShadowData::shared().deviceState().value().userUnbind);
    EXPECT_EQ(rebuilds, 1);

    // A new oven within the 0.1 s: the teardown meant for the cleared oven does not end its link.
    setOven("D3");
    watchTeardown();
    setOven(QString());
    clock->advance(50);
    setOven("D4");
    clock->advance(1000);
    EXPECT_EQ(teardowns, 2);

    // This phone's own unbind on its way: the oven's word that it is unbound (which may come
    // before the answer) leaves the oven and the screen to the page that unbinds it, which says
    // so first; once the page has cleared the oven, the word finds nothing to clear or rebuild.
    setOven("D5");
    KOUserInfo::userInfo()->setUnbindingDevice(true);
    KRVShadowData::shared().setUserUnbind(false);
    EXPECT_EQ(rebuilds, 1);
    ASSERT_TRUE(KOUserInfo::userInfo()->currDeviceModel());
    EXPECT_EQ(KOUserInfo::userInfo()->currDeviceModel()->did(), QStringLiteral("D5"));
    KOUserInfo::userInfo()->setUnbindingDevice(false);
    KOUserInfo::userInfo()->clearDeviceModel();
    KRVShadowData::shared().setUserUnbind(true);
    KRVShadowData::shared().setUserUnbind(false);
    EXPECT_EQ(rebuilds, 1);
    clock->advance(100);
    KRVShadowData::shared().setUserUnbind(true);
    KTScheduler::install(nullptr);
}
