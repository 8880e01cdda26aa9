/*
 * Lets the user choose an oven setting on one wheel, or a time on an hour and a minute wheel, and
 * writes the choice back to the view model. Rows are not stored: counts, texts and values are
 * computed from the model's minimum, maximum and step together with the two selected indices.
 * Setting a model runs reconfigure(), which picks the opening rows and fills the wheels. A turn of
 * a wheel goes through didSelectRow(), which corrects the indices, updates the model and then
 * signals. Minute rows depend on the selected hour, so the left index must be settled before the
 * right one.
 */
#include "settingsheets/KOModeSetPickerView.h"

#include "shadow/KRVShadowEnums.h"
#include "widgets/KOPickerWheel.h"

#include <KTLabel.h>
#include <KTLocalization.h>
#include <KTLog.h>
#include <KTPhoneProfile.h>

#include <vector>

using KOQuilText::integerValue;

namespace {
const QColor kModeSetPickerAccent(0xFF, 0x3F, 0x00);
const QColor kModeSetPickerToastRed(0xFF, 0x00, 0x00);
const QColor kModeSetPickerGrey(0xAF, 0xB3, 0xC1);
const QString kModeSetPickerCategory = QStringLiteral("KOModeSetPickerView");

// Division that rounds towards minus infinity, so grid multiples below zero come out right too.
qint64 modeSetPickerFloorDiv(qint64 a, qint64 b) {
    qint64 q = a / b;
    // C++ division truncates towards zero, so -7 / 5 gives -1; a remainder with operands of
    // opposite sign takes one more off, giving -2.
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}
} // namespace

KOModeSetPickerView::KOModeSetPickerView(QWidget* parent) : QWidget(parent) {
    m_itemHeight = 50 * KTPhoneProfile::current().scale();
    m_pickerViewLeft = new KOPickerWheel(this);
    m_pickerViewLeft->setObjectName(QStringLiteral("pickerViewLeft"));
    m_pickerViewRight = new KOPickerWheel(this);
    m_pickerViewRight->setObjectName(QStringLiteral("pickerViewRight"));
    m_pickerViewLeftUnit = new KTLabel(this);
    m_pickerViewLeftUnit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pickerViewRightUnit = new KTLabel(this);
    m_pickerViewRightUnit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (KTLabel* label : {m_pickerViewLeftUnit, m_pickerViewRightUnit}) {
        // The unit labels are created after the wheels and lie on top of them, so without this
        // they would catch the presses and drags meant for the wheel below.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->hide();
    }
    for (KOPickerWheel* wheel : {m_pickerViewLeft, m_pickerViewRight}) {
        const bool left = wheel == m_pickerViewLeft;
        // No selection band: the selected row stands out by its colour alone.
        wheel->selectionLineColor = Qt::transparent;
        wheel->setRowHeight(m_itemHeight);
        // The font is looked up on each call, which is why setBigFont() only has to repaint the
        // wheels and not refill them.
        wheel->rowFont = [this, wheel](int) { return m_bigFont ? *m_bigFont : wheel->font(); };
        // The wheel takes one colour per row, so the colour of the first character stands for the
        // whole text: the accent on the selected row, grey on the others. The empty check comes
        // first because an empty text has no character 0 to ask.
        wheel->rowColor = [this, left](int row) {
            const KTAttributedString text = getDetailAttributedString(left, row);
            return text.isEmpty() ? QColor(Qt::transparent)
                                  : text.attributesAt(0).color.value_or(QColor(Qt::black));
        };
        connect(wheel, &KOPickerWheel::didSelectRow, this,
                [this, left](int row) { didSelectRow(left, row); });
        // Both wheels stay hidden until reconfigure() has a model to show.
        wheel->hide();
    }
}

void KOModeSetPickerView::setItemHeight(double height) {
    m_itemHeight = height;
    m_pickerViewLeft->setRowHeight(height);
    m_pickerViewRight->setRowHeight(height);
    layoutWheels();
}

void KOModeSetPickerView::setBigFont(const QFont& font) {
    m_bigFont = font;
    m_pickerViewLeft->update();
    m_pickerViewRight->update();
}

void KOModeSetPickerView::setUnitFont(const QFont& font) {
    m_unitFont = font;
    // The labels hold finished attributed text with the old font in it, so they are rebuilt. The
    // layout follows because it measures their size hints and, for a single wheel, picks the width
    // by whether a unit font is set.
    setupUnitLabels();
    layoutWheels();
}

bool KOModeSetPickerView::isTime() const {
    return m_viewModel && m_viewModel->type() == ModeSetTypeTime;
}

bool KOModeSetPickerView::isSlowCookGear() const {
    return m_viewModel && m_viewModel->type() == ModeSetTypeTempGear &&
           integerValue(m_viewModel->ownModelId()) == CookingModeSlowCook;
}

// A setting without a positive step has nothing to step through: the picker then offers its
// current value alone and writes nothing new.
bool KOModeSetPickerView::hasStep() const {
    // Without a model stepValue() is 0, so a true result here also means that there is a model.
    return stepValue() > 0;
}

qint64 KOModeSetPickerView::minValue() const {
    return m_viewModel ? integerValue(m_viewModel->minRealValue()) : 0;
}

qint64 KOModeSetPickerView::maxValue() const {
    return m_viewModel ? integerValue(m_viewModel->maxRealValue()) : 0;
}

qint64 KOModeSetPickerView::stepValue() const {
    return m_viewModel ? integerValue(m_viewModel->unitValue()) : 0;
}

// The multiple of the step at or below the minimum: inner rows sit on this grid.
qint64 KOModeSetPickerView::gridBase() const {
    // With a minimum of 32 and a step of 5 the base is 30, so row 1 is 35 and row 2 is 40, while
    // row 0 shows the minimum itself. Without a step the minimum serves as the base and nothing is
    // divided by zero.
    const qint64 step = stepValue();
    return step > 0 ? step * modeSetPickerFloorDiv(minValue(), step) : minValue();
}

// For a time the minute count depends on m_selectedIndexLeft, so it must be asked for again after
// each change of hour. For the other types the argument makes no difference, as there is only one
// value wheel.
int KOModeSetPickerView::numberOfRows(bool leftWheel) const {
    if (!m_viewModel)
        return 0;
    const qint64 min = minValue();
    const qint64 max = maxValue();
    const qint64 step = stepValue();
    if (step <= 0)
        return 1;
    if (isTime()) {
        // Times are in seconds. A range of 300 to 9000 covers hours 0 to 2, so 3 rows; qMax keeps
        // at least one hour row when the maximum lies below the minimum.
        const qint64 firstHour = qMax<qint64>(0, min) / 3600;
        const qint64 lastHour = qMax(firstHour, max / 3600);
        if (leftWheel)
            return int(lastHour - firstHour + 1);
        // Minutes of the selected hour: the first hour starts at the minimum, the last ends at
        // the maximum's minutes.
        const int lastRow = int(lastHour - firstHour);
        // With 300 to 9000 and a step of 60, hour 0 runs from 300 to 3599 and has 55 rows, hour 1
        // has 60, and hour 2 runs from 0 to 1800 and has 31. If the range lies within one hour,
        // both limits apply at once.
        const qint64 from = m_selectedIndexLeft <= 0 ? qMax<qint64>(0, min) % 3600 : 0;
        const qint64 to = m_selectedIndexLeft >= lastRow ? max % 3600 : 3599;
        return to < from ? 1 : int((to - from) / step + 1);
    }
    // This only logs. An uneven range still gets both of its ends from gridRowCount(), with a
    // shorter step next to one or both of them.
    if (max > min && (max - min) % step != 0)
        KTLog::warning(kModeSetPickerCategory,
                       QStringLiteral("---> 警告，数据不能被步进整除,请检查数据。(首尾可能存在)"));
    return valueRowCount();
}

// Rows of the grid: both ends, and every multiple of the step strictly between them.
int KOModeSetPickerView::gridRowCount() const {
    const qint64 min = minValue();
    const qint64 max = maxValue();
    const qint64 step = stepValue();
    if (step <= 0 || max <= min)
        return 1;
    if (isSlowCookGear())
        return 2;
    // For 32 to 48 in steps of 5 this is 2 + 9 - 6 = 5 rows: 32, 35, 40, 45, 48. Using max - 1
    // keeps a maximum that is itself a multiple, such as 50, from being counted twice.
    return int(2 + modeSetPickerFloorDiv(max - 1, step) - modeSetPickerFloorDiv(min, step));
}

QString KOModeSetPickerView::gridValueOfRow(int row) const {
    // The ends return the model's own strings, because they need not be multiples of the step.
    // Rows outside the grid fall back to the nearer end. The caller must have checked the model.
    if (row <= 0)
        return m_viewModel->minRealValue();
    if (row >= gridRowCount() - 1)
        return m_viewModel->maxRealValue();
    return QString::number(stepValue() * row + gridBase());
}

// The row of the off-grid value: right after the grid row below it. -1 without one.
int KOModeSetPickerView::offGridRow() const {
    if (!m_offGridValue || !hasStep())
        return -1;
    // On the grid 32, 35, 40, 45, 48 the value 38 gives (38 - 30) / 5 = 1 rounded down, plus 1, so
    // it takes row 2, between 35 and 40. The result is at least 1, because reconfigure() only
    // accepts values above the minimum.
    return int(modeSetPickerFloorDiv(*m_offGridValue - gridBase(), stepValue())) + 1;
}

// Rows of a value wheel: the grid's, and the off-grid value's.
int KOModeSetPickerView::valueRowCount() const {
    return gridRowCount() + (offGridRow() >= 0 ? 1 : 0);
}

QString KOModeSetPickerView::valueOfLeftRow(int row) const {
    if (!m_viewModel)
        return QString();
    if (!hasStep())
        return m_viewModel->currentValue();
    // The slow-cook gears run the other way round, with the maximum on top;
    // setupSelectedIndexLeft() relies on the same order when it maps the minimum to row 1.
    if (isSlowCookGear())
        return row == 0 ? m_viewModel->maxRealValue() : m_viewModel->minRealValue();
    const int own = offGridRow();
    if (own >= 0 && row == own)
        return QString::number(*m_offGridValue);
    // Rows below the inserted one have moved down by one. With 38 in row 2, row 3 asks the grid
    // for its row 2 and gets 40.
    return gridValueOfRow(own >= 0 && row > own ? row - 1 : row);
}

qint64 KOModeSetPickerView::hourOfRow(int row) const {
    return qMax<qint64>(0, minValue()) / 3600 + qMax(0, row);
}

qint64 KOModeSetPickerView::minuteOfRow(int row) const {
    // Only the first hour starts part of the way in: with a minimum of 300 and a step of 60, row
    // 10 is minute 15 in hour 0 but minute 10 in later hours.
    const qint64 from = m_selectedIndexLeft <= 0 ? qMax<qint64>(0, minValue()) % 3600 : 0;
    const qint64 seconds = qMax<qint64>(0, from + qint64(qMax(0, row)) * qMax<qint64>(0, stepValue()));
    return seconds / 60;
}

KTAttributedString KOModeSetPickerView::configAttributeString(const QString& text, const QStringList& units,
                                                              bool isSelected,
                                                              const QColor& mainColor) const {
    if (text.isEmpty())
        return {};
    KTTextAttributes base;
    base.color = isSelected ? mainColor : kModeSetPickerGrey;
    if (m_bigFont)
        base.font = *m_bigFont;
    KTTextAttributes unit = base;
    unit.color = kModeSetPickerGrey;
    if (m_unitFont)
        unit.font = *m_unitFont;
    KTTextAttributes spacer;
    spacer.color = QColor(Qt::transparent);
    QFont spacerFont;
    spacerFont.setPixelSize(10);
    spacer.font = spacerFont;
    // One attribute set per character, so spacers can be put in place before the runs are made.
    QString chars = text;
    // Holds pointers to the three local attribute sets, so the loop that makes the runs can
    // compare characters by address. The list must stay exactly as long as chars, hence the paired
    // inserts below.
    std::vector<const KTTextAttributes*> at(size_t(text.size()), &base);
    bool spaced = false;
    for (const QString& part : units) {
        const qsizetype found = part.isEmpty() ? -1 : chars.indexOf(part);
        if (found < 0)
            continue;
        for (qsizetype i = found; i < found + part.size(); ++i)
            at[size_t(i)] = &unit;
        // The spacer after the unit goes in first, because inserting the front one would shift the
        // unit and make found + part.size() wrong. "180°C" becomes "180_°C_", with the underscores
        // transparent and 10 pixels high.
        chars.insert(found + part.size(), QLatin1Char('_'));
        at.insert(at.begin() + found + part.size(), &spacer);
        chars.insert(found, QLatin1Char('_'));
        at.insert(at.begin() + found, &spacer);
        spaced = true;
    }
    KTAttributedString result;
    qsizetype start = 0;
    for (qsizetype i = 1; i <= chars.size(); ++i) {
        // The loop runs one past the end so that the last run is appended too; the size test has
        // to come first, or at[] would be read out of range.
        if (i == chars.size() || at[size_t(i)] != at[size_t(start)]) {
            result.append(chars.mid(start, i - start), *at[size_t(start)]);
            start = i;
        }
    }
    if (spaced)
        result.setLineSpacing(5);
    return result;
}

KTAttributedString KOModeSetPickerView::getDetailAttributedString(bool leftWheel, int row) const {
    if (!m_viewModel || m_viewModel->type() > ModeSetTypeProbeTemp)
        return {};
    const auto& set = *m_viewModel;
    const bool time = isTime();
    // Only the minute wheel compares with the right index; a single value wheel is always the left
    // one.
    const bool selected = (time && !leftWheel) ? row == m_selectedIndexRight : row == m_selectedIndexLeft;
    switch (set.type()) {
    case ModeSetTypeTempGear:
    case ModeSetTypePowerGear: {
        const QString value = valueOfLeftRow(row);
        const auto pair = set.getGearTempViewModelWithGearId(value);
        // Power gears show the gear number in red, except under broil, which shows names in the
        // accent colour as the temperature gears do.
        const bool numbers =
            set.type() == ModeSetTypePowerGear && integerValue(set.ownModelId()) != CookingModeBroil;
        QString text;
        if (pair) {
            text = numbers ? pair->gear() : pair->name();
        } else {
            // A gear without a name pair shows the name of its preset.
            for (const auto& gear : set.gearTime())
                if (gear->gearId() == value)
                    text = gear->gearName();
        }
        return configAttributeString(text, {}, selected,
                                     numbers ? kModeSetPickerToastRed : kModeSetPickerAccent);
    }
    case ModeSetTypeTemperature:
    case ModeSetTypeProbeTemp:
        return configAttributeString(valueOfLeftRow(row), {QStringLiteral("°C"), QStringLiteral("°F")},
                                     selected, kModeSetPickerAccent);
    case ModeSetTypeTime:
        // The text is digits only, so the unit passed along is not found and adds no spacers; the
        // visible unit comes from the label laid over the wheel.
        if (leftWheel)
            return configAttributeString(QString::asprintf("%02lld", hourOfRow(row)), {QStringLiteral("时")},
                                         selected, kModeSetPickerAccent);
        return configAttributeString(QString::asprintf("%02lld", minuteOfRow(row) % 60),
                                     {QStringLiteral("分")}, selected, kModeSetPickerAccent);
    default:
        return {};
    }
}

void KOModeSetPickerView::setViewModel(const KOQuilOvenModeSetViewModelPtr& viewModel) {
    m_viewModel = viewModel;
    reconfigure();
}

void KOModeSetPickerView::reconfigure() {
    // Cleared before any row is counted, since an off-grid value from the previous model would add
    // a row and shift those below it.
    m_offGridValue.reset();
    if (!m_viewModel) {
        for (QWidget* w :
             {static_cast<QWidget*>(m_pickerViewLeft), static_cast<QWidget*>(m_pickerViewRight),
              static_cast<QWidget*>(m_pickerViewLeftUnit), static_cast<QWidget*>(m_pickerViewRightUnit)})
            w->setVisible(false);
        m_selectedIndexLeft = 0;
        m_selectedIndexRight = 0;
        m_pickerViewLeft->setRows({});
        m_pickerViewRight->setRows({});
        return;
    }
    const bool time = isTime();
    const bool toast = integerValue(m_viewModel->ownModelId()) == CookingModeToast;
    m_pickerViewLeft->setVisible(true);
    m_pickerViewRight->setVisible(time);
    m_pickerViewLeftUnit->setVisible(!toast);
    m_pickerViewRightUnit->setVisible(time && !toast);
    for (KOPickerWheel* wheel : {m_pickerViewLeft, m_pickerViewRight}) {
        const bool left = wheel == m_pickerViewLeft;
        // Hours are set right and minutes left, so the two columns meet at the centre gap; a
        // single wheel centres its rows.
        wheel->rowAlignment = !time ? Qt::AlignHCenter : (left ? Qt::AlignRight : Qt::AlignLeft);
    }
    setupUnitLabels();
    // A temperature off the grid, strictly inside the range, gets its row; the ends and the grid's
    // multiples have theirs.
    const uint type = m_viewModel->type();
    if ((type == ModeSetTypeTemperature || type == ModeSetTypeProbeTemp) && hasStep()) {
        const qint64 cur = integerValue(m_viewModel->currentValue());
        // In a range of 30 to 230 with a step of 5, a current value of 172 leaves a remainder of 2
        // and gets a row between 170 and 175. It keeps that row until the next reconfigure(), even
        // after another one is chosen.
        if (cur > minValue() && cur < maxValue() && (cur - gridBase()) % stepValue() != 0)
            m_offGridValue = cur;
    }
    // The selected rows start at the top so that the first count sees the first hour.
    m_selectedIndexLeft = 0;
    m_selectedIndexRight = 0;
    setupSelectedIndexLeft();
    if (time)
        setupSelectedIndexRight();
    else
        reloadData();
    layoutWheels();
}

void KOModeSetPickerView::setupUnitLabels() {
    if (!m_viewModel)
        return;
    const auto& set = *m_viewModel;
    KTAttributedString left;
    KTAttributedString right;
    switch (set.type()) {
    case ModeSetTypeTime: {
        const QString hour = KOLocalized(QStringLiteral("时"));
        const QString minute = KOLocalized(QStringLiteral("分"));
        // The zeros are drawn transparent and only the unit shows in grey. They take up the room
        // of the value, so the unit lands beside the wheel's digits.
        left = configAttributeString(QStringLiteral("00") + hour, {hour}, true, Qt::transparent);
        right = configAttributeString(QStringLiteral("00") + minute, {minute}, true, Qt::transparent);
        break;
    }
    case ModeSetTypeTemperature:
    case ModeSetTypeProbeTemp: {
        const QString unit =
            set.tempUnit() == QLatin1String("C") ? QStringLiteral("°C") : QStringLiteral("°F");
        left = configAttributeString(QStringLiteral("000 ") + unit,
                                     {QStringLiteral("°C"), QStringLiteral("°F")}, true, Qt::transparent);
        break;
    }
    case ModeSetTypePowerGear:
        // Shown as it stands: the gear sign is not translated.
        if (integerValue(set.ownModelId()) != CookingModeBroil)
            left =
                configAttributeString(QStringLiteral("00档"), {QStringLiteral("档")}, true, Qt::transparent);
        break;
    default:
        // Types without a unit reach the end with both texts empty, which also clears what an
        // earlier model left in the labels.
        break;
    }
    m_pickerViewLeftUnit->setAttributedText(left);
    m_pickerViewRightUnit->setAttributedText(right);
}

void KOModeSetPickerView::setupSelectedIndexLeft() {
    const qint64 cur = integerValue(m_viewModel->currentValue());
    const int last = qMax(0, numberOfRows(true) - 1);
    int index = 0;
    if (!hasStep()) {
        index = 0;
    } else if (isTime()) {
        // Counts hours from the first one offered: 5400 with a minimum of 300 is row 1. A time
        // outside the range is brought back by the bound at the end.
        index = int(qMax<qint64>(0, cur) / 3600 - qMax<qint64>(0, minValue()) / 3600);
    } else if (isSlowCookGear()) {
        index = cur == minValue() ? 1 : 0;
    } else if (offGridRow() >= 0) {
        index = offGridRow();
    } else if (cur == minValue()) {
        index = 0;
    } else if (cur == maxValue()) {
        index = last;
    } else {
        // An oven value between two rows opens on the nearer one (a tie on the higher), so 174
        // opens at 175, not at the 170 below it.
        const int below = qBound(0, int(modeSetPickerFloorDiv(cur - gridBase(), stepValue())), last);
        const int above = qMin(below + 1, last);
        const qint64 toBelow = qAbs(cur - integerValue(valueOfLeftRow(below)));
        const qint64 toAbove = qAbs(integerValue(valueOfLeftRow(above)) - cur);
        index = toAbove <= toBelow ? above : below;
    }
    setSelectedIndexLeft(qBound(0, index, last));
}

void KOModeSetPickerView::setupSelectedIndexRight() {
    const qint64 cur = integerValue(m_viewModel->currentValue());
    const qint64 step = stepValue();
    int index = 0;
    if (step > 0) {
        const qint64 from = hourOfRow(m_selectedIndexLeft) * 3600 +
                            (m_selectedIndexLeft == 0 ? qMax<qint64>(0, minValue()) % 3600 : 0);
        // The nearer minute (a tie on the later one); past the hour's last minute that is the
        // next hour's first.
        index = int(modeSetPickerFloorDiv(2 * (cur - from) + step, 2 * step));
        // With a step of 300, a value of 7100 in hour 1 gives row 12, but the hour has only rows 0
        // to 11. 7200 is 100 away and 6900 is 200 away, so the picker moves to hour 2, minute 0.
        // The hour must change before the final bound, which counts the minutes of the hour then
        // selected.
        if (index >= numberOfRows(false) && m_selectedIndexLeft < numberOfRows(true) - 1 && cur >= from) {
            const qint64 lastOfHour = from + step * qint64(numberOfRows(false) - 1);
            const qint64 nextHour = hourOfRow(m_selectedIndexLeft + 1) * 3600;
            if (nextHour - cur <= cur - lastOfHour) {
                setSelectedIndexLeft(m_selectedIndexLeft + 1);
                index = 0;
            }
        }
    }
    // A current value off the range or the grid would point past the minutes: hold it on the wheel.
    setSelectedIndexRight(qBound(0, index, qMax(0, numberOfRows(false) - 1)));
}

void KOModeSetPickerView::setSelectedIndexLeft(int index) {
    // The setters only move the index and refill the wheels; writing the model and signalling are
    // left to didSelectRow().
    m_selectedIndexLeft = index;
    reloadData();
}

void KOModeSetPickerView::setSelectedIndexRight(int index) {
    m_selectedIndexRight = index;
    reloadData();
}

void KOModeSetPickerView::reloadData() {
    if (!m_viewModel) {
        m_pickerViewLeft->setRows({});
        m_pickerViewRight->setRows({});
        return;
    }
    QStringList left;
    const int leftRows = numberOfRows(true);
    for (int row = 0; row < leftRows; ++row)
        left << getDetailAttributedString(true, row).text().remove(QLatin1Char('_'));
    QStringList right;
    if (isTime()) {
        const int rightRows = numberOfRows(false);
        for (int row = 0; row < rightRows; ++row)
            right << getDetailAttributedString(false, row).text().remove(QLatin1Char('_'));
    }
    m_pickerViewLeft->setRows(left);
    m_pickerViewRight->setRows(right);
    m_pickerViewLeft->selectRow(m_selectedIndexLeft, false);
    m_pickerViewRight->selectRow(m_selectedIndexRight, false);
}

void KOModeSetPickerView::didSelectRow(bool leftWheel, int row) {
    if (!m_viewModel)
        return;
    const bool time = isTime();
    const int leftBefore = m_selectedIndexLeft;
    const int rightBefore = m_selectedIndexRight;
    if (leftWheel) {
        // Taken before the setter overwrites the index, because the shift below depends on which
        // hour is being left.
        const int old = m_selectedIndexLeft;
        setSelectedIndexLeft(row);
        if (time && hasStep()) {
            // Keep the same minute on the dial where the new hour has it.
            const int shift = int((qMax<qint64>(0, minValue()) % 3600) / stepValue());
            if (old == 0 && row != 0)
                setSelectedIndexRight(qMin(m_selectedIndexRight + shift, numberOfRows(false) - 1));
            else if (old != 0 && row == 0)
                setSelectedIndexRight(qMax(0, m_selectedIndexRight - shift));
        }
    } else {
        setSelectedIndexRight(row);
    }
    if (time) {
        const int lastLeft = numberOfRows(true) - 1;
        // A minute row past the end of the first or last hour goes back to the top: coming from
        // row 45 of hour 1 to a last hour with 31 rows selects row 0.
        if ((m_selectedIndexLeft == 0 || m_selectedIndexLeft == lastLeft) &&
            (m_selectedIndexRight == 0 || m_selectedIndexRight >= numberOfRows(false)))
            setSelectedIndexRight(0);
    }
    // The model is written before the signal, so a listener already reads the new value. Choosing
    // the same row again writes it once more but does not signal.
    updateViewModelCurrentValue();
    if (m_selectedIndexLeft != leftBefore || m_selectedIndexRight != rightBefore)
        emit userChangedSelection();
}

QString KOModeSetPickerView::shownValue() const {
    if (!m_viewModel)
        return QString();
    if (!hasStep())
        return m_viewModel->currentValue();
    switch (m_viewModel->type()) {
    case ModeSetTypeTempGear:
    case ModeSetTypePowerGear:
    case ModeSetTypeTemperature:
    case ModeSetTypeProbeTemp:
        return valueOfLeftRow(m_selectedIndexLeft);
    case ModeSetTypeTime: {
        // Turns the two rows back into seconds, by the same rule as minuteOfRow(). With a minimum
        // of 300 and a step of 60, row 10 gives 900 in hour 0 and 4200 in hour 1.
        const qint64 firstMinutes = m_selectedIndexLeft == 0 ? qMax<qint64>(0, minValue()) % 3600 : 0;
        const qint64 seconds =
            hourOfRow(m_selectedIndexLeft) * 3600 + firstMinutes + stepValue() * qint64(m_selectedIndexRight);
        return QString::number(seconds);
    }
    default:
        return m_viewModel->currentValue();
    }
}

void KOModeSetPickerView::updateViewModelCurrentValue() {
    auto& set = *m_viewModel;
    if (!hasStep())
        return;
    switch (set.type()) {
    case ModeSetTypeTempGear:
        // Temperature gear rows hold gear ids, so the model is told which gear was chosen; the
        // other types pass on the value itself.
        set.setSelectedGearByGearId(shownValue());
        break;
    case ModeSetTypePowerGear:
    case ModeSetTypeTemperature:
    case ModeSetTypeProbeTemp:
    case ModeSetTypeTime:
        set.updateCurrentValue(shownValue());
        break;
    default:
        break;
    }
}

bool KOModeSetPickerView::selectValue(const QString& value) {
    if (!m_viewModel)
        return false;
    const qint64 wanted = integerValue(value);
    if (isTime()) {
        const int hourRow = int(wanted / 3600 - qMax<qint64>(0, minValue()) / 3600);
        // The sign needs its own test: -100 / 3600 truncates to 0 and would pass for the first
        // hour.
        if (wanted < 0 || hourRow < 0 || hourRow >= numberOfRows(true))
            return false;
        // Goes through didSelectRow(), so the model and listeners follow as they do for a turn of
        // the wheel. The hour comes first because it decides which minute rows the loop below can
        // search.
        didSelectRow(true, hourRow);
        for (int row = 0; row < numberOfRows(false); ++row) {
            if (hourOfRow(hourRow) * 3600 + minuteOfRow(row) * 60 == wanted) {
                didSelectRow(false, row);
                return true;
            }
        }
        return false;
    }
    const int rows = numberOfRows(true);
    for (int row = 0; row < rows; ++row) {
        if (integerValue(valueOfLeftRow(row)) == wanted) {
            didSelectRow(true, row);
            return true;
        }
    }
    return false;
}

void KOModeSetPickerView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutWheels();
}

void KOModeSetPickerView::layoutWheels() {
    const double s = KTPhoneProfile::current().scale();
    const double w = width();
    const double h = height();
    const double rowH = m_itemHeight;
    const double centreX = w / 2;
    // The time layout: hours left of the centre line, minutes right of it.
    const double wheelW = 0.4 * w;
    const QRectF leftTime(centreX - 20 * s - wheelW, 0, wheelW, h);
    const QRectF rightTime(leftTime.right() + 40 * s, 0, wheelW, h);
    const double rightUnitX = centreX + 40 - s;
    m_pickerViewRightUnit->setGeometry(
        QRectF(rightUnitX, leftTime.center().y() - rowH / 2, qMax(0.0, w - rightUnitX), rowH).toRect());
    // How far the hours' wheel reaches past its place (see below).
    double hoursReach = 0;
    if (isTime()) {
        // Each unit belongs to its wheel, and the wheel reaches past it (its rows keep their
        // place): the ring of the keyboard's focus goes around the unit, never through it,
        // however long the unit's word is in the language shown.
        constexpr double kUnitRoom = 5;
        const double unitRight = centreX - 15 * s;
        // The hours' unit stands across the wheel's right edge, in the gap between the wheels; the
        // wheel's rows are set right, so their inset grows by as much.
        hoursReach = qMax(0.0, unitRight + kUnitRoom - leftTime.right());
        m_pickerViewLeft->setGeometry(leftTime.adjusted(0, 0, hoursReach, 0).toRect());
        m_pickerViewLeftUnit->setGeometry(
            QRectF(0, leftTime.center().y() - rowH / 2, unitRight, rowH).toRect());
        // The minutes' unit follows the minutes, set left, and may run past the wheel's right
        // edge ("min"); the wheel reaches past it as far as the picker leaves room.
        const double minutesUnitRight = rightUnitX + m_pickerViewRightUnit->sizeHint().width();
        const double minutesReach =
            qBound(0.0, minutesUnitRight + kUnitRoom - rightTime.right(), qMax(0.0, w - rightTime.right()));
        m_pickerViewRight->setGeometry(rightTime.adjusted(0, 0, minutesReach, 0).toRect());
    } else {
        m_pickerViewRight->setGeometry(rightTime.toRect());
        // The single wheel is centred and leaves 30 free on each side when a unit font is set,
        // otherwise 10.
        const double single = qMax(0.0, w - (m_unitFont ? 60 : 20));
        const QRectF left((w - single) / 2, 0, single, h);
        m_pickerViewLeft->setGeometry(left.toRect());
        const double unitW = m_pickerViewLeftUnit->sizeHint().width();
        const double unitCentreX = left.center().x() + 15 - 4 * s;
        m_pickerViewLeftUnit->setGeometry(
            QRectF(unitCentreX - unitW / 2, left.center().y() - 1 - rowH / 2, unitW, rowH).toRect());
    }
    // A row's text keeps 20 clear of either edge of its wheel.
    for (KOPickerWheel* wheel : {m_pickerViewLeft, m_pickerViewRight})
        wheel->rowInset = qMin(20.0, wheel->width() / 2.0);
    // Must follow the loop, which sets the inset afresh on each layout. At scale 1 it becomes 20 +
    // 10, so the hours stay where they would stand without the wider wheel.
    m_pickerViewLeft->rowInset += hoursReach;
}
