/*
 * Builds the dictionaries of the per-mode fragments and wraps a fragment under "desired".
 * Fixed-mode fragments, and a cancel fragment while its mode is set, give a single "cookingMode"
 * key; the others give an empty object whatever values they hold. The wrapper goes by the runtime
 * class, so a new fragment kind has to be added to its list before it is wrapped.
 */
#include "shadow/KRVShadowModeDesired.h"

namespace {

// The mode goes in as JSON text, "4" and not the number 4.
QJsonObject cookingModeOnly(const QString& cookingMode) {
    QJsonObject dict;
    dict.insert(QLatin1String("cookingMode"), cookingMode);
    return dict;
}

} // namespace

QJsonObject KRVShadowFixedModeDesired::getDict() const {
    return cookingModeOnly(m_cookingMode);
}

KRVShadowReheatDesired::KRVShadowReheatDesired(const QString& timeRange) : m_timeRange(timeRange) {}

QJsonObject KRVShadowReheatDesired::getDict() const {
    return QJsonObject();
}

KRVShadowDehydrateDesired::KRVShadowDehydrateDesired(const QString& cavityTemperature,
                                                     const QString& timeRange, const QString& step,
                                                     const QString& probeTemperature)
    : m_cavityTemperature(cavityTemperature), m_timeRange(timeRange), m_step(step),
      m_probeTemperature(probeTemperature) {}

// The stored texts are reachable through the getters only; none of them enters the dictionary.
QJsonObject KRVShadowDehydrateDesired::getDict() const {
    return QJsonObject();
}

KRVShadowHeatingLevelDesired::KRVShadowHeatingLevelDesired(const QString& heatingUpLevel,
                                                           const QString& timeRange, const QString& step,
                                                           const QString& probeTemperature)
    : m_heatingUpLevel(heatingUpLevel), m_timeRange(timeRange), m_step(step),
      m_probeTemperature(probeTemperature) {}

QJsonObject KRVShadowHeatingLevelDesired::getDict() const {
    return QJsonObject();
}

KRVShadowProofDesired::KRVShadowProofDesired(const QString& cavityTemperature, const QString& timeRange,
                                             const QString& step)
    : m_cavityTemperature(cavityTemperature), m_timeRange(timeRange), m_step(step) {}

QJsonObject KRVShadowProofDesired::getDict() const {
    return QJsonObject();
}

// The test is for presence, not for content: a new cancel fragment holds an empty text and so
// still writes the key, and only setting nullopt leaves it out.
QJsonObject KRVShadowCancelDesired::getDict() const {
    if (m_cookingMode)
        return cookingModeOnly(*m_cookingMode);
    return QJsonObject();
}

// The casts work on the address, so a class that does not match gives null instead of throwing.
// Slow cook is listed by its own class, not by the heating-level base, so air fry does not match
// through that base.
QJsonObject KRVDesiredFactory::getDesiredDict(const KRVShadowDesired& desired) const {
    // Checked in this order; a subclass of one of them matches it too.
    const bool accepted = dynamic_cast<const KRVShadowGetDesired*>(&desired) ||
                          dynamic_cast<const KRVShadowCancelDesired*>(&desired) ||
                          dynamic_cast<const KRVShadowKeepWarmDesired*>(&desired) ||
                          dynamic_cast<const KRVShadowProofDesired*>(&desired) ||
                          dynamic_cast<const KRVShadowDehydrateDesired*>(&desired) ||
                          dynamic_cast<const KRVShadowReheatDesired*>(&desired) ||
                          dynamic_cast<const KRVShadowSlowCookDesired*>(&desired);
    // A refused kind gives {}, whereas an accepted one with nothing to say, such as reheat, gives
    // {"desired": {}}.
    if (!accepted)
        return QJsonObject();
    QJsonObject dict;
    dict.insert(QLatin1String("desired"), desired.getDict());
    return dict;
}
