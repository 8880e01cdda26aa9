// The pages of this folder that others open by class name.
#include "mine/KOAppAboutController.h"
#include "mine/KOAppLanguageViewController.h"
#include "mine/KOAppSetupController.h"
#include "mine/KOInfoWebVC.h"
#include "mine/KOInfosEditController.h"
#include "mine/KOMineViewController.h"
#include "widgets/KOPageFactory.h"

namespace {
const bool kMinePagesRegistered = [] {
    KOPageFactory::registerClass(QStringLiteral("KOMineViewController"),
                                 []() -> KTViewController* { return new KOMineViewController; });
    KOPageFactory::registerClass(QStringLiteral("KOAppSetupController"),
                                 []() -> KTViewController* { return new KOAppSetupController; });
    KOPageFactory::registerClass(QStringLiteral("KOAppLanguageViewController"),
                                 []() -> KTViewController* { return new KOAppLanguageViewController; });
    KOPageFactory::registerClass(QStringLiteral("KOAppAboutController"),
                                 []() -> KTViewController* { return new KOAppAboutController; });
    KOPageFactory::registerClass(QStringLiteral("KOInfosEditController"),
                                 []() -> KTViewController* { return new KOInfosEditController; });
    KOPageFactory::registerClass(QStringLiteral("KOInfoWebVC"),
                                 []() -> KTViewController* { return new KOInfoWebVC; });
    return true;
}();
} // namespace
