// The pages of this folder that others open by class name.
#include "mine/KOAppAboutController.h"
#include "mine/KOAppLanguageViewController.h"
#include "mine/KOAppSetupController.h"
#include "mine/KOInfoWebVC.h"
#include "mine/KOInfosEditController.h"
#include "mine/KOMineViewController.h"
#include "widgets/KOPageFactory.h"

namespace {
// The lambda runs while static objects are initialised, and the constant exists only to trigger
// it. The names are plain strings, so renaming a class does not change the name it is opened by;
// string and callers must be kept in step by hand.
const bool kMinePagesRegistered = [] {
    KOPageFactory::registerClass<KOMineViewController>(QStringLiteral("KOMineViewController"));
    KOPageFactory::registerClass<KOAppSetupController>(QStringLiteral("KOAppSetupController"));
    KOPageFactory::registerClass<KOAppLanguageViewController>(QStringLiteral("KOAppLanguageViewController"));
    KOPageFactory::registerClass<KOAppAboutController>(QStringLiteral("KOAppAboutController"));
    KOPageFactory::registerClass<KOInfosEditController>(QStringLiteral("KOInfosEditController"));
    KOPageFactory::registerClass<KOInfoWebVC>(QStringLiteral("KOInfoWebVC"));
    return true;
}();
} // namespace
