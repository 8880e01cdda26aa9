// The pages of this folder that others open by class name.
#include "shell/KOChangeEnvViewController.h"
#include "shell/KOTabBarController.h"
#include "widgets/KOPageFactory.h"

namespace {
const bool kShellPagesRegistered = [] {
    KOPageFactory::registerClass<KOTabBarController>(QStringLiteral("KOTabBarController"));
    KOPageFactory::registerClass<KOChangeEnvViewController>(QStringLiteral("KOChangeEnvViewController"));
    return true;
}();
} // namespace
