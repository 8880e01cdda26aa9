/*
 * Answers lookups by mode number from a table of modes, testing that the number is present first
 * so that an unknown mode gives nullopt rather than a default entry.
 */
#include "cooking/KOCookingModeCatalogue.h"

#include "KTLocalization.h"

std::optional<QString> KOCookingModeTable::modeName(qint64 modeId) const {
    if (!m_modes.contains(modeId))
        return std::nullopt;
    return KOLocalized(m_modes.value(modeId).nameKey);
}

std::optional<QString> KOCookingModeTable::modeNameKey(qint64 modeId) const {
    if (!m_modes.contains(modeId))
        return std::nullopt;
    return m_modes.value(modeId).nameKey;
}

std::optional<QString> KOCookingModeTable::imageUrl(qint64 modeId) const {
    if (!m_modes.contains(modeId))
        return std::nullopt;
    return m_modes.value(modeId).imageUrl;
}

std::optional<QString> KOCookingModeTable::gearName(qint64 modeId, int setType, qint64 gearId) const {
    if (!m_modes.contains(modeId))
        return std::nullopt;
    const Mode mode = m_modes.value(modeId);
    if (!mode.gears.contains(setType))
        return std::nullopt;
    // A missing gear is not tested for: value() falls back to an empty text, so a filled optional
    // can still hold no name.
    return mode.gears.value(setType).value(gearId);
}
