/*
 * Carries one setting's range, steps and value onto a ruler, and turns the ruler's movements back
 * into text and a stored value. setViewModel keeps the setting and fills the ruler through
 * updateRulerViewData. The ruler then calls the blocks installed by the constructor, and these go
 * through showValue to m_currValue and the large label. The two sides count differently: the
 * setting holds a time in seconds, the ruler in minutes, and every crossing multiplies or divides
 * by 60. Nothing here writes to the setting, so a caller takes the result from currValue().
 */
#include "settingsheets/KOModifyCookStatusTableViewCell.h"

#include "session/KOStringUtil.h"

#include <KTFont.h>
#include <KTImage.h>
#include <KTPhoneProfile.h>
#include <KTView.h>
#include <WDDividingRulerView.h>

#include <QLabel>

using KOQuilText::integerValue;

KOModifyCookStatusTableViewCell::KOModifyCookStatusTableViewCell(const QString& reuseIdentifier,
                                                                 QWidget* parent)
    : KTTableViewCell(reuseIdentifier, parent) {
    setBackgroundColor(Qt::transparent);
    setSelectionStyle(SelectionStyleNone);
    QWidget* content = contentView();
    m_titleLab = new QLabel(content);
    m_titleLab->setAlignment(Qt::AlignCenter);
    QFont titleFont;
    titleFont.setPixelSize(24);
    m_titleLab->setFont(titleFont);
    m_titleLab->setStyleSheet(QStringLiteral("color: #FAFAFA; background: transparent;"));
    // The text stands in until showValue puts in the first value the ruler reports.
    m_currValueLabel = new QLabel(QStringLiteral("120"), content);
    m_currValueLabel->setAlignment(Qt::AlignCenter);
    m_currValueLabel->setFont(KTFont::font(QStringLiteral("DINNextLTPro-Condensed"), 120));
    m_currValueLabel->setStyleSheet(QStringLiteral("color: #FF3F00; background: transparent;"));
    m_unitImageView = new QLabel(content);
    m_unitImageView->setStyleSheet(QStringLiteral("background: transparent;"));

    m_rulerView = new WDDividingRulerView(content);
    // The settings are held by reference, so each assignment edits the ruler's own copy. The look
    // is fixed here; range, steps and line spacing come later from updateRulerViewData.
    auto& ruler = m_rulerView->settings();
    ruler.rulerStyle = 0;
    ruler.isShowFirstNoOnSamllLine = true;
    ruler.isShowLastNoOnLargeLine = false;
    ruler.bounces = true;
    ruler.indicatorHeight = 50;
    ruler.indicatorWidth = 6;
    ruler.smallLineHeight = 40;
    ruler.largeLineHeight = 40;
    ruler.lineWidth = 0.5;
    ruler.largeLineWidth = 1.5;
    ruler.isShowCurrentValue = false;
    ruler.scaleTextColor = Qt::white;
    ruler.scaleSelTextColor = Qt::white;
    ruler.scaleTextFloat = 16;
    ruler.scaleSelTextFloat = 16;
    ruler.disableLineColor = Qt::white;
    ruler.smallLineColor = Qt::white;
    ruler.largeLineColor = Qt::white;
    ruler.isOpenRulerTextLineLarge = false;
    ruler.bgColor = Qt::black;
    ruler.maskStartColor = Qt::black;
    ruler.maskEndColor = QColor(0, 0, 0, 0);
    ruler.scaleTextLargeLineSpace = 30;
    m_rulerView->setCumsTemBol(QImage());
    // The big value is drawn over the ruler.
    m_rulerView->stackUnder(m_currValueLabel);
    // Must come after the ruler and all labels exist, because it ends in layoutContent, which
    // places every one of them.
    updateTempUnitImage(0);

    // Text beside the scale lines. A time is turned back into seconds first: 90 on the ruler
    // becomes 5400, which reads "1:30" with a step of 5 minutes.
    ruler.scaleTextFormatBlock = [this](double value, qint64) {
        return getReturnString(value * divisor(), false, false);
    };
    // The large label is updated on every movement, not just when the ruler rests. The returned
    // text is the ruler's own and stays in ruler units, so a time gives whole minutes.
    ruler.dividingRulerDidScrollBlock = [this](double value, QPointF) {
        showValue(value);
        // While a temperature scrolls, the ruler's own text carries its unit.
        if (m_viewModel && m_viewModel->type() == ModeSetTypeTemperature)
            return QString::asprintf("%.0f°C", value);
        return QString::number(qint64(value));
    };
    ruler.dividingRulerDidEndScrollingBlock = [this](double value) {
        showValue(value);
        return QString::number(qint64(value));
    };
    layoutContent();
}

// Ruler value times this gives the setting's value. Without a setting it is 1, so the ruler's
// blocks can run before setViewModel.
double KOModifyCookStatusTableViewCell::divisor() const {
    return m_viewModel && m_viewModel->type() == ModeSetTypeTime ? 60.0 : 1.0;
}

// For a time, 90 on the ruler gives "5400" in m_currValue and "1:30:00" in the label. The layout
// runs again because the label is as wide as its text and the degree sign stands at its right
// edge.
void KOModifyCookStatusTableViewCell::showValue(double value) {
    const double real = value * divisor();
    m_currValue = QString::number(qint64(real));
    m_currValueLabel->setText(getReturnString(real, false, true));
    layoutContent();
}

// The setting is stored before the ruler is filled, since the ruler's blocks read it through
// divisor() and getReturnString. Null only clears it: the ruler keeps its last range, and the
// texts made from the setting become empty.
void KOModifyCookStatusTableViewCell::setViewModel(const KOQuilOvenModeSetViewModelPtr& viewModel) {
    m_viewModel = viewModel;
    if (!viewModel)
        return;
    updateRulerViewData(viewModel);
    // Only power gears and times hide the degree sign.
    m_unitImageView->setVisible(viewModel->type() != ModeSetTypePowerGear &&
                                viewModel->type() != ModeSetTypeTime);
}

// 0 picks the first picture, any other number the second. The label gets its size before the
// layout, which centres it by its height.
void KOModifyCookStatusTableViewCell::updateTempUnitImage(qint64 tempUnit) {
    m_unitImageName =
        tempUnit == 0 ? QStringLiteral("oven_degree_working_c") : QStringLiteral("oven_degree_working_f");
    m_unitImageView->setPixmap(KTImage::named(m_unitImageName, QSize(30, 30)));
    m_unitImageView->resize(30, 30);
    layoutContent();
}

// A time from 600 to 7200 seconds in steps of 300 becomes 10 to 120 in steps of 5. The factor
// comes from the setting passed in, while the ruler's blocks use m_viewModel, so both must be of
// the same kind for values to read back correctly.
void KOModifyCookStatusTableViewCell::updateRulerViewData(const KOQuilOvenModeSetViewModelPtr& viewModel) {
    if (!viewModel)
        return;
    const double div = viewModel->type() == ModeSetTypeTime ? 60.0 : 1.0;
    auto& ruler = m_rulerView->settings();
    ruler.minValue = double(integerValue(viewModel->minValue())) / div;
    ruler.maxValue = double(integerValue(viewModel->maxValue())) / div;
    ruler.minRealValue = double(integerValue(viewModel->minRealValue())) / div;
    ruler.maxRealValue = double(integerValue(viewModel->maxRealValue())) / div;
    ruler.unitValue = double(integerValue(viewModel->unitValue())) / div;
    ruler.defaultValue = double(integerValue(viewModel->currentValue())) / div;
    // These two are counts of scale lines, not amounts of time, and so are not divided by 60.
    const qint64 textStep = integerValue(viewModel->textStep());
    const qint64 rulerStep = integerValue(viewModel->rulerStep());
    ruler.scalesCountBetweenScaleText = textStep;
    ruler.scalesCountBetweenLargeLine = rulerStep;
    // Few lines between the numbers: give each line more room.
    ruler.lineSpace = textStep <= 2 && rulerStep <= 2 ? 37 : 18;
    // A kind without a case keeps the style the ruler already had.
    switch (viewModel->type()) {
    case ModeSetTypePowerGear:
        ruler.rulerStyle = 3;
        break;
    case ModeSetTypeTemperature:
    case ModeSetTypeProbeTemp:
        ruler.rulerStyle = 1;
        break;
    case ModeSetTypeTime:
        ruler.rulerStyle = 2;
        break;
    default:
        break;
    }
    // Called last, once every field of the new range is written.
    m_rulerView->updateRuler();
}

QString KOModifyCookStatusTableViewCell::getReturnString(double value, bool needUnit, bool isRule) const {
    if (!m_viewModel)
        return QString();
    return getReturnString(*m_viewModel, value, needUnit, isRule, m_unitStr);
}

// value is in the setting's own unit, seconds for a time. needUnit matters only for temperatures
// and isRule only for times; a power gear gets unitStr in either case. A kind without a case gives
// an empty string.
QString KOModifyCookStatusTableViewCell::getReturnString(const KOQuilOvenModeSetViewModel& set, double value,
                                                         bool needUnit, bool isRule, const QString& unitStr) {
    switch (set.type()) {
    case ModeSetTypePowerGear:
        return QString::asprintf("%.0f", value) + unitStr;
    case ModeSetTypeTemperature:
    case ModeSetTypeProbeTemp:
        return QString::asprintf(needUnit ? "%.0f°C" : "%.0f", value);
    case ModeSetTypeTime: {
        // Leftover seconds are dropped: 5430 gives h = 1 and m = 30, and the isRule form below
        // ends in a fixed ":00".
        const qint64 seconds = qint64(value);
        const qint64 h = seconds / 3600;
        const qint64 m = (seconds / 60) % 60;
        if (isRule)
            return QString::asprintf("%lld:%02lld:00", h, m);
        // With 5400 seconds, a step of 600 passes on 1 + 30 / 60 = 1.5 and adds "h", while a step
        // of 1800 gives "1:30". Below one hour only the minutes remain, so 2700 gives "45".
        if (h > 0) {
            // Coarse steps (10 minutes, or whole hours) read better as decimal hours.
            const qint64 stepMinutes = integerValue(set.unitValue()) / 60;
            if (stepMinutes >= 60 || stepMinutes == 10)
                return KOStringUtil::stringWithDecimal(double(h) + double(m) / 60.0, 2) + QStringLiteral("h");
            return QString::asprintf("%lld:%02lld", h, m);
        }
        return QString::number(m);
    }
    default:
        return QString();
    }
}

// Finds the widget for a touch at pos, given in the row's coordinates. A row that is disabled,
// hidden, transparent to the mouse or almost faded out takes none. Inside the row the child under
// the point wins, and the row itself answers where there is no child.
QWidget* KOModifyCookStatusTableViewCell::hitTest(QPoint pos) {
    // The row's own alpha (KTView's): a child widget's windowOpacity() is always 1.
    if (!isEnabled() || testAttribute(Qt::WA_TransparentForMouseEvents) || isHidden() ||
        KTView::alpha(this) <= 0.01)
        return nullptr;
    if (rect().contains(pos)) {
        QWidget* child = childAt(pos);
        return child ? child : this;
    }
    // Outside the row only the ruler can answer, and only with fullViewSlide set. The point is
    // mapped into the ruler's coordinates before it is asked.
    if (m_rulerView->settings().fullViewSlide)
        return m_rulerView->hitTest(m_rulerView->mapFrom(this, pos));
    return nullptr;
}

// The ruler is updated after layoutContent has given it its new geometry.
void KOModifyCookStatusTableViewCell::resizeEvent(QResizeEvent* event) {
    KTTableViewCell::resizeEvent(event);
    layoutContent();
    m_rulerView->updateRuler();
}

// Places everything from the top down. With scale 1 and a status bar of 20, the title starts at
// 50, the value covers 214 to 334 and the ruler starts at 295. The value's lowest 39 pixels thus
// lie over the ruler, which is why the stacking order set in the constructor matters.
void KOModifyCookStatusTableViewCell::layoutContent() {
    const KTPhoneProfile& phone = KTPhoneProfile::current();
    const double s = phone.scale();
    // A row that has no width yet is laid out for the phone's width.
    const int w = width() > 0 ? width() : phone.width;
    const int statusBar = phone.statusBarHeight;
    const int titleTop = statusBar + qRound(30 * s);
    m_titleLab->setGeometry(KTFont::singleLineRect(m_titleLab->font(), QRect(0, titleTop, w, 24)));
    const int valueTop = titleTop + 24 + qRound(140 * s);
    const int valueW = m_currValueLabel->sizeHint().width();
    m_currValueLabel->setGeometry((w - valueW) / 2, valueTop, valueW, 120);
    const QRect value = m_currValueLabel->geometry();
    // QRect::right() is the last pixel inside the label, so the 1 leads to its true edge and the 8
    // is the gap.
    m_unitImageView->move(value.right() + 1 + 8, value.center().y() - 10 - m_unitImageView->height() / 2);
    m_rulerView->setGeometry(
        QRectF(20 * s, statusBar + 30 + 160 * s + 85, phone.width - 40 * s, 162.5).toRect());
}
