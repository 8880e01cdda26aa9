#pragma once

#include "settingsheets/KOQuilOvenModeSetViewModel.h"

#include <QJsonObject>
#include <optional>

class KOQuilOvenModeViewModel;
using KOQuilOvenModeViewModelPtr = std::shared_ptr<KOQuilOvenModeViewModel>;

// One cooking mode as the pages see it: name, picture stem, id, unit and its settings in table
// order. It also builds the control dictionary of a start command from the settings as they
// stand.
class KOQuilOvenModeViewModel {
public:
    explicit KOQuilOvenModeViewModel(const KOQuilOvenFunModel& model);

    // Unset until the catalogue first marks the mode; then true or false.
    std::optional<bool> selected() const { return m_selected; }
    bool isSelected() const { return m_selected.value_or(false); }
    QString modeNameKey() const { return m_model.modeName; }
    // Translated through the current language table at each read.
    QString modeName() const;
    QString imageUrl() const { return m_model.imageUrl; }
    QString modeId() const { return m_model.modeId; }
    bool canControlled() const;
    QString tempUnit() const { return m_model.tempUnit; }
    const QList<KOQuilOvenModeSetViewModelPtr>& modeSet() const { return m_modeSet; }
    const KOQuilOvenFunModel& model() const { return m_model; }

    // Drops every change: the settings are built again from the table.
    void restoreViewWithModel();
    // Deselecting also restores the table's defaults.
    void updateSelectedModeIsSelected(bool selected);
    // Takes over the state of a sheet's edited copy into the setting of the same type.
    void updateModeSetArrayModeSetViewModel(const KOQuilOvenModeSetViewModelPtr& edited);
    KOQuilOvenModeSetViewModelPtr getModeSetViewModelByType(uint type) const;
    uint canControlledModeViewModelCount() const;

    // The ten-key start dictionary, or nothing (with a log line) when the table lacks a
    // temperature or time role. skipPreheat leaves "preheatEnable" at 0.
    std::optional<QJsonObject> getStartConfigOvenControlDict(bool skipPreheat) const;

private:
    KOQuilOvenFunModel m_model;
    std::optional<bool> m_selected;
    QList<KOQuilOvenModeSetViewModelPtr> m_modeSet;
};
