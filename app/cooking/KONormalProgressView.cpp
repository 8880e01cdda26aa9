/*
 * Draws a small progress ring and supplies three ready-made configurations for it. The base class
 * moves the shown value and picks the colours; paintEvent reads them afresh each time and paints
 * the track, then the glow, band and sweep inside a sector cut to the shown share. A rotating ring
 * is set to full in the constructor, because setProgress ignores such rings.
 */
#include "cooking/KONormalProgressView.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

KONormalProgressView::KONormalProgressView(const QRectF& frame, const KOProgressConfig& config,
                                           QWidget* parent)
    : KOProgressRing(frame, config, parent) {
    // With this flag setProgress disregards its duration for a plain ring: animated takes 1000 ms,
    // otherwise the value jumps.
    m_smallRingTiming = true;
    if (config.isRotate)
        initialiseFull();
}

namespace {
KOProgressConfig smallRing() {
    KOProgressConfig c;
    c.progressLineWidth = 6;
    c.backgroundProgressLineWitdh = 6;
    c.backgroundProgressLineColor = QColor(255, 255, 255, qRound(0.1 * 255));
    c.progressCircleRadius = 20;
    c.needleCircleRadius = 20;
    return c;
}
} // namespace

KOProgressConfig KONormalProgressView::preheatConfig() {
    KOProgressConfig c = smallRing();
    c.isUpdateColor = true;
    // Six colours serve five locations, since the last entry applies above the last location.
    // Entries five and six are equal, so the colour does not jump as progress passes 0.5.
    c.innerColors = {QColor(0, 61, 255),  QColor(173, 223, 0), QColor(255, 182, 0),
                     QColor(255, 135, 0), QColor(207, 28, 0),  QColor(207, 28, 0)};
    c.progressColors = {QColor(0, 211, 255), QColor(248, 255, 1), QColor(255, 219, 0),
                        QColor(255, 163, 0), QColor(255, 93, 0),  QColor(255, 93, 0)};
    c.locations = {0.1, 0.2, 0.3, 0.4, 0.5};
    return c;
}

KOProgressConfig KONormalProgressView::workingConfig() {
    KOProgressConfig c = smallRing();
    c.isShowNeedle = true;
    c.innerColors = {QColor(207, 28, 0)};
    c.progressColors = {QColor(255, 93, 0)};
    return c;
}

KOProgressConfig KONormalProgressView::keepWarmConfig() {
    KOProgressConfig c = smallRing();
    c.isRotate = true;
    c.gradientLayerColors = {QColor(255, 174, 34, 0), QColor(255, 174, 34)};
    c.innerColors = {QColor(207, 28, 0)};
    c.progressColors = {QColor(255, 93, 0)};
    return c;
}

void KONormalProgressView::paintEvent(QPaintEvent*) {
    // Records the paint time from which requestFrame spaces the next frame.
    frameDone();
    const KOProgressConfig& c = config();
    const double W = frameWidth();
    const double L = c.progressLineWidth;
    const QPointF centre(W / 2, W / 2);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (c.backgroundProgressLineWitdh > 0) {
        p.setPen(QPen(trackColor(), c.backgroundProgressLineWitdh));
        // Half the pen width is taken off so the stroke stays inside the frame: 40 wide with a
        // 6-point line gives radius 17, covering 14 to 20.
        const double r = W / 2 - c.backgroundProgressLineWitdh / 2;
        p.drawEllipse(centre, r, r);
    }
    const double shown = qBound(0.0, shownProgress(), 1.0);
    if (shown <= 0)
        return;
    QPainterPath sector;
    sector.moveTo(centre);
    // Starts at twelve o'clock and, being negative, runs clockwise: 0.25 sweeps 90 degrees, to
    // three o'clock.
    sector.arcTo(QRectF(0, 0, W, W), 90, -shown * 360);
    sector.closeSubpath();
    p.setClipPath(sector);
    // Inner glow under the ring.
    paintInnerGlow(p, centre, W / 2 - L + 2, 0.55, 0.6);
    // paintInnerGlow leaves its gradient brush set, which would fill the band's circle.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(bandColor(), L, Qt::SolidLine, Qt::FlatCap));
    p.drawEllipse(centre, W / 2 - L / 2, W / 2 - L / 2);
    if (c.isRotate && c.gradientLayerColors.size() >= 2) {
        p.translate(centre);
        p.rotate(rotateLayer()->angle());
        QLinearGradient sweep(QPointF(W / 2, W / 2), QPointF(-W / 2, -W / 2));
        sweep.setColorAt(0, c.gradientLayerColors.at(0));
        sweep.setColorAt(0.6, c.gradientLayerColors.at(0));
        // The gradient runs along the square's diagonal, where the ring's outer edge lies at 0.5 +
        // 0.5 × 0.7071 = 0.8536, so full colour is reached just at that rim.
        sweep.setColorAt(0.8536, c.gradientLayerColors.at(1));
        sweep.setColorAt(1, c.gradientLayerColors.at(1));
        p.setPen(QPen(QBrush(sweep), L));
        p.drawEllipse(QPointF(0, 0), W / 2 - L / 2, W / 2 - L / 2);
    }
}
