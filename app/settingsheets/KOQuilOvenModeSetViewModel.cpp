/*
 * Holds one oven setting and the rules for changing it. The constructor copies the texts of a
 * KOQuilOvenFunSetModel and wraps its gears, gear and temperature pairs and extras in view models;
 * numbers stay strings and are converted by integerValue() where they are compared. Updates pass
 * through checks that leave the old value in place when they refuse, and configValue() turns the
 * result into the value to use. Copies are rebuilt from the stored model and then given the
 * current choices, so changing a copy leaves the original alone.
 */
#include "settingsheets/KOQuilOvenModeSetViewModel.h"

#include <KTLocalization.h>
#include <KTLog.h>

using KOQuilText::integerValue;

namespace {
const QString kCategory = QStringLiteral("modes");
int g_shockCount = 0;
} // namespace

KOQuilOvenModeSetViewModel::KOQuilOvenModeSetViewModel(const KOQuilOvenFunSetModel& model) : m_model(model) {
    // A blank type keeps the member's initial value instead of being converted.
    if (!model.type.isEmpty())
        m_type = uint(integerValue(model.type));
    m_canControlled = model.canControlled.isEmpty() ? 0 : integerValue(model.canControlled);
    m_tempUnit = model.tempUnit;
    m_ownModelId = model.ownModelId;
    m_modeSetTitle = model.modeSetTitle;
    m_minValue = model.minValue;
    m_maxValue = model.maxValue;
    m_minRealValue = model.minRealValue;
    m_maxRealValue = model.maxRealValue;
    m_unitValue = model.unitValue;
    m_defaultValue = model.defaultValue;
    m_textStep = model.textStep;
    m_rulerStep = model.rulerStep;
    m_currentValue = model.defaultValue;
    // Each setting wraps the gears, pairs and extras anew, so selecting or enabling something in a
    // copy does not show in the original.
    for (const auto& g : model.gearTime)
        m_gearTime.append(std::make_shared<KOQuilOvenFunGearTimeViewModel>(g));
    for (const auto& g : model.gearTemp)
        m_gearTemp.append(std::make_shared<KOQuilOvenFunGearTempViewModel>(g));
    for (const auto& m : model.moreSet)
        m_moreSet.append(std::make_shared<KOQuilOvenFunMoreSetViewModel>(m));
    // Needs the gear list filled above.
    selectFirstGear();
}

void KOQuilOvenModeSetViewModel::selectFirstGear() {
    // A fresh setting shows its first preset as chosen; the value stays the table's default.
    m_curGear = m_gearTime.isEmpty() ? nullptr : m_gearTime.first();
    if (m_curGear)
        m_curGear->updateMoreSetIsSelected(true);
}

QString KOQuilOvenModeSetViewModel::modeSetTitle() const {
    return KOLocalized(m_modeSetTitle);
}

// Refuses without telling the caller: an empty or unchanged value silently, a locked setting or a
// value out of range with a log entry. Code that must know the outcome has to read the current
// value afterwards.
void KOQuilOvenModeSetViewModel::updateCurrentValue(const QString& value) {
    if (value.isEmpty() || value == m_currentValue)
        return;
    if (!canControlled()) {
        KTLog::warning(kCategory, QStringLiteral("---> warning : 该控制参数(currentValue)不可调节"));
        return;
    }
    const qint64 v = integerValue(value);
    // Both real limits are allowed: with 50 and 230, the value 230 is taken and 231 refused.
    if (v < integerValue(m_minRealValue) || v > integerValue(m_maxRealValue)) {
        KTLog::warning(kCategory, QStringLiteral("---> warning : 更新数值超范围"));
        return;
    }
    m_currentValue = value;
}

// Takes a temperature and stores the id of the gear paired with it. Only an exact match counts; a
// temperature between two gears leaves the value as it was.
void KOQuilOvenModeSetViewModel::updateCurrentValueByGearValue(const QString& value) {
    if (value.isEmpty())
        return;
    if (!canControlled()) {
        KTLog::warning(kCategory, QStringLiteral("该控制参数不可调节"));
        return;
    }
    const QString gear = getGearIdWithValue(value);
    if (!gear.isNull())
        m_currentValue = gear;
}

// Replaces limits, steps, default and current value together, so the value always fits the new
// range, but a value the user had chosen is lost. A gear whose associateAble() is 0 changes
// nothing.
void KOQuilOvenModeSetViewModel::updateModeSetWithGearTimeViewModel(
    const KOQuilOvenFunGearTimeViewModelPtr& gear) {
    if (!gear || gear->associateAble() == 0)
        return;
    m_minValue = gear->minValue();
    m_maxValue = gear->maxValue();
    m_minRealValue = gear->minRealValue();
    m_maxRealValue = gear->maxRealValue();
    m_unitValue = gear->unitValue();
    m_defaultValue = gear->defaultValue();
    m_rulerStep = gear->rulerStep();
    m_textStep = gear->textStep();
    m_currentValue = gear->defaultValue();
}

KOQuilOvenFunGearTempViewModelPtr
KOQuilOvenModeSetViewModel::getGearTempViewModelWithGearId(const QString& gearId) const {
    if (gearId.isEmpty())
        return nullptr;
    // Ids are compared as numbers, and the first matching pair wins.
    const qint64 id = integerValue(gearId);
    for (const auto& pair : m_gearTemp)
        if (integerValue(pair->gear()) == id)
            return pair;
    return nullptr;
}

KOQuilOvenFunGearTempViewModelPtr
KOQuilOvenModeSetViewModel::getGearTempViewModelWithValue(const QString& value) const {
    if (value.isEmpty())
        return nullptr;
    const qint64 v = integerValue(value);
    for (const auto& pair : m_gearTemp)
        if (integerValue(pair->temp()) == v)
            return pair;
    return nullptr;
}

QString KOQuilOvenModeSetViewModel::getGearIdWithValue(const QString& value) const {
    const auto pair = getGearTempViewModelWithValue(value);
    return pair ? pair->gear() : QString();
}

QString KOQuilOvenModeSetViewModel::getGearNameWithGearId(const QString& gearId) const {
    const auto pair = getGearTempViewModelWithGearId(gearId);
    return pair ? pair->name() : QStringLiteral("");
}

// Gives "0", not an empty string, for an unknown gear or one without a temperature, so
// configValue() has a number to pass on.
QString KOQuilOvenModeSetViewModel::getGearSelectedValueWithGearId(const QString& gearId) const {
    const auto pair = getGearTempViewModelWithGearId(gearId);
    if (!pair || pair->temp().isEmpty())
        return QStringLiteral("0");
    return pair->temp();
}

// An unknown id clears the selection but leaves the current value alone; an empty id changes
// nothing.
void KOQuilOvenModeSetViewModel::setSelectedGearByGearId(const QString& gearId) {
    if (gearId.isEmpty())
        return;
    KOQuilOvenFunGearTimeViewModelPtr found;
    for (const auto& gear : m_gearTime) {
        if (gear->gearId() == gearId) {
            found = gear;
            break;
        }
    }
    // The old gear is cleared before the new one is set. When both are the same gear, the reverse
    // order would leave it unselected.
    if (m_curGear)
        m_curGear->updateMoreSetIsSelected(false);
    if (found)
        found->updateMoreSetIsSelected(true);
    m_curGear = found;
    // Goes through the usual checks, so a locked setting keeps its value although the marked gear
    // has moved.
    if (found)
        updateCurrentValue(found->gearId());
}

// Rotation and probe cannot both be on. The extra passed in is the one just changed and it wins;
// the other is switched off.
void KOQuilOvenModeSetViewModel::checkMoreSetViewModelMutex(const KOQuilOvenFunMoreSetViewModelPtr& moreSet) {
    if (!moreSet)
        return;
    KOQuilOvenFunMoreSetViewModelPtr rotate;
    KOQuilOvenFunMoreSetViewModelPtr probe;
    for (const auto& extra : m_moreSet) {
        if (extra->moreType() == MoreSetTypeRotate)
            rotate = extra;
        else if (extra->moreType() == MoreSetTypeProbe)
            probe = extra;
    }
    // Covers switching off too: then at most one of the two is on and nothing needs to change.
    if (!rotate || !probe || !rotate->enable() || !probe->enable())
        return;
    if (moreSet->moreType() == MoreSetTypeRotate)
        probe->updateMoreSetIsEnable(false);
    else if (moreSet->moreType() == MoreSetTypeProbe)
        rotate->updateMoreSetIsEnable(false);
}

KOQuilOvenFunMoreSetViewModelPtr
KOQuilOvenModeSetViewModel::getMoreSetViewModelbyMoreSetType(uint moreType) const {
    for (const auto& extra : m_moreSet)
        if (extra->moreType() == moreType)
            return extra;
    return nullptr;
}

bool KOQuilOvenModeSetViewModel::checkIsFirstCanControlledMoreSet(
    const KOQuilOvenFunMoreSetViewModelPtr& moreSet) const {
    if (!moreSet)
        return false;
    const qsizetype index = m_moreSet.indexOf(moreSet);
    if (index < 0)
        return false;
    if (index == 0)
        return moreSet->canControlled();
    for (qsizetype i = 0; i < index; ++i)
        if (m_moreSet.at(i)->canControlled())
            return false;
    return true;
}

uint KOQuilOvenModeSetViewModel::canControlledMoreSetCount() const {
    uint count = 0;
    for (const auto& extra : m_moreSet)
        if (extra->canControlled())
            ++count;
    return count;
}

// For gears the stored value is an id and is translated: id 3 paired with a temperature of 180
// gives "180". The probe's target counts only while the probe extra is on; otherwise the result is
// "0".
QString KOQuilOvenModeSetViewModel::configValue() const {
    switch (m_type) {
    case ModeSetTypeTemperature:
    case ModeSetTypeTime:
        return m_currentValue;
    case ModeSetTypeTempGear:
    case ModeSetTypePowerGear:
        return getGearSelectedValueWithGearId(m_currentValue);
    case ModeSetTypeProbeTemp: {
        const auto probe = getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe);
        return probe && probe->enable() ? m_currentValue : QStringLiteral("0");
    }
    default:
        return QStringLiteral("0");
    }
}

// Pairs gears and extras by position, so both settings should come from the same model. Limits and
// steps are not carried over, and extras that cannot be controlled keep their state.
void KOQuilOvenModeSetViewModel::updateDataByMoreSetViewModel(const KOQuilOvenModeSetViewModel& other) {
    for (qsizetype i = 0; i < m_gearTime.size() && i < other.m_gearTime.size(); ++i)
        m_gearTime.at(i)->updateMoreSetIsSelected(other.m_gearTime.at(i)->selected());
    for (qsizetype i = 0; i < m_moreSet.size() && i < other.m_moreSet.size(); ++i)
        if (m_moreSet.at(i)->canControlled())
            m_moreSet.at(i)->updateMoreSetIsEnable(other.m_moreSet.at(i)->enable());
    if (other.m_curGear)
        setSelectedGearByGearId(other.m_curGear->gearId());
    // Must stay last: selecting the gear above may have stored its id as the current value. It is
    // set directly, without the range check.
    m_currentValue = other.m_currentValue;
}

KOQuilOvenModeSetViewModelPtr KOQuilOvenModeSetViewModel::copyMyselfObject() const {
    auto copy = std::make_shared<KOQuilOvenModeSetViewModel>(m_model);
    copy->updateDataByMoreSetViewModel(*this);
    return copy;
}

// Returns a copy whose probe target cannot exceed the given oven temperature. The copy keeps its
// range if there is no probe extra, if the oven is at or above the real maximum, or if it is below
// the real minimum, which is also logged.
KOQuilOvenModeSetViewModelPtr
KOQuilOvenModeSetViewModel::copyMyselfObjectUpdateProbeConfigRangeByCurrentValue(
    const QString& ovenTemp) const {
    auto copy = copyMyselfObject();
    if (!getMoreSetViewModelbyMoreSetType(MoreSetTypeProbe))
        return copy;
    const qint64 t = integerValue(ovenTemp);
    if (t >= integerValue(copy->m_maxRealValue))
        return copy;
    if (t < integerValue(copy->m_minRealValue)) {
        KTLog::warning(kCategory, QStringLiteral("传入的温度值错误"));
        return copy;
    }
    // With a unit of 1 and an oven at 180, the real maximum becomes 180 and the outer maximum 230.
    // A target of 200 drops to 180, while one of 60 stays.
    const qint64 limit = t + 50 * integerValue(copy->m_unitValue);
    if (limit < integerValue(copy->m_minValue))
        return copy;
    copy->m_maxRealValue = ovenTemp;
    copy->m_currentValue = QString::number(qMin(t, integerValue(copy->m_currentValue)));
    copy->m_maxValue = QString::number(limit);
    return copy;
}

// Only a ModeSetTypeTempGear associate with a selected gear can change the range; with another
// type, or null, the result is a plain copy. When the range is taken over, the time becomes that
// gear's default.
KOQuilOvenModeSetViewModelPtr
KOQuilOvenModeSetViewModel::copyMyselfObjectUpdateTimeConfigRangeByAssociateViewModel(
    const KOQuilOvenModeSetViewModelPtr& associate) const {
    auto copy = copyMyselfObject();
    if (associate && associate->type() == ModeSetTypeTempGear)
        copy->updateModeSetWithGearTimeViewModel(associate->curGearSelectViewModel());
    return copy;
}

// Adds to one count shared by all settings, which shockCount() returns.
void KOQuilOvenModeSetViewModel::showShockByCallView(QWidget*) {
    ++g_shockCount;
}

int KOQuilOvenModeSetViewModel::shockCount() {
    return g_shockCount;
}
