#pragma once

#include "shadow/KRVShadowDesired.h"

#include <QJsonObject>
#include <memory>

class KRVShadowTool {
public:
    // The version of every query document: 0.
    static qint64 getVersion() { return 0; }
    // Wall-clock milliseconds since 1970, the fraction of a millisecond dropped (from the app's
    // scheduler, so tests set the clock).
    static qint64 getTimestamp();
    // The per-mode fragment for the "recipeMenu" number (absent or not an integer reads 0,
    // the whole-shadow query);
    // nothing for a number outside the modes.
    static std::unique_ptr<KRVShadowDesired> getCookDesiredByDictWithDict(const QJsonObject& dict);
};
