#pragma once

#include "TestModeCatalogue.h"

#include <KTLocalization.h>

// The oven's twelve modes with their image stems and the gears of slow cook, broil and toast, as
// a catalogue held in memory: what the cooking card's tests, the gallery and the benchmarks give
// the card.
inline TestModeCatalogue standardModeTable() {
    using Mode = TestModeCatalogue::Mode;
    const QString low = KOLocalized(QStringLiteral("低"));
    const QString middle = KOLocalized(QStringLiteral("中"));
    const QString high = KOLocalized(QStringLiteral("高"));
    TestModeCatalogue table;
    const auto add = [&table](qint64 id, const char* key, const char* image,
                              QHash<int, QHash<qint64, QString>> gears = {}) {
        table.addMode(id, Mode{QString::fromUtf8(key), QString::fromUtf8(image), std::move(gears)});
    };
    add(1, "空气炸", "mode_icon_airfry");
    add(2, "慢炖", "mode_icon_slowcook", {{KOCookingModeCatalogue::GearSetTypeTemp, {{1, low}, {2, high}}}});
    add(3, "翻热", "mode_icon_reheat");
    add(4, "保温", "mode_icon_keepwarm");
    add(5, "烘干", "mode_icon_dehydrate");
    add(6, "发酵", "mode_icon_proof");
    add(7, "炙烤", "mode_icon_broil",
        {{KOCookingModeCatalogue::GearSetTypePower, {{1, low}, {2, middle}, {3, high}}}});
    add(8, "烘焙", "mode_icon_bake");
    add(9, "烘烤", "mode_icon_roast");
    add(11, "烤吐司", "mode_icon_toast", {{KOCookingModeCatalogue::GearSetTypePower, {}}});
    add(12, "清洁", "mode_icon_clean");
    return table;
}
