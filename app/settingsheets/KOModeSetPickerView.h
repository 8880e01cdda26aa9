#pragma once

#include "settingsheets/KOQuilOvenModeSetViewModel.h"

#include <KTAttributedString.h>

#include <QFont>
#include <QWidget>
#include <optional>

class KOPickerWheel;
class KTLabel;

// The setting picker of the value sheets. One wheel of choosable values (temperatures, probe
// targets, gears) or, for a time, an hours wheel and a minutes wheel whose rows follow the
// chosen hour (the first hour starts at the minimum, the last ends at the maximum). Every turn
// of a wheel goes straight into the setting it edits through the setting's own guarded
// operations; the owner reads the result from the setting.
//
// Rows are aligned on the step grid: the range's two ends are rows of their own even when they
// are off the grid, and every multiple of the step between them is a row. A temperature the
// setting holds off the grid when the wheels are set up (an oven's 347 °F on a wheel of fives) is
// a row of its own as well, between its neighbours: the wheel opens on the value itself, and the
// value stays within reach after a turn.
class KOModeSetPickerView : public QWidget {
    Q_OBJECT
public:
    explicit KOModeSetPickerView(QWidget* parent = nullptr);

    // Reconfigures the wheels for the setting and selects the rows of its current value; writes
    // nothing back.
    void setViewModel(const KOQuilOvenModeSetViewModelPtr& viewModel);
    KOQuilOvenModeSetViewModelPtr viewModel() const { return m_viewModel; }

    // Row height of both wheels; 50 * s by default.
    double itemHeight() const { return m_itemHeight; }
    void setItemHeight(double height);
    // Font of the row texts; unset, rows keep the wheel's standard font.
    std::optional<QFont> bigFont() const { return m_bigFont; }
    void setBigFont(const QFont& font);
    // Font of the unit texts; unset, a unit keeps the font around it. Set, the single wheel
    // leaves room for the unit beside it.
    std::optional<QFont> unitFont() const { return m_unitFont; }
    void setUnitFont(const QFont& font);

    // Reloads every row of both wheels and puts them on the two selected indices.
    void reloadData();
    int selectedIndexLeft() const { return m_selectedIndexLeft; }
    int selectedIndexRight() const { return m_selectedIndexRight; }
    void setSelectedIndexLeft(int index);
    void setSelectedIndexRight(int index);

    // The wheels' data: rows of the left (hours or values) and right (minutes) wheel.
    int numberOfRows(bool leftWheel) const;
    // The value of a left-wheel row as a decimal string (not for a time setting).
    QString valueOfLeftRow(int row) const;
    // The hour of a left row / the minute of a right row of a time setting.
    qint64 hourOfRow(int row) const;
    qint64 minuteOfRow(int row) const;
    // A row's text with its colours and fonts; empty when the row shows nothing.
    KTAttributedString getDetailAttributedString(bool leftWheel, int row) const;
    // text with the main colour (or the quiet grey when not selected) and bigFont; every unit
    // part found in it is set off by two invisible spacers and drawn grey in unitFont.
    KTAttributedString configAttributeString(const QString& text, const QStringList& units, bool isSelected,
                                             const QColor& mainColor) const;
    // The user settled a wheel on a row: the picker's selection handler.
    void didSelectRow(bool leftWheel, int row);

    // The value the wheels stand on (seconds for a time, a gear's id for a gear): what a
    // confirmation takes, which differs from the setting's own value when that lies off the rows.
    QString shownValue() const;

    // Picks a value (seconds for a time) as if the user had turned the wheels to it; false when
    // no row shows it.
    bool selectValue(const QString& value);

    KOPickerWheel* pickerViewLeft() const { return m_pickerViewLeft; }
    KOPickerWheel* pickerViewRight() const { return m_pickerViewRight; }
    KTLabel* pickerViewLeftUnit() const { return m_pickerViewLeftUnit; }
    KTLabel* pickerViewRightUnit() const { return m_pickerViewRightUnit; }

signals:
    // The user turned the wheels to another value. Opening at a value and reloading never emit
    // it, nor does a turn that settles back on the rows it left.
    void userChangedSelection();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool isTime() const;
    bool isSlowCookGear() const;
    bool hasStep() const;
    qint64 minValue() const;
    qint64 maxValue() const;
    qint64 stepValue() const;
    qint64 gridBase() const;
    int gridRowCount() const;
    QString gridValueOfRow(int row) const;
    int offGridRow() const;
    int valueRowCount() const;
    void reconfigure();
    void setupUnitLabels();
    void setupSelectedIndexLeft();
    void setupSelectedIndexRight();
    void updateViewModelCurrentValue();
    void layoutWheels();

    KOQuilOvenModeSetViewModelPtr m_viewModel;
    KOPickerWheel* m_pickerViewLeft;
    KOPickerWheel* m_pickerViewRight;
    KTLabel* m_pickerViewLeftUnit;
    KTLabel* m_pickerViewRightUnit;
    double m_itemHeight;
    std::optional<QFont> m_bigFont;
    std::optional<QFont> m_unitFont;
    int m_selectedIndexLeft = 0;
    int m_selectedIndexRight = 0;
    // The setting's value off the step grid when the wheels were set up, kept as a row.
    std::optional<qint64> m_offGridValue;
};
