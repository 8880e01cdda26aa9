// The pages of this folder that others open by class name.
#include "binding/KOBindPreviewViewController.h"
#include "binding/KODeviceAboutController.h"
#include "binding/KODeviceEditNameController.h"
#include "binding/KODeviceFeedBackController.h"
#include "binding/KODeviceMenuController.h"
#include "binding/KODeviceRemindController.h"
#include "binding/KODeviceShareController.h"
#include "binding/KODeviceSpecificationsController.h"
#include "widgets/KOPageFactory.h"

namespace {
// The initialiser runs this function while the program's static objects are set up, so the pages
// can be made by name without any call from elsewhere; the returned true just gives the constant a
// value. The order of such set-up between source files is not fixed, so registerClass must not
// depend on another file's globals being ready. The text has to match what callers pass to
// KOPageFactory::create, and the compiler does not compare them.
const bool kBindingPagesRegistered = [] {
    KOPageFactory::registerClass<KOBindPreviewViewController>(QStringLiteral("KOBindPreviewViewController"));
    KOPageFactory::registerClass<KODeviceMenuController>(QStringLiteral("KODeviceMenuController"));
    KOPageFactory::registerClass<KODeviceEditNameController>(QStringLiteral("KODeviceEditNameController"));
    KOPageFactory::registerClass<KODeviceRemindController>(QStringLiteral("KODeviceRemindController"));
    KOPageFactory::registerClass<KODeviceAboutController>(QStringLiteral("KODeviceAboutController"));
    KOPageFactory::registerClass<KODeviceShareController>(QStringLiteral("KODeviceShareController"));
    KOPageFactory::registerClass<KODeviceFeedBackController>(QStringLiteral("KODeviceFeedBackController"));
    KOPageFactory::registerClass<KODeviceSpecificationsController>(
        QStringLiteral("KODeviceSpecificationsController"));
    return true;
}();
} // namespace
