// The pages of this folder that others open by class name.
#include "modes/KOQuilOvenFunController.h"
#include "modes/KOQuilOvenMenuController.h"
#include "widgets/KOPageFactory.h"

namespace {
const bool kModesPagesRegistered = [] {
    KOPageFactory::registerClass(QStringLiteral("KOQuilOvenMenuController"),
                                 []() -> KTViewController* { return new KOQuilOvenMenuController; });
    KOPageFactory::registerClass(QStringLiteral("KOQuilOvenFunController"),
                                 []() -> KTViewController* { return new KOQuilOvenFunController; });
    return true;
}();
} // namespace
