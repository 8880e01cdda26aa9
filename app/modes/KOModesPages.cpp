// The pages of this folder that others open by class name.
#include "modes/KOQuilOvenFunController.h"
#include "modes/KOQuilOvenMenuController.h"
#include "widgets/KOPageFactory.h"

namespace {
const bool kModesPagesRegistered = [] {
    KOPageFactory::registerClass<KOQuilOvenMenuController>(QStringLiteral("KOQuilOvenMenuController"));
    KOPageFactory::registerClass<KOQuilOvenFunController>(QStringLiteral("KOQuilOvenFunController"));
    return true;
}();
} // namespace
