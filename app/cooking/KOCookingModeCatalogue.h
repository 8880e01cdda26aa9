#pragma once

#include <QString>
#include <optional>

// What the cooking view model asks of the mode catalogue: names, image stems and gear names of
// a mode by its CookingMode number. The oven tab's catalogue answers for the cooking card;
// other owners (the floating ball) have none and the view model then names nothing.
class KOCookingModeCatalogue {
public:
    // The kinds of setting whose gears have names.
    enum GearSetType : int { GearSetTypeTemp = 0, GearSetTypePower = 1 };

    virtual ~KOCookingModeCatalogue() = default;

    // The mode's display name (translated); nothing when the catalogue has no such mode.
    virtual std::optional<QString> modeName(qint64 modeId) const = 0;
    // The mode's untranslated name (its translation key).
    virtual std::optional<QString> modeNameKey(qint64 modeId) const = 0;
    // The stem of the mode's image names.
    virtual std::optional<QString> imageUrl(qint64 modeId) const = 0;
    // The name of gear gearId in the mode's first setting of that kind: nothing when the mode or
    // the setting is missing, the empty text when the setting has no such gear.
    virtual std::optional<QString> gearName(qint64 modeId, int setType, qint64 gearId) const = 0;
};
