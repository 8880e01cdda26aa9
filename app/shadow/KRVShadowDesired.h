#pragma once

#include "shadow/KRVShadowEnums.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// The two query actions of a desired document. The numbers equal ActionTypeGet and
// ActionTypeTempList.
enum class KRVShaodowAction : qint64 { get_action = 1, tempList_action = 2 };
std::optional<KRVShaodowAction> KRVShaodowActionFromRaw(qint64 raw);

// A fragment of desired state: the dictionary published under "state"/"desired". Each value may
// be unset; getDict emits only what is set, all at one level. Enumerated values are written as
// their numbers, as the oven reads them.
class KRVShadowDesired {
public:
    KRVShadowDesired() = default;
    virtual ~KRVShadowDesired() = default;

    virtual QJsonObject getDict() const;

    std::optional<qint64> action() const { return m_action; }
    void setAction(std::optional<qint64> v) { m_action = std::move(v); }
    std::optional<qint64> downPipeEnable() const { return m_downPipeEnable; }
    void setDownPipeEnable(std::optional<qint64> v) { m_downPipeEnable = std::move(v); }
    std::optional<qint64> downPipeTemp() const { return m_downPipeTemp; }
    void setDownPipeTemp(std::optional<qint64> v) { m_downPipeTemp = std::move(v); }
    std::optional<qint64> downPipeTime() const { return m_downPipeTime; }
    void setDownPipeTime(std::optional<qint64> v) { m_downPipeTime = std::move(v); }
    std::optional<OvenHotWindEnable> hotWindEnable() const { return m_hotWindEnable; }
    void setHotWindEnable(std::optional<OvenHotWindEnable> v) { m_hotWindEnable = std::move(v); }
    std::optional<qint64> probeTargetTemp() const { return m_probeTargetTemp; }
    void setProbeTargetTemp(std::optional<qint64> v) { m_probeTargetTemp = std::move(v); }
    std::optional<CookingStatus> recipeCookingStatus() const { return m_recipeCookingStatus; }
    void setRecipeCookingStatus(std::optional<CookingStatus> v) { m_recipeCookingStatus = std::move(v); }
    std::optional<qint64> recipeGear() const { return m_recipeGear; }
    void setRecipeGear(std::optional<qint64> v) { m_recipeGear = std::move(v); }
    std::optional<CookingMode> recipeMenu() const { return m_recipeMenu; }
    void setRecipeMenu(std::optional<CookingMode> v) { m_recipeMenu = std::move(v); }
    const std::optional<QString>& recipeName() const { return m_recipeName; }
    void setRecipeName(std::optional<QString> v) { m_recipeName = std::move(v); }
    std::optional<qint64> startFromMobile() const { return m_startFromMobile; }
    void setStartFromMobile(std::optional<qint64> v) { m_startFromMobile = std::move(v); }
    std::optional<qint64> upPipeEnable() const { return m_upPipeEnable; }
    void setUpPipeEnable(std::optional<qint64> v) { m_upPipeEnable = std::move(v); }
    std::optional<qint64> upPipeTemp() const { return m_upPipeTemp; }
    void setUpPipeTemp(std::optional<qint64> v) { m_upPipeTemp = std::move(v); }
    std::optional<qint64> upPipeTime() const { return m_upPipeTime; }
    void setUpPipeTime(std::optional<qint64> v) { m_upPipeTime = std::move(v); }

private:
    std::optional<qint64> m_action;
    std::optional<qint64> m_downPipeEnable;
    std::optional<qint64> m_downPipeTemp;
    std::optional<qint64> m_downPipeTime;
    std::optional<OvenHotWindEnable> m_hotWindEnable;
    std::optional<qint64> m_probeTargetTemp;
    std::optional<CookingStatus> m_recipeCookingStatus;
    std::optional<qint64> m_recipeGear;
    std::optional<CookingMode> m_recipeMenu;
    std::optional<QString> m_recipeName;
    std::optional<qint64> m_startFromMobile;
    std::optional<qint64> m_upPipeEnable;
    std::optional<qint64> m_upPipeTemp;
    std::optional<qint64> m_upPipeTime;
};

// The whole-shadow query: {"action": 1}.
class KRVShadowGetDesired : public KRVShadowDesired {
public:
    KRVShadowGetDesired();
    // Only "action", and only while it is set; the other inherited values never appear.
    QJsonObject getDict() const override;
};

// The temperature-list query: {"action": 2}.
class KRVShadowTempListDesired : public KRVShadowDesired {
public:
    KRVShadowTempListDesired();
    QJsonObject getDict() const override;
};
