// The pages of this folder that others open by class name.
#include "recipedetail/KOMenuDetailController.h"
#include "widgets/KOPageFactory.h"

namespace {
const bool kRecipeDetailPagesRegistered = [] {
    KOPageFactory::registerClass<KOMenuDetailController>(QStringLiteral("KOMenuDetailController"));
    return true;
}();
} // namespace
