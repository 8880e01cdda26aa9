#include "recipedetail/KOMenuStartFlow.h"

#include "cooking/KOCookingViewModel.h"
#include "recipes/KOMenuViewModel.h"
#include "shadow/KOShadowStatus.h"
#include "shadow/KRVShadowEnums.h"

#include <KTLocalization.h>

KOMenuStartDecision KOMenuStartFlow::decide(const KOMenuOvenState& oven, int networkStatus,
                                            const QJsonObject& datasource,
                                            const KOMenuProgrammeChoice& programme) {
    KOMenuStartDecision d;
    // An oven the phone cannot start goes to the oven tab, which shows why; that ends the tap.
    // Going on would start the oven behind the page that has just been left.
    static const QList<qint64> kMenuStartUnavailable{2, 4, 3, 5};
    if (!oven.isOnline() || oven.errorValue > 0 || networkStatus == -1 || networkStatus == 0 ||
        oven.recipeMenuValue == 12 || kMenuStartUnavailable.contains(oven.ovenStatusValue)) {
        d.redirect = true;
        return d;
    }
    if (KOShadowStatus::checkDeviceIsWorkingWithActionType(oven.actionValue, oven.ovenStatusValue)) {
        d.tip = KOLocalized(QStringLiteral("烤箱工作中"));
        return d;
    }
    if (oven.remoteControlValue == 1) {
        d.alertTitle = KOLocalized(QStringLiteral("烤箱已禁止远程控制"));
        d.alertMessage =
            KOLocalized(QStringLiteral("您无法对烤箱进行任何远程操作。可在烤箱的\"设置-远程控制\"中修改。"));
        return d;
    }
    // Status 6 is the probe overheating and 7 the oven, as the shadow and the oven tab read them.
    if (oven.ovenStatusValue == OvenStatusProbeOverheat || oven.ovenStatusValue == OvenStatusOvenOverheat) {
        std::tie(d.alertTitle, d.alertMessage) =
            KOCookingViewModel::overheatTexts(oven.ovenStatusValue, false);
        return d;
    }
    if (oven.doorValue == 1) {
        d.alertTitle = KOLocalized(QStringLiteral("箱门未关闭，请先关闭箱门"));
        return d;
    }
    // The programme of the chosen weight and doneness; when none fits the choice there is nothing
    // to start (an older programme would cook the wrong weight).
    if (!programme.matched)
        return d;
    const std::optional<QJsonObject> fragment =
        KOMenuViewModel::getRecipeControlByRecipeData(datasource, programme.index);
    if (oven.loadedFoodValue == 0) {
        // The oven takes the programme and waits for the food. Without a usable programme there is
        // nothing to start: a bare start would leave the oven with no recipe at all.
        if (!fragment)
            return d;
        d.readyAlert = true;
        d.control = *fragment;
        d.control.insert(QStringLiteral("recipeCookingStatus"), 10);
        d.send = true;
        return d;
    }
    if (programme.opts && programme.opts->probeEnable && oven.probeInsertValue == 0) {
        d.probePrompt = true;
        return d;
    }
    if (!programme.opts || !fragment)
        return d;
    d.control = *fragment;
    d.send = true;
    return d;
}
