#pragma once

#include "shadow/KRVShadowDesired.h"

#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

// Per-mode desired fragments. Each carries its mode as a decimal text in "cookingMode", fixed
// when made; several carry "4" rather than their own mode's number, as the oven firmware they
// were written for expected. Their getDict never includes the inherited values.

// A fragment that carries nothing but its mode text: {"cookingMode": the text}.
class KRVShadowFixedModeDesired : public KRVShadowDesired {
public:
    const QString& cookingMode() const { return m_cookingMode; }
    QJsonObject getDict() const override;

protected:
    explicit KRVShadowFixedModeDesired(const QString& cookingMode) : m_cookingMode(cookingMode) {}

private:
    const QString m_cookingMode;
};

class KRVShadowRecipeDesired : public KRVShadowFixedModeDesired {
public:
    KRVShadowRecipeDesired() : KRVShadowFixedModeDesired(QStringLiteral("4")) {}
};

class KRVShadowRoastDesired : public KRVShadowFixedModeDesired {
public:
    KRVShadowRoastDesired() : KRVShadowFixedModeDesired(QStringLiteral("4")) {}
};

class KRVShadowCleanDesired : public KRVShadowFixedModeDesired {
public:
    KRVShadowCleanDesired() : KRVShadowFixedModeDesired(QStringLiteral("4")) {}
};

class KRVShadowBakeDesired : public KRVShadowFixedModeDesired {
public:
    KRVShadowBakeDesired() : KRVShadowFixedModeDesired(QStringLiteral("4")) {}
};

class KRVShadowToastDesired : public KRVShadowFixedModeDesired {
public:
    KRVShadowToastDesired() : KRVShadowFixedModeDesired(QStringLiteral("4")) {}
};

class KRVShadowKeepWarmDesired : public KRVShadowFixedModeDesired {
public:
    KRVShadowKeepWarmDesired() : KRVShadowFixedModeDesired(QStringLiteral("4")) {}
};

class KRVShadowBroilDesired : public KRVShadowFixedModeDesired {
public:
    KRVShadowBroilDesired() : KRVShadowFixedModeDesired(QStringLiteral("4")) {}
};

class KRVShadowReheatDesired : public KRVShadowDesired {
public:
    explicit KRVShadowReheatDesired(const QString& timeRange);
    const QString& cookingMode() const { return m_cookingMode; }
    const QString& timeRange() const { return m_timeRange; }
    void setTimeRange(const QString& v) { m_timeRange = v; }
    // Always an empty dictionary.
    QJsonObject getDict() const override;

private:
    const QString m_cookingMode = QStringLiteral("3");
    QString m_timeRange;
};

class KRVShadowDehydrateDesired : public KRVShadowDesired {
public:
    KRVShadowDehydrateDesired(const QString& cavityTemperature, const QString& timeRange, const QString& step,
                              const QString& probeTemperature);
    const QString& cookingMode() const { return m_cookingMode; }
    const QString& cavityTemperature() const { return m_cavityTemperature; }
    void setCavityTemperature(const QString& v) { m_cavityTemperature = v; }
    const QString& timeRange() const { return m_timeRange; }
    void setTimeRange(const QString& v) { m_timeRange = v; }
    const QString& step() const { return m_step; }
    void setStep(const QString& v) { m_step = v; }
    const QString& probeTemperature() const { return m_probeTemperature; }
    void setProbeTemperature(const QString& v) { m_probeTemperature = v; }
    // Always an empty dictionary.
    QJsonObject getDict() const override;

private:
    const QString m_cookingMode = QStringLiteral("5");
    QString m_cavityTemperature;
    QString m_timeRange;
    QString m_step;
    QString m_probeTemperature;
};

// The heating-level fragments (slow cook, air fry): mode "2", the level, time, step and probe
// target; their dictionary is always empty.
class KRVShadowHeatingLevelDesired : public KRVShadowDesired {
public:
    KRVShadowHeatingLevelDesired(const QString& heatingUpLevel, const QString& timeRange, const QString& step,
                                 const QString& probeTemperature);
    const QString& cookingMode() const { return m_cookingMode; }
    const QString& heatingUpLevel() const { return m_heatingUpLevel; }
    void setHeatingUpLevel(const QString& v) { m_heatingUpLevel = v; }
    const QString& timeRange() const { return m_timeRange; }
    void setTimeRange(const QString& v) { m_timeRange = v; }
    const QString& step() const { return m_step; }
    void setStep(const QString& v) { m_step = v; }
    const QString& probeTemperature() const { return m_probeTemperature; }
    void setProbeTemperature(const QString& v) { m_probeTemperature = v; }
    QJsonObject getDict() const override;

private:
    const QString m_cookingMode = QStringLiteral("2");
    QString m_heatingUpLevel;
    QString m_timeRange;
    QString m_step;
    QString m_probeTemperature;
};

class KRVShadowSlowCookDesired : public KRVShadowHeatingLevelDesired {
public:
    using KRVShadowHeatingLevelDesired::KRVShadowHeatingLevelDesired;
};

class KRVShadowProofDesired : public KRVShadowDesired {
public:
    KRVShadowProofDesired(const QString& cavityTemperature, const QString& timeRange, const QString& step);
    const QString& cookingMode() const { return m_cookingMode; }
    const QString& cavityTemperature() const { return m_cavityTemperature; }
    void setCavityTemperature(const QString& v) { m_cavityTemperature = v; }
    const QString& timeRange() const { return m_timeRange; }
    void setTimeRange(const QString& v) { m_timeRange = v; }
    const QString& step() const { return m_step; }
    void setStep(const QString& v) { m_step = v; }
    // Always an empty dictionary.
    QJsonObject getDict() const override;

private:
    const QString m_cookingMode = QStringLiteral("6");
    QString m_cavityTemperature;
    QString m_timeRange;
    QString m_step;
};

class KRVShadowAirfryDesired : public KRVShadowHeatingLevelDesired {
public:
    using KRVShadowHeatingLevelDesired::KRVShadowHeatingLevelDesired;
};

// A cancel fragment: "cookingMode" starts as the empty text and may be unset.
class KRVShadowCancelDesired : public KRVShadowDesired {
public:
    KRVShadowCancelDesired() = default;
    const std::optional<QString>& cookingMode() const { return m_cookingMode; }
    void setCookingMode(std::optional<QString> v) { m_cookingMode = std::move(v); }
    // {"cookingMode": the text} while set, else an empty dictionary.
    QJsonObject getDict() const override;

private:
    std::optional<QString> m_cookingMode = QString();
};

// Wraps a fragment as {"desired": its dictionary}, for the fragment kinds that take part in a
// desired document; any other kind gives an empty dictionary.
class KRVDesiredFactory {
public:
    KRVDesiredFactory() = default;
    QJsonObject getDesiredDict(const KRVShadowDesired& desired) const;
};
