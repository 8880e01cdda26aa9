// The pages of this folder that others open by class name.
#include "binding/KOBindPreviewViewController.h"
#include "binding/KODeviceAboutController.h"
#include "binding/KODeviceEditNameController.h"
#include "binding/KODeviceFeedBackController.h"
#include "binding/KODeviceMenuController.h"
#include "binding/KODeviceRemindController.h"
#include "binding/KODeviceShareController.h"
#include "widgets/KOPageFactory.h"

namespace {
const bool kBindingPagesRegistered = [] {
    KOPageFactory::registerClass(QStringLiteral("KOBindPreviewViewController"),
                                 []() -> KTViewController* { return new KOBindPreviewViewController; });
    KOPageFactory::registerClass(QStringLiteral("KODeviceMenuController"),
                                 []() -> KTViewController* { return new KODeviceMenuController; });
    KOPageFactory::registerClass(QStringLiteral("KODeviceEditNameController"),
                                 []() -> KTViewController* { return new KODeviceEditNameController; });
    KOPageFactory::registerClass(QStringLiteral("KODeviceRemindController"),
                                 []() -> KTViewController* { return new KODeviceRemindController; });
    KOPageFactory::registerClass(QStringLiteral("KODeviceAboutController"),
                                 []() -> KTViewController* { return new KODeviceAboutController; });
    KOPageFactory::registerClass(QStringLiteral("KODeviceShareController"),
                                 []() -> KTViewController* { return new KODeviceShareController; });
    KOPageFactory::registerClass(QStringLiteral("KODeviceFeedBackController"),
                                 []() -> KTViewController* { return new KODeviceFeedBackController; });
    return true;
}();
} // namespace
