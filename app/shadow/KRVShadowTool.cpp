/*
 * Picks the desired fragment for a cooking menu number and supplies the wall-clock timestamp. Only
 * "recipeMenu" is read from the dictionary; its other entries never reach the fragment. Bake and
 * roast get fixed settings here, while the other modes are returned just as their constructors
 * leave them. The caller owns the result and must check it for null.
 */
#include "shadow/KRVShadowTool.h"

#include "shadow/KRVJson.h"
#include "shadow/KRVShadowModeDesired.h"

#include "KTScheduler.h"

qint64 KRVShadowTool::getTimestamp() {
    return KTScheduler::shared().wallNow();
}

std::unique_ptr<KRVShadowDesired> KRVShadowTool::getCookDesiredByDictWithDict(const QJsonObject& dict) {
    // Kept as a 64-bit number rather than cast to the enum, so an out-of-range value reaches the
    // default case unchanged.
    const qint64 menu = KRVJson::integer(dict.value(QLatin1String("recipeMenu")), CookingModeNone);
    // A null string for each constructor setting: the menu number decides the fragment's type, not
    // its settings.
    const QString none;
    switch (menu) {
    case CookingModeNone:
        return std::make_unique<KRVShadowGetDesired>();
    case CookingModeAirFry:
        return std::make_unique<KRVShadowAirfryDesired>(none, none, none, none);
    case CookingModeSlowCook:
        return std::make_unique<KRVShadowSlowCookDesired>(none, none, none, none);
    case CookingModeReheat:
        return std::make_unique<KRVShadowReheatDesired>(none);
    case CookingModeKeepWarm:
        return std::make_unique<KRVShadowKeepWarmDesired>();
    case CookingModeDehydrate:
        return std::make_unique<KRVShadowDehydrateDesired>(none, none, none, none);
    case CookingModeProof:
        return std::make_unique<KRVShadowProofDesired>(none, none, none);
    case CookingModeBroil:
        return std::make_unique<KRVShadowBroilDesired>();
    case CookingModeBake:
    case CookingModeRoast: {
        // Both start the same lower-element bake; the oven takes its settings from these values.
        std::unique_ptr<KRVShadowDesired> desired;
        if (menu == CookingModeBake)
            desired = std::make_unique<KRVShadowRoastDesired>();
        else
            desired = std::make_unique<KRVShadowBakeDesired>();
        desired->setDownPipeEnable(1);
        desired->setDownPipeTemp(175);
        desired->setDownPipeTime(600);
        desired->setRecipeCookingStatus(CookingStatusCooking);
        // Set for roast as well, so a roast request also goes out under the bake number and name.
        desired->setRecipeMenu(CookingModeBake);
        desired->setRecipeName(QStringLiteral("烘焙"));
        desired->setStartFromMobile(1);
        return desired;
    }
    case CookingModeRecipe:
        return std::make_unique<KRVShadowRecipeDesired>();
    case CookingModeToast:
        return std::make_unique<KRVShadowToastDesired>();
    case CookingModeClean:
        return std::make_unique<KRVShadowCleanDesired>();
    default:
        return nullptr;
    }
}
