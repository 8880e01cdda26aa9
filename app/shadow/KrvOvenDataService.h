#pragma once

#include <QString>

// Names a cooking mode by its CookingMode number, for the cooking card's title. The names are
// the source texts and are returned untranslated.
class KrvOvenDataService {
public:
    static KrvOvenDataService& shared();
    KrvOvenDataService() = default;

    // "空气炸" for 1 ... "清洁" for 12; the empty text for any other number, 0 included.
    QString getCookingModeNameWithModeId(qint64 modeId) const;
};
