/*
 * Derives numbers and flags from the option records once, in the constructors, while names are
 * looked up through KOLocalized at each call. After that an extra's on/off state changes only
 * through updateMoreSetIsEnable, which m_canControlled gates.
 */
#include "settingsheets/KOQuilOvenFunOptionViewModels.h"

#include <KTLocalization.h>
#include <KTLog.h>

namespace {
bool truthOf(const QString& text) {
    return !text.isEmpty() && KOQuilText::boolValue(text);
}
} // namespace

KOQuilOvenFunMoreSetViewModel::KOQuilOvenFunMoreSetViewModel(const KOQuilOvenFunMoreSetModel& model)
    : m_model(model) {
    // An empty type keeps 0, the same number as MoreSetTypeHotWind.
    if (!model.moreType.isEmpty())
        m_moreType = uint(KOQuilText::integerValue(model.moreType));
    m_canControlled = truthOf(model.canControlled);
    // Set directly, past the gate, so an extra that may not be switched can still start on.
    m_enable.set(truthOf(model.enable));
    m_showDetail.set(truthOf(model.showDetail));
}

QString KOQuilOvenFunMoreSetViewModel::moreSetName() const {
    return KOLocalized(m_model.moreSetName);
}

void KOQuilOvenFunMoreSetViewModel::updateMoreSetIsEnable(bool enable) {
    if (!m_canControlled) {
        KTLog::warning(QStringLiteral("modes"), QStringLiteral("---> warning : 该控制参数(enable)不可调节"));
        return;
    }
    m_enable.set(enable);
}

// Moves only the gate: the on/off state stays and its observers are not notified.
void KOQuilOvenFunMoreSetViewModel::updateMoreSetIsCanControlled(bool canControlled) {
    m_canControlled = canControlled;
}

KOQuilOvenFunGearTimeViewModel::KOQuilOvenFunGearTimeViewModel(const KOQuilOvenFunGearTimeModel& model)
    : m_model(model) {
    if (!model.associateType.isEmpty())
        m_associateType = uint(KOQuilText::integerValue(model.associateType));
    m_associateAble = model.associateAble.isEmpty() ? 0 : KOQuilText::integerValue(model.associateAble);
}

QString KOQuilOvenFunGearTempViewModel::name() const {
    return KOLocalized(m_model.name);
}
