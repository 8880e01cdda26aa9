/*
 * Reads the control dictionary of a report into a new record, and decides whether a live-video
 * user text belongs to a given member. Each field is looked up under its own key and goes through
 * the KRVJson helper for its kind: integer, enumeration, text or nested object. The record it is
 * called on stays unchanged, so a caller has to keep the returned one.
 */
#include "shadow/KRVControl.h"

#include "shadow/KRVJson.h"

// This is a replacement, not a merge: a key missing from dict takes its fallback and not the value
// held before, so pass the whole control dictionary.
KRVControl KRVControl::upDateControlWithDict(const QJsonObject& dict) const {
    KRVControl control;
    // The nested read is called on the present recipeCtrl, the one place where the old record
    // takes part.
    control.m_recipeCtrl =
        m_recipeCtrl.upDateCtrlWithDict(KRVJson::object(dict.value(QLatin1String("recipeCtrl"))));
    control.m_updateTimeNow = KRVJson::integer(dict.value(QLatin1String("updateTimeNow")), 0);
    control.m_optType = KRVJson::enumeration<CookingOptType>(dict.value(QLatin1String("optType")));
    control.m_downPipeEnable = KRVJson::integer(dict.value(QLatin1String("downPipeEnable")), 0);
    control.m_upPipeEnable = KRVJson::integer(dict.value(QLatin1String("upPipeEnable")), 0);
    control.m_upPipeTemp = KRVJson::integer(dict.value(QLatin1String("upPipeTemp")), 0);
    control.m_upPipeTime = KRVJson::integer(dict.value(QLatin1String("upPipeTime")), 0);
    control.m_recipeGear = KRVJson::integer(dict.value(QLatin1String("recipeGear")), 0);
    control.m_currentCookingTime = KRVJson::integer(dict.value(QLatin1String("currentCookingTime")), 0);
    control.m_cookFinishedTime = KRVJson::integer(dict.value(QLatin1String("cookFinishedTime")), 0);
    // An unknown number keeps the fan on, the oven's usual state while cooking.
    control.m_hotWindEnable = KRVJson::enumeration<OvenHotWindEnable>(
        dict.value(QLatin1String("hotWindEnable")), OvenHotWindEnableOn);
    control.m_preheatBeginTemp = KRVJson::integer(dict.value(QLatin1String("preheatBeginTemp")), 0);
    control.m_preheatEnable = KRVJson::integer(dict.value(QLatin1String("preheatEnable")), 0);
    control.m_probeTime = KRVJson::integer(dict.value(QLatin1String("probeTime")), 0);
    control.m_probeTargetTemp = KRVJson::integer(dict.value(QLatin1String("probeTargetTemp")), 0);
    control.m_probeBeginTemp = KRVJson::integer(dict.value(QLatin1String("probeBeginTemp")), 0);
    control.m_probeEnable = KRVJson::integer(dict.value(QLatin1String("probeEnable")), 0);
    control.m_recipeMenu = KRVJson::enumeration<CookingMode>(dict.value(QLatin1String("recipeMenu")));
    control.m_timeNow = KRVJson::integer(dict.value(QLatin1String("timeNow")), 0);
    control.m_startCookingTime = KRVJson::integer(dict.value(QLatin1String("startCookingTime")), 0);
    control.m_userMemberId = KRVJson::text(dict.value(QLatin1String("userMemberId")));
    control.m_userMemberNickname = KRVJson::text(dict.value(QLatin1String("userMemberNickname")));
    control.m_pullLiveIp = KRVJson::text(dict.value(QLatin1String("pullLiveIp")));
    // KOControlViewModel tells a null string from an empty one here and publishes nil for null, so
    // keep that difference.
    control.m_pullLiveUser = KRVJson::text(dict.value(QLatin1String("pullLiveUser")));
    control.m_recipeId = KRVJson::integer(dict.value(QLatin1String("recipeId")), 0);
    control.m_cookParamsIndex = KRVJson::integer(dict.value(QLatin1String("cookParamsIndex")), 0);
    control.m_recipeStep = KRVJson::text(dict.value(QLatin1String("recipeStep")));
    control.m_programsCookMode = KRVJson::integer(dict.value(QLatin1String("programsCookMode")), 0);
    return control;
}

bool KRVControl::isViewer(const QString& pullLiveUser, const QString& memberId) {
    // Without this check an empty id would match an empty pullLiveUser, or one that starts with
    // "$".
    if (memberId.isEmpty())
        return false;
    // The id must match whole, so "12" is not the viewer "123$Li".
    const qsizetype separator = pullLiveUser.indexOf(QLatin1Char('$'));
    // For "123$Li" the separator is at 3 and left(3) gives "123". Without a "$" indexOf returns -1
    // and the whole text is compared. Only the first "$" splits, so the part after it may hold
    // more.
    return (separator < 0 ? pullLiveUser : pullLiveUser.left(separator)) == memberId;
}
