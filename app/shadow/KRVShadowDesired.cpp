/*
 * Turns a fragment's optional values into a JSON object, leaving unset ones out so that absence
 * stays distinct from zero. The base class emits every set value, while the two query fragments
 * choose their action on construction and override the conversion to emit that action alone.
 */
#include "shadow/KRVShadowDesired.h"

// Matches 1 and 2 one by one; any other number, such as 0 or 3, gives nullopt instead of being
// cast to a value without an enumerator.
std::optional<KRVShaodowAction> KRVShaodowActionFromRaw(qint64 raw) {
    if (raw == 1)
        return KRVShaodowAction::get_action;
    if (raw == 2)
        return KRVShaodowAction::tempList_action;
    return std::nullopt;
}

QJsonObject KRVShadowDesired::getDict() const {
    QJsonObject dict;
    if (m_action)
        dict.insert(QLatin1String("action"), *m_action);
    if (m_downPipeEnable)
        dict.insert(QLatin1String("downPipeEnable"), *m_downPipeEnable);
    if (m_downPipeTemp)
        dict.insert(QLatin1String("downPipeTemp"), *m_downPipeTemp);
    if (m_downPipeTime)
        dict.insert(QLatin1String("downPipeTime"), *m_downPipeTime);
    // Enumerated values are cast to qint64 so that they are inserted as numbers:
    // OvenHotWindEnableOn goes out as 1.
    if (m_hotWindEnable)
        dict.insert(QLatin1String("hotWindEnable"), qint64(*m_hotWindEnable));
    if (m_probeTargetTemp)
        dict.insert(QLatin1String("probeTargetTemp"), *m_probeTargetTemp);
    if (m_recipeCookingStatus)
        dict.insert(QLatin1String("recipeCookingStatus"), qint64(*m_recipeCookingStatus));
    if (m_recipeGear)
        dict.insert(QLatin1String("recipeGear"), *m_recipeGear);
    if (m_recipeMenu)
        dict.insert(QLatin1String("recipeMenu"), qint64(*m_recipeMenu));
    if (m_recipeName)
        dict.insert(QLatin1String("recipeName"), *m_recipeName);
    if (m_startFromMobile)
        dict.insert(QLatin1String("startFromMobile"), *m_startFromMobile);
    if (m_upPipeEnable)
        dict.insert(QLatin1String("upPipeEnable"), *m_upPipeEnable);
    if (m_upPipeTemp)
        dict.insert(QLatin1String("upPipeTemp"), *m_upPipeTemp);
    if (m_upPipeTime)
        dict.insert(QLatin1String("upPipeTime"), *m_upPipeTime);
    return dict;
}

namespace {

// Takes the optional itself, because setAction can still clear or change a query's action after
// construction; a cleared one gives an empty object.
QJsonObject actionOnly(const std::optional<qint64>& action) {
    QJsonObject dict;
    if (action)
        dict.insert(QLatin1String("action"), *action);
    return dict;
}

} // namespace

KRVShadowGetDesired::KRVShadowGetDesired() {
    setAction(qint64(KRVShaodowAction::get_action));
}

QJsonObject KRVShadowGetDesired::getDict() const {
    return actionOnly(action());
}

KRVShadowTempListDesired::KRVShadowTempListDesired() {
    setAction(qint64(KRVShaodowAction::tempList_action));
}

QJsonObject KRVShadowTempListDesired::getDict() const {
    return actionOnly(action());
}
