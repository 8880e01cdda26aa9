#pragma once

#include "settingsheets/KOQuilOvenFunModel.h"

#include <KTObservable.h>

#include <memory>

// The leaf view models of a setting: an on/off extra, a gear preset and a gear/value pair. They
// copy their record's texts once (the records never change after loading), translate names on
// every read and carry the user's state (an extra on or off, the selected preset).

class KOQuilOvenFunMoreSetViewModel {
public:
    explicit KOQuilOvenFunMoreSetViewModel(const KOQuilOvenFunMoreSetModel& model);

    // Translated through the current language table at each read.
    QString moreSetName() const;
    QString moreSetNameKey() const { return m_model.moreSetName; }
    uint moreType() const { return m_moreType; }
    QString moreSetImg() const { return m_model.moreSetImg; }
    bool canControlled() const { return m_canControlled; }
    bool enable() const { return m_enable.value(); }
    bool showDetail() const { return m_showDetail.value(); }
    const KOQuilOvenFunMoreSetModel& model() const { return m_model; }

    // Every call notifies, the same value too, so a row can snap its switch back.
    const KTObservable<bool>& enableObservable() const { return m_enable; }
    const KTObservable<bool>& showDetailObservable() const { return m_showDetail; }

    // Refused, with a warning line, while the extra may not be switched.
    void updateMoreSetIsEnable(bool enable);
    void updateMoreSetIsCanControlled(bool canControlled);

private:
    KOQuilOvenFunMoreSetModel m_model;
    uint m_moreType = 0;
    bool m_canControlled = false;
    KTObservable<bool> m_enable{false};
    KTObservable<bool> m_showDetail{false};
};

class KOQuilOvenFunGearTimeViewModel {
public:
    explicit KOQuilOvenFunGearTimeViewModel(const KOQuilOvenFunGearTimeModel& model);

    bool selected() const { return m_selected.value(); }
    // Notifies every change of the selection, so that a row's items follow it.
    const KTObservable<bool>& selectedObservable() const { return m_selected; }
    QString gearId() const { return m_model.gearId; }
    QString gearName() const { return m_model.gearName; }
    QString gearImg() const { return m_model.gearImg; }
    QString minValue() const { return m_model.minValue; }
    QString maxValue() const { return m_model.maxValue; }
    QString minRealValue() const { return m_model.minRealValue; }
    QString maxRealValue() const { return m_model.maxRealValue; }
    QString unitValue() const { return m_model.unitValue; }
    QString defaultValue() const { return m_model.defaultValue; }
    // A preset's value is its default; the record's own currentValue is not consulted.
    QString currentValue() const { return m_model.defaultValue; }
    QString textStep() const { return m_model.textStep; }
    QString rulerStep() const { return m_model.rulerStep; }
    uint associateType() const { return m_associateType; }
    qint64 associateAble() const { return m_associateAble; }
    const KOQuilOvenFunGearTimeModel& model() const { return m_model; }

    void updateMoreSetIsSelected(bool selected) { m_selected.set(selected); }

private:
    KOQuilOvenFunGearTimeModel m_model;
    KTObservable<bool> m_selected{false};
    uint m_associateType = 0;
    qint64 m_associateAble = 0;
};

class KOQuilOvenFunGearTempViewModel {
public:
    explicit KOQuilOvenFunGearTempViewModel(const KOQuilOvenFunGearTempModel& model) : m_model(model) {}

    QString gear() const { return m_model.gear; }
    QString temp() const { return m_model.temp; }
    // Translated through the current language table at each read.
    QString name() const;
    const KOQuilOvenFunGearTempModel& model() const { return m_model; }

private:
    KOQuilOvenFunGearTempModel m_model;
};

using KOQuilOvenFunMoreSetViewModelPtr = std::shared_ptr<KOQuilOvenFunMoreSetViewModel>;
using KOQuilOvenFunGearTimeViewModelPtr = std::shared_ptr<KOQuilOvenFunGearTimeViewModel>;
using KOQuilOvenFunGearTempViewModelPtr = std::shared_ptr<KOQuilOvenFunGearTempViewModel>;
