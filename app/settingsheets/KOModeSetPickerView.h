#pragma once

#include "settingsheets/KOQuilOvenModeSetViewModel.h"

#include <QWidget>

class KOPickerWheel;
class QLabel;

// The setting picker of the value sheets: one wheel of choosable values (temperatures, probe
// targets, gears) or, for a time, an hours wheel and a minutes wheel. Every choice goes into
// the setting it edits through the setting's own guarded operations.
class KOModeSetPickerView : public QWidget {
    Q_OBJECT
public:
    explicit KOModeSetPickerView(QWidget* parent = nullptr);

    void setViewModel(const KOQuilOvenModeSetViewModelPtr& viewModel);
    KOQuilOvenModeSetViewModelPtr viewModel() const { return m_viewModel; }

    // The choosable values of a setting on its grid, lowest first (gear ids for a gear
    // setting); a setting without a positive step offers only its current value.
    static QStringList choosableValues(const KOQuilOvenModeSetViewModel& set);
    // Row texts as the wheel shows them.
    QStringList rowTexts() const;
    // Picks a value as if the user had scrolled to it; false when it is not on the wheel.
    bool selectValue(const QString& value);
    KOPickerWheel* firstWheel() const { return m_first; }
    KOPickerWheel* secondWheel() const { return m_second; }

signals:
    void valueChanged(const QString& value);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void reload();
    void applyRow();
    void layoutWheels();

    KOQuilOvenModeSetViewModelPtr m_viewModel;
    QStringList m_values;
    KOPickerWheel* m_first;
    KOPickerWheel* m_second;
    QLabel* m_unitLabel;
    QLabel* m_secondUnitLabel;
};
