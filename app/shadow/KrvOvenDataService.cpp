/*
 * Looks up a cooking mode's Chinese title in a fixed switch. The service holds no state, so the
 * shared instance and a separately constructed one give the same answers. A new mode needs its own
 * case here, or its title comes back empty.
 */
#include "shadow/KrvOvenDataService.h"

#include "shadow/KRVShadowEnums.h"

KrvOvenDataService& KrvOvenDataService::shared() {
    static KrvOvenDataService service;
    return service;
}

QString KrvOvenDataService::getCookingModeNameWithModeId(qint64 modeId) const {
    switch (modeId) {
    case CookingModeAirFry:
        return QStringLiteral("空气炸");
    case CookingModeSlowCook:
        return QStringLiteral("慢炖");
    case CookingModeReheat:
        return QStringLiteral("翻热");
    case CookingModeKeepWarm:
        return QStringLiteral("保温");
    case CookingModeDehydrate:
        return QStringLiteral("烘干");
    case CookingModeProof:
        return QStringLiteral("发酵");
    case CookingModeBroil:
        return QStringLiteral("炙烤");
    case CookingModeBake:
        return QStringLiteral("烘焙");
    case CookingModeRoast:
        return QStringLiteral("烘烤");
    case CookingModeRecipe:
        return QStringLiteral("菜谱");
    case CookingModeToast:
        return QStringLiteral("烤吐司");
    case CookingModeClean:
        return QStringLiteral("清洁");
    // Callers detect an unknown mode with isEmpty(), as no error is reported.
    default:
        return QString();
    }
}
