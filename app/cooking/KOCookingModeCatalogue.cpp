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
    return mode.gears.value(setType).value(gearId);
}

KOCookingModeTable KOCookingModeTable::standard() {
    KOCookingModeTable table;
    const auto add = [&table](qint64 id, const char* key, const char* image) {
        table.addMode(id, Mode{QString::fromUtf8(key), QString::fromUtf8(image), {}});
    };
    add(1, "空气炸", "mode_airfry");
    add(2, "慢炖", "mode_slowcook");
    add(3, "翻热", "mode_reheat");
    add(4, "保温", "mode_keepwarm");
    add(5, "烘干", "mode_dehydrate");
    add(6, "发酵", "mode_proof");
    add(7, "炙烤", "mode_broil");
    add(8, "烘焙", "mode_bake");
    add(9, "烘烤", "mode_roast");
    add(11, "烤吐司", "mode_toast");
    add(12, "清洁", "mode_clean");
    table.m_modes[2].gears[GearSetTypeTemp] = {{1, KOLocalized(QStringLiteral("低"))},
                                               {2, KOLocalized(QStringLiteral("高"))}};
    table.m_modes[7].gears[GearSetTypePower] = {{1, KOLocalized(QStringLiteral("低"))},
                                                {2, KOLocalized(QStringLiteral("中"))},
                                                {3, KOLocalized(QStringLiteral("高"))}};
    table.m_modes[11].gears[GearSetTypePower] = {};
    return table;
}
