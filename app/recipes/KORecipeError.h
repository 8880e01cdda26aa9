#pragma once

#include <KPNetworkResponse.h>
#include <KTCommand.h>

// The failure of a recipe request (list, detail, favourites) as its command reports it: the
// module's error, whose domain is the text the page shows. An empty text falls back to the
// answer's own "msg", then to fallbackText; a failure without a code of its own takes
// fallbackCode.
class KORecipeError {
public:
    static KTError of(const KPNetworkResponse& response, const QString& fallbackText, int fallbackCode);
};
