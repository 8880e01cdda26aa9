#include "recipedetail/KOMenuStartFlow.h"

#include <KTJson.h>

#include "recipes/KOMenuViewModel.h"

#include <KTLocalization.h>

KOMenuOvenState KOMenuOvenState::fromShadow(const QJsonObject& shadow) {
    KOMenuOvenState s;
    if (shadow.isEmpty())
        return s;
    // The gateway adds "device_status"; a reported shadow without it is from an online oven.
    s.device_status_value = shadow.contains(QStringLiteral("device_status"))
                                ? KTJson::integer(shadow.value(QStringLiteral("device_status")), 0)
                                : 1;
    const QJsonObject device = shadow.value(QStringLiteral("device")).toObject();
    const QJsonObject control = shadow.value(QStringLiteral("control")).toObject();
    s.errorValue = KTJson::integer(device.value(QStringLiteral("error")), 0);
    s.recipeMenuValue = KTJson::integer(control.value(QStringLiteral("recipeMenu")), 0);
    s.ovenStatusValue = KTJson::integer(device.value(QStringLiteral("ovenStatus")), 0);
    s.actionValue = KTJson::integer(shadow.value(QStringLiteral("action")), 0);
    s.remoteControlValue = KTJson::integer(device.value(QStringLiteral("remoteControl")), 0);
    s.doorValue = KTJson::integer(device.value(QStringLiteral("door")), 0);
    s.loadedFoodValue = KTJson::integer(device.value(QStringLiteral("loadedFood")), 0);
    s.probeInsertValue = KTJson::integer(device.value(QStringLiteral("probeInsert")), 0);
    s.cookingStatusValue = KTJson::integer(device.value(QStringLiteral("cookingStatus")), 0);
    return s;
}

bool KOMenuStartFlow::checkDeviceIsWorkingWithActionType(qint64 action, qint64 ovenStatus) {
    return ovenStatus == 1 || (ovenStatus == 0 && action == 4);
}

bool KOMenuStartFlow::confirmsStart(qint64 cookingStatus) {
    static const QList<qint64> notRunning{0, 6, 8, 10, 11};
    return !notRunning.contains(cookingStatus);
}

KOMenuStartDecision KOMenuStartFlow::decide(const KOMenuOvenState& oven, int networkStatus,
                                            const QJsonObject& datasource,
                                            const std::optional<KOMenuOptsModel>& opts,
                                            qint32 preferenceIndex) {
    KOMenuStartDecision d;
    // Each redirect check runs whatever the one before it found.
    if (oven.device_status_value != 1)
        ++d.redirects;
    if (oven.errorValue > 0)
        ++d.redirects;
    if (networkStatus == -1 || networkStatus == 0)
        ++d.redirects;
    if (oven.recipeMenuValue == 12)
        ++d.redirects;
    for (qint64 status : {2, 4, 3, 5})
        if (oven.ovenStatusValue == status)
            ++d.redirects;
    if (checkDeviceIsWorkingWithActionType(oven.actionValue, oven.ovenStatusValue)) {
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
    if (oven.ovenStatusValue == 6) {
        d.alertTitle = KOLocalized(QStringLiteral("食物探针过热"));
        d.alertMessage = KOLocalized(
            QStringLiteral("为避免探针损坏，烹饪已停止。请佩戴手套拔出探针，待探针充分冷却后再进行烹饪。"));
        return d;
    }
    if (oven.ovenStatusValue == 7) {
        d.alertTitle = KOLocalized(QStringLiteral("烤箱过热"));
        d.alertMessage =
            KOLocalized(QStringLiteral("请勿遮挡烤箱四周通风孔，在烤箱冷却的过程中请不要拔掉插头。"));
        return d;
    }
    if (oven.doorValue == 1) {
        d.alertTitle = KOLocalized(QStringLiteral("箱门未关闭，请先关闭箱门"));
        return d;
    }
    const std::optional<QJsonObject> fragment =
        KOMenuViewModel::getRecipeControlByRecipeData(datasource, preferenceIndex);
    if (oven.loadedFoodValue == 0) {
        // The oven takes the programme and waits for the food. Without a usable programme there is
        // nothing to start: a bare start would leave the oven with no recipe at all.
        d.readyAlert = true;
        if (!fragment)
            return d;
        d.control = *fragment;
        d.control.insert(QStringLiteral("recipeCookingStatus"), 10);
        d.send = true;
        return d;
    }
    if (opts && opts->probeEnable && oven.probeInsertValue == 0) {
        d.probePrompt = true;
        return d;
    }
    if (!opts || !fragment)
        return d;
    d.control = *fragment;
    d.send = true;
    return d;
}
