#pragma once

#include "settingsheets/KOQuilOvenFunOptionViewModels.h"

#include <QList>
#include <QString>
#include <memory>

class QWidget;
class KOQuilOvenModeSetViewModel;
using KOQuilOvenModeSetViewModelPtr = std::shared_ptr<KOQuilOvenModeSetViewModel>;

// One adjustable setting of a cooking mode: its range, current value, gear presets, gear/value
// pairs and on/off extras. Values change only through the guarded operations below; the setting
// sheets edit copies and hand them back through the mode.
class KOQuilOvenModeSetViewModel {
public:
    explicit KOQuilOvenModeSetViewModel(const KOQuilOvenFunSetModel& model);

    uint type() const { return m_type; }
    bool canControlled() const { return m_canControlled != 0; }
    QString tempUnit() const { return m_tempUnit; }
    QString ownModelId() const { return m_ownModelId; }
    QString minValue() const { return m_minValue; }
    QString maxValue() const { return m_maxValue; }
    QString minRealValue() const { return m_minRealValue; }
    QString maxRealValue() const { return m_maxRealValue; }
    QString unitValue() const { return m_unitValue; }
    QString defaultValue() const { return m_defaultValue; }
    QString currentValue() const { return m_currentValue; }
    QString textStep() const { return m_textStep; }
    QString rulerStep() const { return m_rulerStep; }
    const QList<KOQuilOvenFunGearTimeViewModelPtr>& gearTime() const { return m_gearTime; }
    const QList<KOQuilOvenFunGearTempViewModelPtr>& gearTemp() const { return m_gearTemp; }
    const QList<KOQuilOvenFunMoreSetViewModelPtr>& moreSet() const { return m_moreSet; }
    KOQuilOvenFunGearTimeViewModelPtr curGearSelectViewModel() const { return m_curGear; }
    // Translated through the current language table at each read.
    QString modeSetTitle() const;
    QString modeSetTitleKey() const { return m_modeSetTitle; }
    const KOQuilOvenFunSetModel& model() const { return m_model; }

    // The one guarded way to a new value: empty or unchanged values are ignored, a locked
    // setting or a value outside [minRealValue, maxRealValue] is refused with a warning line.
    void updateCurrentValue(const QString& value);
    // Turns a reported temperature (or level) back into the gear paired with it.
    void updateCurrentValueByGearValue(const QString& value);
    // Takes over an associable preset's range and default.
    void updateModeSetWithGearTimeViewModel(const KOQuilOvenFunGearTimeViewModelPtr& gear);

    KOQuilOvenFunGearTempViewModelPtr getGearTempViewModelWithGearId(const QString& gearId) const;
    KOQuilOvenFunGearTempViewModelPtr getGearTempViewModelWithValue(const QString& value) const;
    QString getGearIdWithValue(const QString& value) const; // null when none
    QString getGearNameWithGearId(const QString& gearId) const;
    QString getGearSelectedValueWithGearId(const QString& gearId) const;
    void setSelectedGearByGearId(const QString& gearId);

    // Keeps rotation and probe apart: the extra switched on last wins.
    void checkMoreSetViewModelMutex(const KOQuilOvenFunMoreSetViewModelPtr& moreSet);
    KOQuilOvenFunMoreSetViewModelPtr getMoreSetViewModelbyMoreSetType(uint moreType) const;
    bool checkIsFirstCanControlledMoreSet(const KOQuilOvenFunMoreSetViewModelPtr& moreSet) const;
    uint canControlledMoreSetCount() const;

    // The value that goes into a command.
    QString configValue() const;

    // Copies the user-visible state (selected preset, controllable extras, current value) of
    // another view model of the same record. Ranges are not copied.
    void updateDataByMoreSetViewModel(const KOQuilOvenModeSetViewModel& other);
    KOQuilOvenModeSetViewModelPtr copyMyselfObject() const;
    // A copy whose probe target cannot exceed the given oven temperature.
    KOQuilOvenModeSetViewModelPtr
    copyMyselfObjectUpdateProbeConfigRangeByCurrentValue(const QString& ovenTemp) const;
    // A copy whose time range follows the associated temperature gear's selected preset.
    KOQuilOvenModeSetViewModelPtr copyMyselfObjectUpdateTimeConfigRangeByAssociateViewModel(
        const KOQuilOvenModeSetViewModelPtr& associate) const;

    // The light haptic tick of pickers and switches. A desktop has no haptics: it is counted
    // (tests and the debug overlay read the count) and otherwise does nothing.
    static void showShockByCallView(QWidget* view);
    static int shockCount();

private:
    void selectFirstGear();

    KOQuilOvenFunSetModel m_model;
    uint m_type = 0;
    qint64 m_canControlled = 0;
    QString m_tempUnit;
    QString m_ownModelId;
    QString m_minValue;
    QString m_maxValue;
    QString m_minRealValue;
    QString m_maxRealValue;
    QString m_unitValue;
    QString m_defaultValue;
    QString m_currentValue;
    QString m_textStep;
    QString m_rulerStep;
    QString m_modeSetTitle;
    QList<KOQuilOvenFunGearTimeViewModelPtr> m_gearTime;
    QList<KOQuilOvenFunGearTempViewModelPtr> m_gearTemp;
    QList<KOQuilOvenFunMoreSetViewModelPtr> m_moreSet;
    KOQuilOvenFunGearTimeViewModelPtr m_curGear;
};
