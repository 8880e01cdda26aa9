#pragma once

#include "cooking/KOCookingModeCatalogue.h"

#include <KTLocalization.h>

#include <QHash>

// A mode catalogue held in memory, filled by the test: what the cooking card's tests, the gallery
// and the benchmarks give the card in place of the oven tab's catalogue.
class TestModeCatalogue : public KOCookingModeCatalogue {
public:
    struct Mode {
        QString nameKey;
        QString imageUrl;
        // gears[setType][gearId] = name
        QHash<int, QHash<qint64, QString>> gears;
    };

    void addMode(qint64 modeId, const Mode& mode) { m_modes.insert(modeId, mode); }

    std::optional<QString> modeName(qint64 modeId) const override {
        if (!m_modes.contains(modeId))
            return std::nullopt;
        return KOLocalized(m_modes.value(modeId).nameKey);
    }
    std::optional<QString> modeNameKey(qint64 modeId) const override {
        if (!m_modes.contains(modeId))
            return std::nullopt;
        return m_modes.value(modeId).nameKey;
    }
    std::optional<QString> imageUrl(qint64 modeId) const override {
        if (!m_modes.contains(modeId))
            return std::nullopt;
        return m_modes.value(modeId).imageUrl;
    }
    std::optional<QString> gearName(qint64 modeId, int setType, qint64 gearId) const override {
        if (!m_modes.contains(modeId))
            return std::nullopt;
        const Mode mode = m_modes.value(modeId);
        if (!mode.gears.contains(setType))
            return std::nullopt;
        return mode.gears.value(setType).value(gearId);
    }

private:
    QHash<qint64, Mode> m_modes;
};
