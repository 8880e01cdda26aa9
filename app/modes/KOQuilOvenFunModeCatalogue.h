#pragma once

#include "cooking/KOCookingModeCatalogue.h"
#include "modes/KOQuilOvenFunViewModel.h"

#include <QPointer>

// The mode catalogue as the cooking card asks it: a mode's name, picture stem and gear names by
// its number, answered from a catalogue instance (the oven tab's) in its current unit.
class KOQuilOvenFunModeCatalogue : public KOCookingModeCatalogue {
public:
    explicit KOQuilOvenFunModeCatalogue(KOQuilOvenFunViewModel* catalogue) : m_catalogue(catalogue) {}

    std::optional<QString> modeName(qint64 modeId) const override;
    std::optional<QString> modeNameKey(qint64 modeId) const override;
    std::optional<QString> imageUrl(qint64 modeId) const override;
    std::optional<QString> gearName(qint64 modeId, int setType, qint64 gearId) const override;

private:
    KOQuilOvenModeViewModelPtr mode(qint64 modeId) const;
    QPointer<KOQuilOvenFunViewModel> m_catalogue;
};
