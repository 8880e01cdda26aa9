#include "cooking/KOEmitterCircleProgress.h"

#include "KTPhoneProfile.h"
#include "KTScheduler.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

KOEmitterCircleProgress::KOEmitterCircleProgress(const QRectF& frame, const KOProgressConfig& config,
                                                 QWidget* parent)
    : KOProgressRing(frame, config, parent),
      m_particles(new KTDisplayLink([this](qint64, qint64) { update(); }, this)) {
    if (!config.isShowNeedle)
        initialiseFull();
}

double KOEmitterCircleProgress::inset() const {
    return config().needleCircleRadius - config().progressCircleRadius;
}

double KOEmitterCircleProgress::bandDiameter() const {
    return frameWidth() - 2 * inset();
}

void KOEmitterCircleProgress::updateHiddenNeedleStatus(bool show) {
    if (!config().isShowNeedle)
        return;
    m_needleShown = show;
    update();
}

void KOEmitterCircleProgress::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Particles drift only while someone can see them.
    if (config().isShowNeedle)
        m_particles->start();
}

void KOEmitterCircleProgress::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_particles->stop();
}

void KOEmitterCircleProgress::paintEvent(QPaintEvent*) {
    const KOProgressConfig& c = config();
    const double W = frameWidth();
    const double E = bandDiameter();
    const double pw = c.progressLineWidth;
    const QPointF centre(W / 2, W / 2);
    const double outerR = E / 2;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    // Track: the whole circle along the band's middle.
    if (c.backgroundProgressLineWitdh > 0) {
        p.setPen(QPen(trackColor(), c.backgroundProgressLineWitdh));
        p.setBrush(Qt::NoBrush);
        const double r = outerR - pw / 2;
        p.drawEllipse(centre, r, r);
    }

    const double shown = qBound(0.0, shownProgress(), 1.0);
    if (!c.isShowNeedle) {
        p.setPen(QPen(bandColor(), pw));
        const double r = outerR - pw / 2;
        p.drawEllipse(centre, r, r);
        if (c.gradientLayerColors.size() >= 2) {
            p.save();
            p.translate(centre);
            p.rotate(rotateLayer()->angle());
            QLinearGradient sweep(QPointF(0, E / 2), QPointF(0, -E / 2));
            sweep.setColorAt(0, c.gradientLayerColors.at(0));
            sweep.setColorAt(0.75, c.gradientLayerColors.at(0));
            sweep.setColorAt(1, c.gradientLayerColors.at(1));
            p.setPen(QPen(QBrush(sweep), pw));
            p.drawEllipse(QPointF(0, 0), r, r);
            p.restore();
        }
        return;
    }
    if (shown <= 0 && !m_needleShown)
        return;

    // Everything of the band lives in the sector from 12 o'clock through the progress.
    QPainterPath sector;
    sector.moveTo(centre);
    sector.arcTo(QRectF(0, 0, W, W), 90, -shown * 360);
    sector.closeSubpath();
    p.save();
    p.setClipPath(sector);
    // Outer glow.
    if (c.outerShadowRadius > 0) {
        QRadialGradient glow(centre, outerR + c.outerShadowRadius);
        QColor o = outerColor();
        o.setAlphaF(0.5);
        QColor clear = o;
        clear.setAlpha(0);
        // A shadow of the band's disc: nothing inside the band, fading out beyond it.
        const double edge = (outerR - 1) / (outerR + c.outerShadowRadius);
        glow.setColorAt(0, clear);
        glow.setColorAt(qMax(0.0, edge - 0.001), clear);
        glow.setColorAt(edge, o);
        glow.setColorAt(1, clear);
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(centre, outerR + c.outerShadowRadius, outerR + c.outerShadowRadius);
    }
    // Inner glow: strongest under the band, fading towards the middle.
    const double innerR = outerR - pw + 1;
    if (innerR > 0) {
        QRadialGradient inner(centre, innerR);
        QColor in = innerColor();
        QColor clear = in;
        clear.setAlpha(0);
        inner.setColorAt(0.0, clear);
        inner.setColorAt(0.72, clear);
        in.setAlphaF(0.55);
        inner.setColorAt(1.0, in);
        p.setPen(Qt::NoPen);
        p.setBrush(inner);
        p.drawEllipse(centre, innerR, innerR);
    }
    // Particles: specks leaving the band inwards, each on its own three-second life.
    const qint64 now = KTScheduler::shared().now();
    QColor speck = emitterColor();
    p.setPen(Qt::NoPen);
    for (int k = 0; k < 48; ++k) {
        const double a = (k * 137.508) * M_PI / 180.0;
        const double life = std::fmod(double(now) / 3000.0 + k * 0.173, 1.0);
        const double r = outerR - pw / 2 - life * (10 + (k % 5) * 4);
        speck.setAlphaF(qBound(0.0, 0.9 - life, 1.0));
        p.setBrush(speck);
        const double size = qMax(0.8, 2.2 - life * 1.2);
        p.drawEllipse(QPointF(centre.x() + r * std::sin(a), centre.y() - r * std::cos(a)), size, size);
    }
    // Band.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(bandColor(), pw, Qt::SolidLine, Qt::FlatCap));
    p.drawEllipse(centre, outerR - pw / 2, outerR - pw / 2);
    p.restore();

    // Needle at the head of the sector, reaching a little beyond the band.
    if (m_needleShown && needleColor().alpha() > 0) {
        const double s = KTPhoneProfile::current().scale();
        p.save();
        p.translate(centre);
        p.rotate(shown * 360);
        QPainterPath arrow;
        const double top = -(outerR + 2 * s);
        const double bottom = -(outerR - pw - 2 * s);
        arrow.moveTo(0, top);
        arrow.lineTo(4, top + 6);
        arrow.lineTo(1.5, bottom);
        arrow.lineTo(-1.5, bottom);
        arrow.lineTo(-4, top + 6);
        arrow.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(needleColor());
        p.drawPath(arrow);
        p.restore();
    }
}
