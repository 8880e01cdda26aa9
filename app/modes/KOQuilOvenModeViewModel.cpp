/*
 * Turns one catalogue model into live settings and those settings back into a start command.
 * m_model is kept as loaded, and the settings in m_modeSet are built from it, edited by type
 * through sheet copies and rebuilt when the mode is deselected. The start dictionary reads the
 * settings as they stand, so edits have to be merged before it is asked for.
 */
#include "modes/KOQuilOvenModeViewModel.h"

#include "shadow/KRVShadowEnums.h"

#include <KTLocalization.h>
#include <KTLog.h>

using KOQuilText::integerValue;

KOQuilOvenModeViewModel::KOQuilOvenModeViewModel(const KOQuilOvenFunModel& model) : m_model(model) {
    restoreViewWithModel();
}

QString KOQuilOvenModeViewModel::modeName() const {
    return KOLocalized(m_model.modeName);
}

bool KOQuilOvenModeViewModel::canControlled() const {
    // An empty field counts as not controllable and is never parsed.
    return !m_model.canControlled.isEmpty() && KOQuilText::boolValue(m_model.canControlled);
}

void KOQuilOvenModeViewModel::restoreViewWithModel() {
    QList<KOQuilOvenModeSetViewModelPtr> settings;
    for (const auto& set : m_model.modeSet)
        settings.append(std::make_shared<KOQuilOvenModeSetViewModel>(set));
    // The new objects replace the list as a whole. A setting pointer fetched earlier stays alive
    // but no longer belongs to this mode, so fetch it again after a restore.
    m_modeSet = settings;
}

void KOQuilOvenModeViewModel::updateSelectedModeIsSelected(bool selected) {
    m_selected = selected;
    if (!selected)
        restoreViewWithModel();
}

void KOQuilOvenModeViewModel::updateModeSetArrayModeSetViewModel(
    const KOQuilOvenModeSetViewModelPtr& edited) {
    if (!edited)
        return;
    // The edit is merged into the existing object, so holders of that pointer see it. A type this
    // mode lacks is ignored.
    const auto own = getModeSetViewModelByType(edited->type());
    if (own)
        own->updateDataByMoreSetViewModel(*edited);
}

KOQuilOvenModeSetViewModelPtr KOQuilOvenModeViewModel::getModeSetViewModelByType(uint type) const {
    // With two settings of one type the first in table order wins.
    for (const auto& set : m_modeSet)
        if (set->type() == type)
            return set;
    return nullptr;
}

uint KOQuilOvenModeViewModel::canControlledModeViewModelCount() const {
    uint count = 0;
    for (const auto& set : m_modeSet)
        if (set->canControlled())
            ++count;
    return count;
}

std::optional<QJsonObject> KOQuilOvenModeViewModel::getStartConfigOvenControlDict(bool skipPreheat) const {
    const qint64 modeId = integerValue(m_model.modeId);
    qint64 gear = 0;

    auto tempRole = getModeSetViewModelByType(ModeSetTypeTemperature);
    if (!tempRole) {
        // Without a temperature setting a gear stands in: the power gear for broil, the
        // temperature gear otherwise. gear stays 0 when a real temperature setting is found and
        // toast does not set it below.
        tempRole = getModeSetViewModelByType(modeId == CookingModeBroil ? ModeSetTypePowerGear
                                                                        : ModeSetTypeTempGear);
        if (tempRole)
            gear = integerValue(tempRole->currentValue());
    }
    auto timeRole = getModeSetViewModelByType(ModeSetTypeTime);
    // Toast may have no time setting; its power gear then supplies the time, and its id replaces a
    // gear taken above.
    if (!timeRole && modeId == CookingModeToast) {
        timeRole = getModeSetViewModelByType(ModeSetTypePowerGear);
        if (timeRole)
            gear = integerValue(timeRole->currentValue());
    }
    if (!tempRole || !timeRole) {
        KTLog::warning(QStringLiteral("modes"), QStringLiteral("-->控制参数缺失,请查看配置表是否正确!!!"));
        return std::nullopt;
    }

    qint64 preheat = 0;
    qint64 hotWind = 0;
    qint64 probe = 0;
    qint64 probeTarget = 0;
    // All three extras hang on the probe setting, so a mode without one sends 0 for preheat, hot
    // air and probe.
    if (const auto probeSet = getModeSetViewModelByType(ModeSetTypeProbeTemp)) {
        const auto preheatExtra = probeSet->getMoreSetViewModelbyMoreSetType(MoreSetTypePreheat);
        if (preheatExtra && preheatExtra->canControlled() && preheatExtra->enable() && !skipPreheat)
            preheat = 1;
        const auto hotWindExtra = probeSet->getMoreSetViewModelbyMoreSetType(MoreSetTypeHotWind);
        if (hotWindExtra && hotWindExtra->enable())
            hotWind = 1;
        const auto probeExtra = probeSet->getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe);
        if (probeExtra && probeExtra->enable()) {
            probe = 1;
            probeTarget = integerValue(probeSet->configValue());
        }
    }

    qint64 upPipe = 1;
    qint64 downPipe = 1;
    // Broil sends 1 for the upper pipe and 0 for the lower, bake 0 and 1, other modes 1 and 1.
    if (modeId == CookingModeBroil)
        downPipe = 0;
    else if (modeId == CookingModeBake)
        upPipe = 0;

    QJsonObject control;
    control.insert(QStringLiteral("recipeMenu"), modeId);
    control.insert(QStringLiteral("upPipeTemp"), integerValue(tempRole->configValue()));
    // A probe cook ends by food temperature, so its time goes out as 0 whatever the time setting
    // holds.
    control.insert(QStringLiteral("upPipeTime"), probe == 1 ? 0 : integerValue(timeRole->configValue()));
    control.insert(QStringLiteral("upPipeEnable"), upPipe);
    control.insert(QStringLiteral("downPipeEnable"), downPipe);
    control.insert(QStringLiteral("preheatEnable"), preheat);
    control.insert(QStringLiteral("hotWindEnable"), hotWind);
    control.insert(QStringLiteral("probeEnable"), probe);
    control.insert(QStringLiteral("probeTargetTemp"), probeTarget);
    control.insert(QStringLiteral("recipeGear"), gear);
    return control;
}
