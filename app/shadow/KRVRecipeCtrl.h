#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// The cooking programme of a cloud recipe as the oven reports it under "recipeCtrl": a programme
// holds steps, a step holds positions, a position holds one set of settings. Every reader builds
// a new object from its dictionary and leaves the receiver alone.

// The settings of one position.
class KRVRecipeCtrlOpt {
public:
    KRVRecipeCtrlOpt() = default;

    // "ovenTemp" and "cookTime" are never taken from the dictionary: a read object holds 0 there.
    KRVRecipeCtrlOpt upDateCtrlOptWithDict(const QJsonObject& dict) const;

    bool canGoOn() const { return m_canGoOn; }
    void setCanGoOn(bool v) { m_canGoOn = v; }
    bool probe() const { return m_probe; }
    void setProbe(bool v) { m_probe = v; }
    bool preHeat() const { return m_preHeat; }
    void setPreHeat(bool v) { m_preHeat = v; }
    bool hotWind() const { return m_hotWind; }
    void setHotWind(bool v) { m_hotWind = v; }
    qint64 cookMode() const { return m_cookMode; }
    void setCookMode(qint64 v) { m_cookMode = v; }
    qint64 ovenTemp() const { return m_ovenTemp; }
    void setOvenTemp(qint64 v) { m_ovenTemp = v; }
    qint64 cookTime() const { return m_cookTime; }
    void setCookTime(qint64 v) { m_cookTime = v; }
    qint64 probeTemp() const { return m_probeTemp; }
    void setProbeTemp(qint64 v) { m_probeTemp = v; }
    qint64 preHeatTemp() const { return m_preHeatTemp; }
    void setPreHeatTemp(qint64 v) { m_preHeatTemp = v; }
    // Extra cooking offered after completion, in seconds (with canGoOn).
    qint64 goOnTime() const { return m_goOnTime; }
    void setGoOnTime(qint64 v) { m_goOnTime = v; }
    qint64 cookLevel() const { return m_cookLevel; }
    void setCookLevel(qint64 v) { m_cookLevel = v; }

    bool operator==(const KRVRecipeCtrlOpt&) const = default;

private:
    bool m_canGoOn = false;
    bool m_probe = false;
    bool m_preHeat = false;
    bool m_hotWind = false;
    qint64 m_cookMode = 0;
    qint64 m_ovenTemp = 0;
    qint64 m_cookTime = 0;
    qint64 m_probeTemp = 0;
    qint64 m_preHeatTemp = 0;
    qint64 m_goOnTime = 0;
    qint64 m_cookLevel = 0;
};

// One position of a step.
class KRVRecipeCtrlOpts {
public:
    KRVRecipeCtrlOpts() = default;

    KRVRecipeCtrlOpts upDateCtrlOptsWithDict(const QJsonObject& dict) const;

    qint64 position() const { return m_position; }
    void setPosition(qint64 v) { m_position = v; }
    const KRVRecipeCtrlOpt& opts() const { return m_opts; }
    void setOpts(const KRVRecipeCtrlOpt& v) { m_opts = v; }

    bool operator==(const KRVRecipeCtrlOpts&) const = default;

private:
    qint64 m_position = 0;
    KRVRecipeCtrlOpt m_opts;
};

// One step of the programme.
class KRVRecipeCtrlStep {
public:
    KRVRecipeCtrlStep() = default;

    // A "control_step" that is missing, not an array or holds a non-object anywhere becomes one
    // position read from an empty dictionary; an empty array stays empty.
    KRVRecipeCtrlStep upDateCtrlStepWithDict(const QJsonObject& dict) const;

    qint64 product_id() const { return m_productId; }
    void setProduct_id(qint64 v) { m_productId = v; }
    const QList<KRVRecipeCtrlOpts>& control_step() const { return m_controlStep; }
    void setControl_step(const QList<KRVRecipeCtrlOpts>& v) { m_controlStep = v; }
    qint64 id() const { return m_id; }
    void setId(qint64 v) { m_id = v; }
    qint64 recipe_id() const { return m_recipeId; }
    void setRecipe_id(qint64 v) { m_recipeId = v; }

    bool operator==(const KRVRecipeCtrlStep&) const = default;

private:
    qint64 m_productId = 0;
    QList<KRVRecipeCtrlOpts> m_controlStep;
    qint64 m_id = 0;
    qint64 m_recipeId = 0;
};

// The programme.
class KRVRecipeCtrl {
public:
    KRVRecipeCtrl() = default;

    // "control_steps" follows the same all-or-one-default rule as a step's positions.
    KRVRecipeCtrl upDateCtrlWithDict(const QJsonObject& dict) const;

    qint64 id() const { return m_id; }
    void setId(qint64 v) { m_id = v; }
    const QString& lang() const { return m_lang; }
    void setLang(const QString& v) { m_lang = v; }
    const QString& name() const { return m_name; }
    void setName(const QString& v) { m_name = v; }
    const QList<KRVRecipeCtrlStep>& control_steps() const { return m_controlSteps; }
    void setControl_steps(const QList<KRVRecipeCtrlStep>& v) { m_controlSteps = v; }

    bool operator==(const KRVRecipeCtrl&) const = default;

private:
    qint64 m_id = 0;
    QString m_lang;
    QString m_name;
    QList<KRVRecipeCtrlStep> m_controlSteps;
};
