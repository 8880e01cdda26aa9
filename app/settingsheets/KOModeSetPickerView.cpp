#include "settingsheets/KOModeSetPickerView.h"

#include "widgets/KOPickerWheel.h"

#include <KTFont.h>
#include <KTLocalization.h>

#include <QLabel>

using KOQuilText::integerValue;

namespace {
bool isTime(const KOQuilOvenModeSetViewModelPtr& set) {
    return set && set->type() == ModeSetTypeTime;
}
bool isGear(const KOQuilOvenModeSetViewModel& set) {
    return set.type() == ModeSetTypeTempGear || set.type() == ModeSetTypePowerGear;
}
} // namespace

KOModeSetPickerView::KOModeSetPickerView(QWidget* parent) : QWidget(parent) {
    m_first = new KOPickerWheel(this);
    m_first->setObjectName(QStringLiteral("pickerFirstWheel"));
    m_second = new KOPickerWheel(this);
    m_second->setObjectName(QStringLiteral("pickerSecondWheel"));
    m_unitLabel = new QLabel(this);
    m_secondUnitLabel = new QLabel(this);
    for (QLabel* l : {m_unitLabel, m_secondUnitLabel}) {
        l->setStyleSheet(QStringLiteral("color: rgb(175, 179, 193); background: transparent;"));
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The chosen value in the accent colour, the others in the quiet grey.
    for (KOPickerWheel* wheel : {m_first, m_second}) {
        wheel->rowColor = [wheel](int row) {
            return row == wheel->selectedRow() ? QColor(0xFF, 0x3F, 0x00) : QColor(0xAF, 0xB3, 0xC1);
        };
    }
    connect(m_first, &KOPickerWheel::didSelectRow, this, [this](int) { applyRow(); });
    connect(m_second, &KOPickerWheel::didSelectRow, this, [this](int) { applyRow(); });
}

QStringList KOModeSetPickerView::choosableValues(const KOQuilOvenModeSetViewModel& set) {
    QStringList values;
    if (isGear(set)) {
        for (const auto& gear : set.gearTime())
            values << gear->gearId();
        return values;
    }
    const qint64 min = integerValue(set.minRealValue());
    const qint64 max = integerValue(set.maxRealValue());
    const qint64 step = integerValue(set.unitValue());
    if (step <= 0 || max < min || (max - min) / step > 5000)
        return {set.currentValue()};
    for (qint64 v = min; v <= max; v += step)
        values << QString::number(v);
    return values;
}

void KOModeSetPickerView::setViewModel(const KOQuilOvenModeSetViewModelPtr& viewModel) {
    m_viewModel = viewModel;
    reload();
}

QStringList KOModeSetPickerView::rowTexts() const {
    return m_first->rows();
}

void KOModeSetPickerView::reload() {
    m_values.clear();
    if (!m_viewModel) {
        m_first->setRows({});
        m_second->setRows({});
        return;
    }
    const auto& set = *m_viewModel;
    const bool time = isTime(m_viewModel);
    m_second->setVisible(time);
    m_secondUnitLabel->setVisible(time);
    if (time) {
        // Hours and minutes of the time's range; the minutes wheel always offers the whole hour.
        const qint64 max = integerValue(set.maxRealValue());
        QStringList hours, minutes;
        for (qint64 h = 0; h <= max / 3600; ++h)
            hours << QString::asprintf("%02lld", h);
        const qint64 step = qMax<qint64>(1, integerValue(set.unitValue()) / 60);
        for (qint64 m = 0; m < 60; m += step)
            minutes << QString::asprintf("%02lld", m);
        m_first->setRows(hours);
        m_second->setRows(minutes);
        const qint64 current = integerValue(set.currentValue());
        m_first->selectRow(int(current / 3600), false);
        m_second->selectRow(int(((current % 3600) / 60) / step), false);
        m_unitLabel->setText(KOLocalized(QStringLiteral("时")));
        m_secondUnitLabel->setText(KOLocalized(QStringLiteral("分")));
        m_first->rowFont = [](int) { return KTFont::font(QStringLiteral("Rubik-Regular"), 40); };
        m_second->rowFont = m_first->rowFont;
    } else {
        m_values = choosableValues(set);
        QStringList rows;
        for (const QString& v : m_values) {
            if (isGear(set)) {
                const auto pair = set.getGearTempViewModelWithGearId(v);
                QString name;
                for (const auto& gear : set.gearTime())
                    if (gear->gearId() == v)
                        name = gear->gearName();
                rows << (name.isEmpty() && pair ? pair->name() : name);
            } else {
                rows << v;
            }
        }
        m_first->setRows(rows);
        const qsizetype at = isGear(set) ? m_values.indexOf(set.curGearSelectViewModel()
                                                                ? set.curGearSelectViewModel()->gearId()
                                                                : set.currentValue())
                                         : m_values.indexOf(set.currentValue());
        m_first->selectRow(int(qMax<qsizetype>(0, at)), false);
        const bool temperature = set.type() == ModeSetTypeTemperature || set.type() == ModeSetTypeProbeTemp;
        m_unitLabel->setText(
            temperature ? (set.tempUnit() == QLatin1String("C") ? QStringLiteral("°C") : QStringLiteral("°F"))
                        : QString());
        const bool toast = set.type() == ModeSetTypePowerGear && integerValue(set.ownModelId()) == 11;
        const QFont font =
            isGear(set) && !toast ? KTFont::medium(32) : KTFont::font(QStringLiteral("Rubik-Regular"), 40);
        m_first->rowFont = [font](int) { return font; };
    }
    layoutWheels();
}

bool KOModeSetPickerView::selectValue(const QString& value) {
    if (!m_viewModel)
        return false;
    if (isTime(m_viewModel)) {
        const qint64 seconds = integerValue(value);
        const qint64 step = qMax<qint64>(1, integerValue(m_viewModel->unitValue()) / 60);
        const int hour = int(seconds / 3600);
        const int minuteRow = int(((seconds % 3600) / 60) / step);
        if (hour >= m_first->rows().size() || minuteRow >= m_second->rows().size())
            return false;
        m_first->selectRow(hour, false);
        m_second->selectRow(minuteRow, false);
    } else {
        const qsizetype at = m_values.indexOf(value);
        if (at < 0)
            return false;
        m_first->selectRow(int(at), false);
    }
    applyRow();
    return true;
}

void KOModeSetPickerView::applyRow() {
    if (!m_viewModel)
        return;
    auto& set = *m_viewModel;
    if (isTime(m_viewModel)) {
        const qint64 step = qMax<qint64>(1, integerValue(set.unitValue()) / 60);
        qint64 seconds = qint64(m_first->selectedRow()) * 3600 + qint64(m_second->selectedRow()) * step * 60;
        // A time outside the range settles on its nearest end, as the wheel cannot show a gap.
        seconds = qBound(integerValue(set.minRealValue()), seconds, integerValue(set.maxRealValue()));
        set.updateCurrentValue(QString::number(seconds));
        const qint64 now = integerValue(set.currentValue());
        m_first->selectRow(int(now / 3600), true);
        m_second->selectRow(int(((now % 3600) / 60) / step), true);
    } else {
        const int row = m_first->selectedRow();
        if (row < 0 || row >= m_values.size())
            return;
        if (set.type() == ModeSetTypeTempGear || set.type() == ModeSetTypePowerGear)
            set.setSelectedGearByGearId(m_values.at(row));
        else
            set.updateCurrentValue(m_values.at(row));
    }
    KOQuilOvenModeSetViewModel::showShockByCallView(this);
    emit valueChanged(set.currentValue());
}

void KOModeSetPickerView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutWheels();
}

void KOModeSetPickerView::layoutWheels() {
    const QRect r = rect();
    if (isTime(m_viewModel)) {
        const int w = r.width() / 2;
        m_first->setGeometry(0, 0, w - 30, r.height());
        m_unitLabel->setGeometry(w - 30, r.height() / 2 - 10, 30, 20);
        m_second->setGeometry(w, 0, w - 30, r.height());
        m_secondUnitLabel->setGeometry(r.width() - 30, r.height() / 2 - 10, 30, 20);
    } else {
        m_first->setGeometry(0, 0, r.width(), r.height());
        m_unitLabel->setGeometry(r.width() / 2 + 60, r.height() / 2 - 10, 40, 20);
    }
}
