// The pages of this folder that others open by class name.
#include "shell/KOChangeEnvViewController.h"
#include "shell/KOTabBarController.h"
#include "widgets/KOPageFactory.h"

namespace {
const bool kShellPagesRegistered = [] {
    KOPageFactory::registerClass(QStringLiteral("KOTabBarController"),
                                 []() -> KTViewController* { return new KOTabBarController; });
    KOPageFactory::registerClass(QStringLiteral("KOChangeEnvViewController"),
                                 []() -> KTViewController* { return new KOChangeEnvViewController; });
    return true;
}();
} // namespace
