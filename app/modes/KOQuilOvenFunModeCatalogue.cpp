/*
 * Answers each question by turning the number into text and searching the catalogue's list for its
 * current unit, so the same number may give other texts after a unit switch. An empty optional
 * means the mode was not found or the catalogue is gone.
 */
#include "modes/KOQuilOvenFunModeCatalogue.h"

KOQuilOvenModeViewModelPtr KOQuilOvenFunModeCatalogue::mode(qint64 modeId) const {
    // The catalogue is not owned and may be destroyed first; the lookup then finds nothing.
    return m_catalogue ? m_catalogue->getModeViewModelByModeId(QString::number(modeId)) : nullptr;
}

std::optional<QString> KOQuilOvenFunModeCatalogue::modeName(qint64 modeId) const {
    const auto m = mode(modeId);
    return m ? std::optional<QString>(m->modeName()) : std::nullopt;
}

std::optional<QString> KOQuilOvenFunModeCatalogue::modeNameKey(qint64 modeId) const {
    const auto m = mode(modeId);
    return m ? std::optional<QString>(m->modeNameKey()) : std::nullopt;
}

std::optional<QString> KOQuilOvenFunModeCatalogue::imageUrl(qint64 modeId) const {
    const auto m = mode(modeId);
    return m ? std::optional<QString>(m->imageUrl()) : std::nullopt;
}

std::optional<QString> KOQuilOvenFunModeCatalogue::gearName(qint64 modeId, int setType, qint64 gearId) const {
    const auto m = mode(modeId);
    const auto set = m ? m->getModeSetViewModelByType(uint(setType)) : nullptr;
    // One test covers both a missing mode and a mode without a set of this type.
    if (!set)
        return std::nullopt;
    return set->getGearNameWithGearId(QString::number(gearId));
}
