// The pages of this folder that others open by class name.
#include "recipes/KOMenuHomeViewController.h"
#include "recipes/KORecipeSearchController.h"
#include "widgets/KOPageFactory.h"

namespace {
const bool kRecipesPagesRegistered = [] {
    KOPageFactory::registerClass(QStringLiteral("KOMenuHomeViewController"),
                                 []() -> KTViewController* { return new KOMenuHomeViewController; });
    KOPageFactory::registerClass(QStringLiteral("KORecipeSearchController"),
                                 []() -> KTViewController* { return new KORecipeSearchController; });
    return true;
}();
} // namespace
