/*
 * Stacks a two-entry legend above a temperature chart and keeps both fitted to the panel's width.
 * The constructor builds the children once through viewsLayout(); after that layoutLegend() does
 * the positioning, called on each resize and whenever the legend is shown or hidden. The chart's
 * top edge and the panel's height both come from chartTop(), which depends on m_hiddenTempLable.
 */
#include "KOStatusBezierPathView.h"

#include <QLabel>
#include <cmath>

#include "KTLocalization.h"
#include "KTPhoneProfile.h"
#include "charts/KOTemperatureBezierPathView.h"

namespace {
constexpr double kChartHeight = 305;
constexpr int kDot = 10;
constexpr int kDotTop = 25;

QWidget* makeDot(const QColor& colour, QWidget* parent) {
    auto* dot = new QWidget(parent);
    // Lets a plain QWidget paint its style-sheet background; the 5px radius is half of kDot, which
    // makes the square a circle.
    dot->setAttribute(Qt::WA_StyledBackground);
    dot->setStyleSheet(QStringLiteral("background:%1; border-radius:5px;").arg(colour.name()));
    dot->resize(kDot, kDot);
    return dot;
}

QLabel* makeLegend(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(12);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color:rgb(118,121,131); background:transparent;"));
    label->adjustSize();
    return label;
}
} // namespace

KOStatusBezierPathView::KOStatusBezierPathView(std::shared_ptr<KOBezierPathConfig> config, QWidget* parent)
    : QWidget(parent), m_config(config ? std::move(config) : std::make_shared<KOBezierPathConfig>()) {
    viewsLayout();
}

void KOStatusBezierPathView::viewsLayout() {
    m_bezierPathView = new KOTemperatureBezierPathView(m_config, this);
    // Laid out at once, so the chart knows its size before any data arrives.
    m_bezierPathView->setGeometry(0, int(chartTop()), KTPhoneProfile::current().width, int(kChartHeight));
    m_redView = makeDot(QColor(255, 63, 0), this);
    m_ovenTempLabel = makeLegend(KOLocalized(QStringLiteral("烤箱温度曲线")), this);
    m_probeTempLabel = makeLegend(KOLocalized(QStringLiteral("探针温度曲线")), this);
    m_yellowView = makeDot(QColor(255, 149, 0), this);
    resize(KTPhoneProfile::current().width, int(chartTop() + kChartHeight));
    // Called directly because Qt holds back the resize event of a widget not yet shown. Every
    // child must exist by now.
    layoutLegend();
}

QSize KOStatusBezierPathView::sizeHint() const {
    return QSize(KTPhoneProfile::current().width, int(chartTop() + kChartHeight));
}

void KOStatusBezierPathView::layoutLegend() {
    const double S = KTPhoneProfile::current().width;
    // The 90-unit inset is scaled from a 375-wide layout: at 390 it is 93.6, so the left inset is
    // 94 and the right one 93.
    const float a = float(90.0 * S / 375.0);
    const int inset = int(std::ceil(a));
    const int rightInset = -int(std::ceil(-a)); // the floor of a
    m_redView->move(inset, kDotTop);
    const int centreY = kDotTop + kDot / 2;
    m_ovenTempLabel->adjustSize();
    // right() is the last column inside the dot, hence the + 1 before the gap of 5: a dot at 90
    // puts the text at 105.
    m_ovenTempLabel->move(m_redView->geometry().right() + 1 + 5, centreY - m_ovenTempLabel->height() / 2);
    m_probeTempLabel->adjustSize();
    m_probeTempLabel->move(width() - rightInset - m_probeTempLabel->width(),
                           centreY - m_probeTempLabel->height() / 2);
    // Placed from the probe label's final x, so that label has to be sized and moved first.
    m_yellowView->move(m_probeTempLabel->x() - 5 - kDot, kDotTop);
    m_bezierPathView->setGeometry(0, int(chartTop()), width(), int(kChartHeight));
}

void KOStatusBezierPathView::setHiddenTempLable(bool hidden) {
    // Set before the resize below, since sizeHint() and layoutLegend() read it through chartTop().
    m_hiddenTempLable = hidden;
    m_redView->setHidden(hidden);
    m_ovenTempLabel->setHidden(hidden);
    m_probeTempLabel->setHidden(hidden);
    m_yellowView->setHidden(hidden);
    // The panel is as tall as its chart and the legend above it: 332 with the legend, 308 without.
    resize(width(), sizeHint().height());
    layoutLegend();
    // Tells a parent layout that sizeHint() has changed.
    updateGeometry();
}

void KOStatusBezierPathView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutLegend();
}
