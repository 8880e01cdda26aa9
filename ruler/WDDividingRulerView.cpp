/*
 * Slides a horizontal scale under a fixed centre mark, turns its offset into a value and shows the
 * text the host's callbacks return for it. updateRuler checks the settings, makes one look model
 * per pattern position and places the scale at the default value, so it has to run after the
 * settings change. Drags move a surface laid over the scale; its offset is copied to the scale,
 * whose own scrolling then reports through updateRulerLocation and reportAt. Line i is centred
 * when the scale's offset is i * pitch - inset, while the surface counts from 0 at the lowest real
 * value.
 */
#include "WDDividingRulerView.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "KTLog.h"
#include "KTView.h"
#include "WDDividingRulerCell.h"
#include "WDHapticFeedback.h"
#include "WDMaskView.h"
#include "WDPlatformCategory.h"
#include "WDScrollSurface.h"

namespace {
const QString kLogCategory = QStringLiteral("KPDividingRuler");
const QString kFallbackFont = QStringLiteral("PingFangSC-Medium");
constexpr double kValueFontSize = 60;
constexpr double kValueLabelHeight = 60;
constexpr double kScaleGapBelowLabel = 10.5;
constexpr int kHapticSound = 1519;
// A single code point: a degree sign followed by a letter C is not matched by the styling in
// setupDividingRulerStyle.
const QChar kCelsius(0x2103); // ℃

// The leading decimal number of a text ("90", "2.5 min" -> 2.5), 0 when it starts otherwise.
float leadingNumber(const QString& text) {
    // Scans an optional sign, then digits with at most one dot, and converts just that prefix:
    // "1.2.3" gives 1.2. A lone sign or an empty text fails the conversion and gives 0.
    const QString s = text.trimmed();
    int end = 0;
    if (end < s.size() && (s[end] == u'-' || s[end] == u'+'))
        ++end;
    bool dot = false;
    while (end < s.size() && (s[end].isDigit() || (s[end] == u'.' && !dot))) {
        dot = dot || s[end] == u'.';
        ++end;
    }
    bool ok = false;
    const float value = s.left(end).toFloat(&ok);
    return ok ? value : 0.0f;
}
} // namespace

// The scale: the lines, drawn straight from the ruler's look models for the visible indices only,
// so a range of thousands of lines costs nothing while scrolling.
class WDDividingRulerScaleView : public WDScrollSurface {
public:
    explicit WDDividingRulerScaleView(WDDividingRulerView* ruler) : WDScrollSurface(ruler), m_ruler(ruler) {}

protected:
    void paintEvent(QPaintEvent*) override {
        // Without a built scale there may be no models, and the pitch divides below, so both are
        // tested before any line is worked out.
        if (!m_ruler->m_scaleBuilt || m_ruler->m_count <= 0)
            return;
        const auto& s = m_ruler->m_settings;
        const double p = m_ruler->linePitch();
        if (p <= 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double offset = contentOffset();
        // Numbers spread beyond their cell, so draw a margin of lines either side.
        const double margin = 60;
        const qint64 first = qMax<qint64>(0, qint64(std::floor((offset - margin) / p)));
        const qint64 last =
            qMin<qint64>(m_ruler->m_count - 1, qint64(std::ceil((offset + width() + margin) / p)));
        // One cell serves every line. setModel has to come before updateCellWithText, which takes
        // its fonts and colours from the model stored by the first call.
        WDDividingRulerCell cell(QSizeF(s.lineWidth, height()));
        for (qint64 i = first; i <= last; ++i) {
            cell.setModel(m_ruler->modelAtIndex(i));
            // An exact comparison: a ruler resting between two lines (index 7.4) highlights
            // neither. m_selectedIndex changes when a movement ends, so during a drag the
            // highlight stays on the line last rested on.
            const bool selected = s.isShouldHighlightText && double(i) == m_ruler->m_selectedIndex;
            cell.updateCellWithText(m_ruler->scaleTextAtIndex(i), s.scaleTextLargeLineSpace, selected);
            cell.paint(painter, QPointF(double(i) * p - offset, 0));
        }
    }

private:
    // Not owned: the ruler is this view's parent and deletes it.
    WDDividingRulerView* m_ruler;
};

WDDividingRulerSettings::WDDividingRulerSettings() {
    largeLineColor = wd_colorWithHexString(QStringLiteral("#9B9B9B"));
    smallLineColor = wd_colorWithHexString(QStringLiteral("#000000"));
    disableLineColor = wd_colorWithHexString(QStringLiteral("#CCCCCC"));
    scaleTextColor = wd_colorWithHexString(QStringLiteral("#000000"));
    scaleSelTextColor = wd_colorWithHexString(QStringLiteral("#000000"));
    indicatorViewColor = wd_colorWithHexString(QStringLiteral("#FF3F00"));
    maskEndColor = wd_colorWithHexString(QStringLiteral("#FFFFFF"), 0.0);
}

WDDividingRulerView::WDDividingRulerView(QWidget* parent) : QWidget(parent) {
    // Holds back the haptic tick until a touch arrives; hitTest and a press seen by eventFilter
    // clear it.
    m_igoreStep = true;
    // Tab reaches the ruler, and Up and Down (Left and Right) move it a line.
    setFocusPolicy(Qt::TabFocus);
}

void WDDividingRulerView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const int step = (key == Qt::Key_Up || key == Qt::Key_Right)    ? 1
                     : (key == Qt::Key_Down || key == Qt::Key_Left) ? -1
                                                                    : 0;
    // Keys that are not arrows, and all keys while there is no scale or the ruler takes no input,
    // go to the base class so that a parent can use them.
    if (step == 0 || !m_scaleBuilt || !takesTouches()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // From the line it rests on, one line on, within the ends; it settles there as after a drag.
    const double p = linePitch();
    // With pitch 10, inset 150 and index 5, Key_Up aims at 6 * 10 - 150 = -90. At either end the
    // bound holds the target on the last reachable position.
    const double target = qBound(getMinOffset(), (m_selectedIndex + step) * p - m_inset, getMaxOffset());
    // The mask's surface is what a drag moves; the scale follows it.
    maskScrollView()->setContentOffset(target - getMinOffset());
    // updateRulerLocation reads the scale's offset, so the scale is put on the target before the
    // call.
    collectionView()->setContentOffset(target);
    updateRulerLocation(true);
}

// The subviews are children of the ruler, so QWidget's destructor deletes them.
WDDividingRulerView::~WDDividingRulerView() = default;

// ---- immediate setters ----

void WDDividingRulerView::setScaleLableFontName(const QString& name) {
    // A name that fails the font check is replaced, not refused. The look models copy the font
    // name in buildData, so lines already built keep the old one until that runs again.
    m_settings.scaleLableFontName = isFontValueJudeName(name) ? name : kFallbackFont;
}

void WDDividingRulerView::setScaleSelLableFontName(const QString& name) {
    m_settings.scaleSelLableFontName = isFontValueJudeName(name) ? name : kFallbackFont;
}

void WDDividingRulerView::setCumsTemBol(const QImage& image) {
    m_cumsTemBol = image;
    // A new picture may be shown at the same size as the old one; without this mark
    // layoutValueText would see an unchanged size and skip scaling it.
    m_unitPictureStale = true;
    cumsTemBolView()->setPixmap(QPixmap::fromImage(image));
}

void WDDividingRulerView::setLrGLayerUserInterface(bool enabled) {
    // Stored as well as applied, because a mask made later reads the flag. When it is off, the
    // masks let the mouse through to the surface beneath them.
    m_lrGLayerUserInterface = enabled;
    leftMaskView()->setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
    rightMaskView()->setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

QString WDDividingRulerView::currentLableFontName() const {
    // Chosen on the first call and kept: a font that becomes available later does not change the
    // choice.
    if (m_currentLableFontName.isEmpty()) {
        const QString preferred = QStringLiteral("DINNextLTPro-Condensed");
        m_currentLableFontName = isFontValueJudeName(preferred) ? preferred : kFallbackFont;
    }
    return m_currentLableFontName;
}

// ---- subviews, made on first use and stacked in the order they are made ----

WDScrollSurface* WDDividingRulerView::collectionView() {
    if (!m_collectionView) {
        m_collectionView = new WDDividingRulerScaleView(this);
        m_collectionView->setBounces(false);
        // The scale's scrolling is the single place from which movement is reported, whether a
        // drag, a key or a rebuild caused it.
        m_collectionView->didScroll = [this](WDScrollSurface* v) { scrollViewDidScroll(v); };
        m_collectionView->installEventFilter(this);
        m_collectionView->setGeometry(rect());
        m_collectionView->show();
    }
    return m_collectionView;
}

WDScrollSurface* WDDividingRulerView::maskScrollView() {
    if (!m_maskScrollView) {
        m_maskScrollView = new WDScrollSurface(this);
        m_maskScrollView->didScroll = [this](WDScrollSurface* v) { scrollViewDidScroll(v); };
        // A release that still glides is settled by didEndDecelerating instead. Settling it here
        // as well would pull the scale to a line while it is still moving.
        m_maskScrollView->didEndDragging = [this](WDScrollSurface*, bool willDecelerate) {
            if (!willDecelerate)
                updateRulerLocation(true);
        };
        m_maskScrollView->didEndDecelerating = [this](WDScrollSurface*) { updateRulerLocation(true); };
        m_maskScrollView->installEventFilter(this);
        m_maskScrollView->show();
    }
    return m_maskScrollView;
}

QLabel* WDDividingRulerView::currentValueLabel() {
    if (!m_currentValueLabel) {
        m_currentValueLabel = new QLabel(this);
        m_currentValueLabel->setAlignment(Qt::AlignCenter);
        // Rich text allows the small raised unit sign, so whatever is set here has to be escaped
        // first, as setupDividingRulerStyle does.
        m_currentValueLabel->setTextFormat(Qt::RichText);
        m_currentValueLabel->setFont(wd_fontWithName(currentLableFontName(), kValueFontSize));
        // Touches on the label reach the ruler, which hands them to the surface when the whole
        // view drags.
        m_currentValueLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_currentValueLabel->show();
    }
    return m_currentValueLabel;
}

QLabel* WDDividingRulerView::cumsTemBolView() {
    if (!m_cumsTemBolView) {
        m_cumsTemBolView = new QLabel(this);
        m_cumsTemBolView->setScaledContents(false);
        m_cumsTemBolView->setAlignment(Qt::AlignCenter);
        m_cumsTemBolView->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Starts hidden; setupDividingRulerStyle shows it when the style, a picture and the
        // visible value call for it.
        m_cumsTemBolView->hide();
    }
    return m_cumsTemBolView;
}

QWidget* WDDividingRulerView::indicatorView() {
    if (!m_indicatorView) {
        m_indicatorView = new QWidget(this);
        m_indicatorView->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_indicatorView->setAttribute(Qt::WA_StyledBackground);
        m_indicatorView->show();
    }
    return m_indicatorView;
}

WDMaskView* WDDividingRulerView::leftMaskView() {
    if (!m_leftMaskView) {
        m_leftMaskView = new WDMaskView(this);
        m_leftMaskView->setPoints({0, 0}, {1, 0});
        m_leftMaskView->setAttribute(Qt::WA_TransparentForMouseEvents, !m_lrGLayerUserInterface);
        m_leftMaskView->show();
    }
    return m_leftMaskView;
}

WDMaskView* WDDividingRulerView::rightMaskView() {
    if (!m_rightMaskView) {
        m_rightMaskView = new WDMaskView(this);
        m_rightMaskView->setPoints({1, 0}, {0, 0});
        m_rightMaskView->setAttribute(Qt::WA_TransparentForMouseEvents, !m_lrGLayerUserInterface);
        m_rightMaskView->show();
    }
    return m_rightMaskView;
}

QString WDDividingRulerView::currentValueText() const {
    // The callback's own text, not what the label shows: in the time style this stays "90" while
    // the label reads "01:30:00".
    return m_rawText;
}

// ---- geometry ----

double WDDividingRulerView::contentInset() const {
    return m_inset;
}

double WDDividingRulerView::getMinOffset() const {
    const auto& s = m_settings;
    const double p = linePitch();
    // A zero step is a broken rule; keep the limits finite regardless.
    const double lines = s.unitValue != 0 ? (s.minRealValue - s.minValue) / s.unitValue : 0.0;
    return lines * p - m_inset;
}

double WDDividingRulerView::getMaxOffset() const {
    const auto& s = m_settings;
    const double p = linePitch();
    // Custom scales run from index 0 to customScalesCount inclusive, so the last line's index is
    // the count itself.
    if (s.isCustomScalesValue)
        return double(s.customScalesCount) * p - m_inset;
    if (s.unitValue == 0)
        return -m_inset;
    return ((s.maxRealValue - s.minRealValue) / s.unitValue) * p - m_inset +
           ((s.minRealValue - s.minValue) / s.unitValue) * p;
}

bool WDDividingRulerView::checkOutOfRangeInRealValue(qint64 index) const {
    // Despite the name, true means the line lies inside the real range, both ends included;
    // modelAtIndex negates it to get isDisable.
    const double v = valueAtIndex(double(index));
    return m_settings.minRealValue <= v && v <= m_settings.maxRealValue;
}

WDDividingRulerModel WDDividingRulerView::modelAtIndex(qint64 index) const {
    if (m_dataArray.empty())
        return {};
    // Works on a copy, so setting isDisable for one line does not leak into the others that share
    // the pattern position. The index must not be negative: the remainder would be negative too
    // and turn into a huge array position.
    WDDividingRulerModel model = m_dataArray[size_t(index % qint64(m_dataArray.size()))];
    model.isDisable = !checkOutOfRangeInRealValue(index);
    return model;
}

bool WDDividingRulerView::checkShowRulerText(qint64 index, const WDDividingRulerModel& model) const {
    const auto& s = m_settings;
    const double v = valueAtIndex(double(index));
    // The step may be zero when numbers are hidden, and this would then divide by zero;
    // scaleTextAtIndex returns before calling here in that case.
    const bool onStep = index % s.scalesCountBetweenScaleText == 0;
    if (v == s.minRealValue)
        return model.isShowFirstNoOnSamllLine || onStep;
    if (v == s.maxRealValue)
        return model.isShowLastNoOnLargeLine || onStep;
    return onStep && s.minRealValue <= v && v <= s.maxRealValue;
}

QString WDDividingRulerView::scaleTextAtIndex(qint64 index) const {
    const auto& s = m_settings;
    // The index test comes before modelAtIndex, which relies on an index that is not negative.
    if (!m_scaleBuilt || !s.isShowScaleText || index < 0 || index >= m_count)
        return {};
    if (!checkShowRulerText(index, modelAtIndex(index)))
        return {};
    if (s.isCustomScalesValue)
        return s.customScaleTextFormatBlock ? s.customScaleTextFormatBlock(double(index)) : QString();
    return s.scaleTextFormatBlock ? s.scaleTextFormatBlock(valueAtIndex(double(index)), index) : QString();
}

// ---- building ----

QString WDDividingRulerView::checkRules() const {
    // Returns the message of the first broken rule, so the order decides which one is logged. An
    // empty result is what lets buildData go on.
    const auto& s = m_settings;
    if (!s.isCustomScalesValue && (s.maxValue <= s.minValue || s.unitValue == 0))
        return QStringLiteral("参数错误或者maxValue不能大于等于minuValue,each不能为0");
    if (s.isShowInPoint && s.isCustomScalesValue &&
        (s.inPointCurrentScale > double(s.customScalesCount) || s.inPointCurrentScale < 0))
        return QStringLiteral("参数错误 inPointCurrentScale 不能大于最大刻度值 不能小于0");
    if (s.isShowInPoint && !s.isCustomScalesValue &&
        (s.inPointCurrentValue > s.maxValue || s.inPointCurrentValue < s.minValue))
        return QStringLiteral("参数错误 inPointCurrentValue 不能大于最大值 不能小于最小值");
    if (s.isCustomScalesValue && (s.defaultScale < 0 || s.defaultScale > double(s.customScalesCount)))
        return QStringLiteral("参数错误 defaultScale 不能大于最大刻度值 不能小于0");
    // A zero step is accepted while numbers are hidden; buildData and scaleTextAtIndex both allow
    // for that.
    if (s.scalesCountBetweenScaleText == 0 && s.isShowScaleText)
        return QStringLiteral("参数错误 scalesCountBetweenScaleText不能为0");
    if (s.isCustomScalesValue && s.customScalesCount == WDDividingRulerSettings::kCustomScalesCountNotSet)
        return QStringLiteral("参数错误 刻度尺数值非递增 请设置设置 customScalesCount 来确定刻度数");
    if (!s.isCustomScalesValue && s.maxValue == WDDividingRulerSettings::kMaxValueNotSet)
        return QStringLiteral("参数错误 刻度尺数值递增 请设置maxValue，minValue，unitValue 来确定刻度数");
    // Not one of the host-facing rules, but a pattern without positions has no model to draw
    // any line with.
    if (s.scalesCountBetweenLargeLine < 1)
        return QStringLiteral("参数错误 scalesCountBetweenLargeLine不能小于1");
    return {};
}

void WDDividingRulerView::updateRuler() {
    // Placing the scale scrolls it in code, and that must not be felt as a tick.
    m_igoreStep = true;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, m_settings.bgColor);
    setPalette(pal);
    setAutoFillBackground(true);

    m_inset = width() / 2.0 - m_settings.lineWidth / 2.0;
    collectionView()->setContentInset(m_inset, m_inset);
    collectionView()->setBounces(false);

    leftMaskView()->setColors(m_settings.maskStartColor, m_settings.maskEndColor);
    rightMaskView()->setColors(m_settings.maskStartColor, m_settings.maskEndColor);

    indicatorView()->setStyleSheet(QStringLiteral("background:%1; border-radius:1px;")
                                       .arg(m_settings.indicatorViewColor.name(QColor::HexArgb)));
    indicatorView()->setVisible(m_settings.isShowIndicator);

    currentValueLabel()->setAlignment(Qt::AlignCenter);
    currentValueLabel()->setVisible(m_settings.isShowCurrentValue);
    if (!m_settings.isShowCurrentValue)
        cumsTemBolView()->hide();

    leftMaskView()->setVisible(m_settings.isShowBothEndsOfGradient);
    rightMaskView()->setVisible(m_settings.isShowBothEndsOfGradient);

    buildData();

    // Comes after buildData, because the label's width follows the text its callbacks have just
    // returned.
    layoutRuler();
    // On the first run the surface is made after the masks and would be stacked above them;
    // raising them keeps the fades on top and lets them take touches when they are set to.
    leftMaskView()->raise();
    rightMaskView()->raise();
}

void WDDividingRulerView::buildData() {
    auto& s = m_settings;
    m_dataArray.clear();
    m_lastRuleMessage = checkRules();
    if (!m_lastRuleMessage.isEmpty()) {
        // A broken rule would divide by zero or build millions of lines: log it and show no
        // scale until the host sets sound values and calls updateRuler again.
        KTLog::error(kLogCategory, m_lastRuleMessage);
        // With this flag off, painting, key steps and reports all stop, so nothing uses the
        // emptied model array or a zero unit.
        m_scaleBuilt = false;
        m_count = 0;
        collectionView()->setContentWidth(0);
        collectionView()->update();
        return;
    }

    const qint64 period = s.scalesCountBetweenLargeLine;
    const qint64 textStep = s.scalesCountBetweenScaleText;
    m_dataArray.reserve(size_t(period));
    for (qint64 k = 0; k < period; ++k) {
        WDDividingRulerModel m;
        m.lineWidth = s.lineWidth;
        m.largeLineWidth = s.largeLineWidth;
        m.largeLineHeight = s.largeLineHeight;
        m.smallLineHeight = s.smallLineHeight;
        m.largeLineColor = s.largeLineColor;
        m.smallLineColor = s.smallLineColor;
        m.disableLineColor = s.disableLineColor;
        m.isShowFirstNoOnSamllLine = s.isShowFirstNoOnSamllLine;
        m.isShowLastNoOnLargeLine = s.isShowLastNoOnLargeLine;
        m.scaleTextColor = s.scaleTextColor;
        m.scaleTextFloat = s.scaleTextFloat;
        m.scaleLableFontName = s.scaleLableFontName;
        m.scaleSelTextColor = s.scaleSelTextColor;
        m.scaleSelTextFloat = s.scaleSelTextFloat;
        m.scaleSelLableFontName = s.scaleSelLableFontName;
        // Numbers hidden allow a zero text step; it then marks nothing.
        const bool onTextStep = textStep != 0 && k % textStep == 0;
        // Position 0 is large once the text step is 2 or more; other positions become large on the
        // text step if isOpenRulerTextLineLarge is set. With period 10 and step 5 that gives 0 and
        // 5. Large lines repeat with the period but numbers with the line index, so they keep
        // together only if the period is a multiple of the step.
        if (k == 0 && textStep >= 2)
            m.isLargeLine = true;
        else
            m.isLargeLine = s.isOpenRulerTextLineLarge && onTextStep;
        m_dataArray.push_back(m);
    }

    // Both ends have a line: a custom count of 20 makes 21 lines, and 0 to 100 in steps of 5 makes
    // 21 as well. A remainder is dropped, so 0 to 102 in steps of 5 (20.4) still makes 21.
    if (s.isCustomScalesValue)
        m_count = qMax<qint64>(0, s.customScalesCount + 1);
    else
        m_count = qint64(std::floor(std::abs((s.maxValue - s.minValue) / s.unitValue))) + 1;
    // Set before the offsets below change, because scrollViewDidScroll and updateRulerLocation
    // ignore movement while it is false.
    m_scaleBuilt = true;

    const double p = linePitch();
    auto* scale = collectionView();
    // There is one gap fewer than lines: 21 lines of width 1 with gaps of 9 take 21 + 180 = 201.
    scale->setContentWidth(double(m_count) * s.lineWidth +
                           double(qMax<qint64>(0, m_count - 1)) * s.lineSpace);
    auto* surface = maskScrollView();
    // The surface always rubber-bands; bounces decides whether the scale follows it past the ends.
    surface->setBounces(true);
    surface->setContentWidth(getMaxOffset() - getMinOffset() + width());

    m_selectedIndex = s.isCustomScalesValue ? s.defaultScale : (s.defaultValue - s.minValue) / s.unitValue;
    const double a = m_selectedIndex * p - m_inset;
    const double target = s.isShouldAdsorption ? std::trunc(m_selectedIndex + 0.5) * p - m_inset : a;
    scale->setContentOffset(target);
    surface->setContentOffset(target - getMinOffset());

    // A ruler that cannot be scrolled keeps its label in the layout but paints the text
    // transparent.
    currentValueLabel()->setStyleSheet(QStringLiteral("color:%1; background:transparent;")
                                           .arg(s.isScrollEnable ? "#000000" : "transparent"));
    scale->update();
    surface->setScrollEnabled(s.isScrollEnable);
    scale->setScrollEnabled(s.isScrollEnable);

    if (!s.isCustomScalesValue) {
        // The host hears the default value as if a movement had just ended there. When both
        // callbacks are set, the second one's text is the one that stays.
        if (s.dividingRulerDidScrollBlock) {
            setCurrentText(s.dividingRulerDidScrollBlock(s.defaultValue, QPointF(a, 0)));
            setupDividingRulerStyle();
        }
        if (s.dividingRulerDidEndScrollingBlock) {
            setCurrentText(s.dividingRulerDidEndScrollingBlock(s.defaultValue));
            setupDividingRulerStyle();
        }
    } else {
        // Custom scales are told their starting index here, and the returned text is not taken;
        // the label's text comes from reportAt.
        if (s.dividingRulerCustomScaleDidScrollBlock)
            s.dividingRulerCustomScaleDidScrollBlock(s.defaultScale);
        if (s.dividingRulerCustomScaleDidEndScrollingBlock)
            s.dividingRulerCustomScaleDidEndScrollingBlock(s.defaultScale);
    }
}

void WDDividingRulerView::layoutRuler() {
    const auto& s = m_settings;
    const double w = width();
    layoutValueText();

    const double scaleTop = kValueLabelHeight + kScaleGapBelowLabel;
    // The band can reach below the surface: with large lines of 30 and a text space of 40 it is 87
    // high against 63. eventFilter deals with touches on that remaining strip.
    const double bandHeight = s.largeLineHeight + s.scaleTextLargeLineSpace + 17;
    collectionView()->setGeometry(QRectF(0, scaleTop, w, bandHeight).toRect());
    auto* surface = maskScrollView();
    surface->setGeometry(QRectF(0, scaleTop, w, s.largeLineHeight + 33).toRect());
    // Depends on the width, so it is set again on each layout to keep the surface's travel equal
    // to the reachable span.
    surface->setContentWidth(getMaxOffset() - getMinOffset() + w);

    // Centred on the large lines: an indicator of 50 over lines of 30 starts 10 above the scale
    // and ends 10 below the lines.
    indicatorView()->setGeometry(QRectF((w - s.indicatorWidth) / 2,
                                        scaleTop - (s.indicatorHeight - s.largeLineHeight) / 2,
                                        s.indicatorWidth, s.indicatorHeight)
                                     .toRect());
    leftMaskView()->setGeometry(QRectF(0, scaleTop, s.gradientLayerWidth, bandHeight).toRect());
    rightMaskView()->setGeometry(
        QRectF(w - s.gradientLayerWidth, scaleTop, s.gradientLayerWidth, bandHeight).toRect());
}

void WDDividingRulerView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Lays the parts out again without a rebuild: the models and the line count stay. This can run
    // before the first updateRuler, which is one reason the offset limits cope with a zero unit.
    layoutRuler();
}

// Only the value and its unit picture follow the text; the scale, the surface, the indicator and
// the masks stay where they are while the ruler moves.
void WDDividingRulerView::layoutValueText() {
    const double w = width();
    auto* label = currentValueLabel();
    // Long text may stick out 40 on either side of the ruler before the width is capped.
    const double labelWidth = qMin(double(label->sizeHint().width()), w + 80);
    label->setGeometry(QRectF((w - labelWidth) / 2, 0, labelWidth, kValueLabelHeight).toRect());

    auto* unit = cumsTemBolView();
    const double unitHeight = 0.7 * kValueLabelHeight;
    const double aspect = m_cumsTemBol.isNull() || m_cumsTemBol.height() == 0
                              ? 2.0 / 7.0
                              : double(m_cumsTemBol.width()) / m_cumsTemBol.height();
    // QRect's right() is the last column inside the label, hence the 1 before the gap of 3.
    // Without a picture the box is 42 high and 12 wide.
    unit->setGeometry(
        QRectF(label->geometry().right() + 1 + 3, 3.5, unitHeight * aspect, unitHeight).toRect());
    // The picture is scaled once for each size it is shown at, not on every move.
    if (!m_cumsTemBol.isNull() && (m_unitPictureSize != unit->size() || m_unitPictureStale)) {
        unit->setPixmap(QPixmap::fromImage(m_cumsTemBol)
                            .scaled(unit->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        m_unitPictureSize = unit->size();
        m_unitPictureStale = false;
    }
}

// ---- moving, reporting, ticking ----

void WDDividingRulerView::updateScrollerViewContentOffset(QPointF offset) {
    // Moves the scale alone and uses only x; the surface keeps its own offset.
    collectionView()->setContentOffset(offset.x());
}

void WDDividingRulerView::scrollViewDidScroll(WDScrollSurface* view) {
    if (view == m_maskScrollView) {
        // Turns the surface's offset into the scale's: with a minimum of -130, a surface at 30
        // puts the scale at -100. It returns because moving the scale calls back here for the
        // scale, and reporting in both passes would tell the host twice.
        collectionView()->setContentOffset(view->contentOffset() + getMinOffset());
        return;
    }
    if (view != m_collectionView || !m_scaleBuilt)
        return;
    // The surface rubber-bands regardless, so this is where the scale is held at its ends. At the
    // limit itself neither test is true, which stops the nested call from repeating.
    if (!m_settings.bounces) {
        const double x = view->contentOffset();
        // Setting the offset comes back here and reports from the held position.
        if (x > getMaxOffset()) {
            view->setContentOffset(getMaxOffset());
            return;
        }
        if (x < getMinOffset()) {
            view->setContentOffset(getMinOffset());
            return;
        }
    }
    updateRulerLocation(false);
}

void WDDividingRulerView::updateRulerLocation(bool isEnd) {
    if (!m_scaleBuilt)
        return;
    const auto& s = m_settings;
    const double p = linePitch();
    auto* scale = collectionView();
    const double x = scale->contentOffset();
    const double r = (m_inset + x) / p;
    const double i = s.isShouldAdsorption ? std::trunc(r + 0.5) : r;

    if (isEnd) {
        m_selectedIndex = i;
        scale->update();
        const double d = (i * p - m_inset) - x;
        if (d != 0)
            maskScrollView()->setContentOffsetAnimated(maskScrollView()->contentOffset() + d);
    }

    // Read again because the settling call above may already have moved the scale.
    const double x2 = scale->contentOffset();
    const double lo = getMinOffset();
    const double hi = getMaxOffset();
    // Half a pixel of tolerance keeps rounding at the ends from counting as out of range.
    if (lo - 0.5 < x2 && x2 < hi + 0.5) {
        reportAt(i, isEnd);
        const long n = std::lround(float(r));
        const bool near = 10.0 * double(n) > 10.0 * r - 1 && 10.0 * double(n) < 10.0 * r + 1;
        if (near && n != m_hasPlayCount && !m_igoreStep) {
            deviceShockAction();
            m_hasPlayCount = n;
        }
        return;
    }
    double q;
    if (x2 >= hi + 0.5)
        q = m_inset + hi;
    else if (x2 <= lo - 0.5)
        q = m_inset + lo;
    else
        return;
    const double k = s.isShouldAdsorption ? std::trunc(q / p + 0.5) : std::trunc(q / p);
    reportAt(k, isEnd);
}

void WDDividingRulerView::reportAt(double index, bool isEnd) {
    const auto& s = m_settings;
    // Custom scales have no value to compute: the callback gets the index itself, fractional when
    // isShouldAdsorption is off.
    if (s.isCustomScalesValue) {
        if (s.dividingRulerCustomScaleDidScrollBlock) {
            setCurrentText(s.dividingRulerCustomScaleDidScrollBlock(index));
            setupDividingRulerStyle();
        }
        return;
    }
    const double value = valueAtIndex(index);
    // At the end of a movement both callbacks run in this order, and the end callback's text
    // replaces the other. The label is dressed once, afterwards.
    if (s.dividingRulerDidScrollBlock)
        setCurrentText(s.dividingRulerDidScrollBlock(value, QPointF(collectionView()->contentOffset(), 0)));
    if (isEnd && s.dividingRulerDidEndScrollingBlock)
        setCurrentText(s.dividingRulerDidEndScrollingBlock(value));
    setupDividingRulerStyle();
}

void WDDividingRulerView::setCurrentText(const QString& text) {
    // Only stores the text; the label changes when setupDividingRulerStyle runs next.
    m_rawText = text;
}

QString WDDividingRulerView::timeStyleText(const QString& minutesText) {
    // Reads the text as minutes and drops fractions of a second: "90" becomes 01:30:00 and "2.5
    // min" becomes 00:02:30.
    const qint64 seconds = qint64(leadingNumber(minutesText) * 60.0f);
    return QString::asprintf("%02lld:%02lld:%02lld", seconds / 3600, (seconds / 60) % 60, seconds % 60);
}

void WDDividingRulerView::setupDividingRulerStyle() {
    auto* label = currentValueLabel();
    auto* unit = cumsTemBolView();
    // Hidden first, so that isHidden() below tells whether this pass showed the picture.
    // isVisible() would not do: it is false for every child while the ruler itself is off screen.
    unit->hide();
    // Dressing always starts from the callback's own text, so dressing twice changes nothing.
    QString html = m_rawText.toHtmlEscaped();
    if (m_settings.rulerStyle == 1) {
        if (!m_cumsTemBol.isNull() && m_settings.isShowCurrentValue)
            unit->show();
        // Without the picture, "36.5℃" keeps its sign, small and raised; with the picture shown
        // the sign is removed, as it would appear twice.
        if (unit->isHidden() && m_rawText.contains(kCelsius)) {
            const QString small =
                QStringLiteral("<span style=\"font-size:20px; vertical-align:super;\">%1</span>")
                    .arg(kCelsius);
            // The text is escaped before the markup goes in; the other way round the span would be
            // shown as plain characters.
            html = m_rawText.toHtmlEscaped().replace(kCelsius, small);
        } else if (!unit->isHidden()) {
            html = QString(m_rawText).remove(kCelsius).toHtmlEscaped();
        }
    } else if (m_settings.rulerStyle == 2) {
        html = timeStyleText(m_rawText);
    }
    label->setText(html);
    // The new text changes the label's width, and the unit picture sits against its right edge.
    layoutValueText();
}

void WDDividingRulerView::deviceShockAction() {
    // Falls back from the selection feedback to a system sound, and does nothing on a device that
    // offers neither.
    auto& haptics = WDHapticFeedback::shared();
    if (haptics.isPhone7OrterLater())
        haptics.selectionChanged();
    else if (haptics.isForceTouchAvailable())
        haptics.playSystemSound(kHapticSound);
}

// ---- touches ----

bool WDDividingRulerView::takesTouches() const {
    // The alpha is the ruler's own (KTView's); a child widget's windowOpacity() is always 1.
    const bool explicitlyHidden = isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide);
    // A ruler that was never shown also answers true to isHidden(), but without the explicit mark,
    // so it is not treated as hidden. An alpha of 0.01 or less counts as invisible.
    return isEnabled() && !explicitlyHidden && KTView::alpha(this) > 0.01;
}

QWidget* WDDividingRulerView::hitTest(QPoint pos) {
    if (!takesTouches())
        return nullptr;
    // A side effect to keep in mind: asking for the target also enables the ticks, as a touch is
    // taken to be starting.
    m_igoreStep = false;
    if (m_settings.fullViewSlide)
        return maskScrollView();
    QWidget* child = childAt(pos);
    return child ? child : this;
}

bool WDDividingRulerView::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // A quick second press arrives as a double click, which a widget takes as a press.
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
                       type == QEvent::MouseMove || type == QEvent::MouseButtonRelease;
    // An ignored event goes on to the parent, and returning true keeps the surface itself from
    // handling it. A drag already under way is let through, or it would never receive its release.
    if (mouse && watched == m_maskScrollView && !takesTouches() && !m_maskScrollView->isDragging()) {
        // A ruler that takes no touches lets them go to what holds it.
        event->ignore();
        return true;
    }
    if (mouse && watched == m_collectionView && !m_collectionView->isDragging() &&
        (!takesTouches() || m_settings.fullViewSlide)) {
        // The strip of the scale below the surface: the ruler answers these touches as any other
        // inside it (nothing when it takes none, the surface with fullViewSlide), so a drag there
        // settles like a drag of the surface.
        event->ignore();
        return true;
    }
    // A press directly on a surface does not pass through hitTest, so the ticks are enabled here.
    if (type == QEvent::MouseButtonPress && (watched == m_maskScrollView || watched == m_collectionView))
        m_igoreStep = false;
    return QWidget::eventFilter(watched, event);
}

// hitTest returns null for a ruler that takes no touches, which would equal a surface not yet
// made; the second test rules that out.
void WDDividingRulerView::mousePressEvent(QMouseEvent* event) {
    // Touches that land on the ruler itself (its label, its margins): with fullViewSlide they
    // drag the scale like touches on the surface.
    if (hitTest(event->position().toPoint()) == m_maskScrollView && m_maskScrollView) {
        m_maskScrollView->beginDrag(event->position().x());
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void WDDividingRulerView::mouseMoveEvent(QMouseEvent* event) {
    // The drag methods get x in the ruler's coordinates from press to release, so the distances
    // between calls stay consistent.
    if (m_maskScrollView && m_maskScrollView->isDragging())
        m_maskScrollView->moveDrag(event->position().x());
    QWidget::mouseMoveEvent(event);
}

void WDDividingRulerView::mouseReleaseEvent(QMouseEvent* event) {
    if (m_maskScrollView && m_maskScrollView->isDragging()) {
        // The release point is passed on before the drag ends, so the last bit of movement counts.
        m_maskScrollView->moveDrag(event->position().x());
        m_maskScrollView->endDrag();
    }
    QWidget::mouseReleaseEvent(event);
}
