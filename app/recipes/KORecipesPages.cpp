// The pages of this folder that others open by class name.
#include "recipes/KOMenuHomeViewController.h"
#include "recipes/KORecipeSearchController.h"
#include "widgets/KOPageFactory.h"

namespace {
const bool kRecipesPagesRegistered = [] {
    KOPageFactory::registerClass<KOMenuHomeViewController>(QStringLiteral("KOMenuHomeViewController"));
    KOPageFactory::registerClass<KORecipeSearchController>(QStringLiteral("KORecipeSearchController"));
    return true;
}();
} // namespace
