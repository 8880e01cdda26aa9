#include "cooking/KOEmitterCircleProgress.h"

#include "KTPhoneProfile.h"
#include "KTScheduler.h"
#include "KTView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace {
// The side of the particle picture at scale 1, in points: a white dot.
constexpr double kEmitterParticleSide = 10;
// Particle sizes are drawn from kept dots, one per quarter of a device pixel of diameter.
constexpr int kEmitterDotSteps = 4;
// How far the band's head may lag the ring's moving value before the layers are made anew.
constexpr double kEmitterLayerLagPx = 0.75;
constexpr int kEmitterColourLag = 4;
// Whether two colours are no more than kEmitterColourLag steps apart in any channel.
bool coloursNear(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= kEmitterColourLag &&
           std::abs(qGreen(a) - qGreen(b)) <= kEmitterColourLag &&
           std::abs(qBlue(a) - qBlue(b)) <= kEmitterColourLag &&
           std::abs(qAlpha(a) - qAlpha(b)) <= kEmitterColourLag;
}
// Where the inner glow turns clear, as a fraction of its radius.
constexpr double kEmitterInnerGlowClear = 0.72;
// Where the sweep's gradient leaves its first colour (0 at the bottom, 1 at the top).
constexpr double kEmitterSweepStart = 0.75;
// The most rows of pixels the sweep fills in one go.
constexpr int kEmitterSweepRows = 64;
} // namespace

KOEmitterCircleProgress::KOEmitterCircleProgress(const QRectF& frame, const KOProgressConfig& config,
                                                 QWidget* parent)
    : KOProgressRing(frame, config, parent), m_emitter(bandDiameter() / 2, KTScheduler::shared().now()) {
    m_particleTime = KTScheduler::shared().now();
    if (!config.isShowNeedle)
        initialiseFull();
    // The ring paints its backdrop itself, so Qt need not repaint the views under it each frame.
    if (hasBackdrop())
        setAttribute(Qt::WA_OpaquePaintEvent);
}

bool KOEmitterCircleProgress::hasBackdrop() const {
    return config().backdropColor.isValid() && config().backdropColor.alpha() == 255;
}

QColor KOEmitterCircleProgress::backdrop() const {
    return hasBackdrop() ? config().backdropColor : QColor(Qt::transparent);
}

qint64 KOEmitterCircleProgress::frameIntervalMs() const {
    // Particles are dots of a few pixels fading as they fly: 15 frames a second move the
    // fastest under 3 points a frame. The sweep is a soft gradient turning once in eight
    // seconds: 20 frames a second, which the particles under it share.
    return config().isShowNeedle ? 67 : 50;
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
    // Particle frames run only while the ring is shown.
    startParticles();
}

void KOEmitterCircleProgress::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_particles.cancel();
    m_particlesHeld = false;
}

void KOEmitterCircleProgress::startParticles() {
    m_particlesHeld = false;
    if (!m_particles.isActive()) {
        takeParticles(KTScheduler::shared().now());
        m_particles = KTScheduler::shared().every(
            frameIntervalMs(), [this] { particleFrame(); }, this);
    }
}

void KOEmitterCircleProgress::takeParticles(qint64 now) {
    if (now == m_particleTime && m_particlesTaken)
        return;
    m_particleTime = now;
    m_particlesTaken = true;
    m_frameParticles = m_emitter.particlesAt(now);
}

void KOEmitterCircleProgress::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_movingArea = QRegion();
    m_particleArea = QRect();
    m_maskPath = QPainterPath();
    m_layers = Layers();
    m_full = FullLayers();
    m_sweepMask = QImage();
    m_lastLit = QRect();
}

QRegion KOEmitterCircleProgress::spinArea() const {
    // A turn repaints where the lit part was and where it is now, as one rectangle: Qt copies
    // the layers into a rectangle directly, but into a region of several through its thread
    // pool.
    if (!config().isShowNeedle && !m_lastLit.isNull()) {
        const QRect lit = litArea(sweepTurn());
        if (!lit.isNull())
            return QRegion(lit.united(m_lastLit));
    }
    return movingArea();
}

QTransform KOEmitterCircleProgress::sweepTurn() const {
    const double W = frameWidth();
    QTransform turn;
    turn.translate(W / 2, W / 2);
    turn.rotate(rotateLayer()->angle());
    return turn;
}

QRect KOEmitterCircleProgress::litArea(const QTransform& turn) const {
    const KOProgressConfig& c = config();
    if (c.gradientLayerColors.size() < 2 || c.gradientLayerColors.at(0).alpha() != 0)
        return QRect();
    const double E = bandDiameter();
    const double pw = c.progressLineWidth;
    const double clearEdge = std::acos(qBound(-1.0, 2 * kEmitterSweepStart - 1, 1.0)) * 180.0 / M_PI;
    const double half = clearEdge + 4;
    QRectF box;
    for (int k = 0; k <= 32; ++k) {
        const double a = (-half + 2 * half * k / 32) * M_PI / 180.0;
        for (double radius : {E / 2 + 2, E / 2 - pw - 2})
            box |= QRectF(radius * std::sin(a), -radius * std::cos(a), 0, 0).adjusted(-2, -2, 2, 2);
    }
    return turn.mapRect(box).toAlignedRect() & rect();
}

void KOEmitterCircleProgress::particleFrame() {
    // A ring scrolled out of sight (the card behind the status page) paints nothing: its clock
    // stands until the ring is painted again. An empty sector shows no particles to repaint.
    if (KTView::isOutOfSight(this)) {
        m_particles.cancel();
        m_particlesHeld = true;
        return;
    }
    takeParticles(KTScheduler::shared().now());
    // This frame repaints where particles were shown last and where they are now, as one
    // rectangle: Qt copies the layers into a rectangle directly, into a region of several
    // through its thread pool.
    const QRect now = particleArea(qBound(0.0, shownProgress(), 1.0));
    QRect moving = now.united(m_particleArea);
    m_particleArea = now;
    // A gradient ring's particle frame carries the sweep's turn too: one clock paints both.
    if (!config().isShowNeedle && rotateLayer()->hasRotation() && !rotateLayer()->isPaused())
        moving |= spinArea().boundingRect();
    clockFrame(moving.isEmpty() ? QRegion() : QRegion(moving));
}

void KOEmitterCircleProgress::spinFrame() {
    // While the particles fly, their frames turn the sweep.
    if (m_particles.isActive())
        return;
    KOProgressRing::spinFrame();
}

bool KOEmitterCircleProgress::hasFrameClock() const {
    return m_particles.isActive() || KOProgressRing::hasFrameClock();
}

QRegion KOEmitterCircleProgress::movingArea() const {
    if (!m_movingArea.isEmpty())
        return m_movingArea;
    const KOProgressConfig& c = config();
    const double W = frameWidth();
    const double outerR = bandDiameter() / 2;
    const double pw = c.progressLineWidth;
    // The band of a gradient ring; a needle ring's particles move over the whole ring.
    if (c.isShowNeedle)
        return QRegion(rect());
    const double rIn = outerR - pw - 2;
    const double rOut = outerR + 2;
    const QPointF centre(W / 2, W / 2);
    // The square around the annulus less the square inside its hole (where the digits stand):
    // four rectangles, each of which a frame paints with a plain rectangular clip.
    QRegion area(QRectF(centre.x() - rOut, centre.y() - rOut, 2 * rOut, 2 * rOut).toAlignedRect());
    if (rIn > 2) {
        const double half = rIn / std::sqrt(2.0);
        area -= QRegion(QRectF(centre.x() - half, centre.y() - half, 2 * half, 2 * half)
                            .adjusted(1, 1, -1, -1)
                            .toAlignedRect());
    }
    area &= rect();
    const_cast<KOEmitterCircleProgress*>(this)->m_movingArea = area;
    return area;
}

QPainterPath KOEmitterCircleProgress::sectorPath(double shown) const {
    const double W = frameWidth();
    QPainterPath sector;
    sector.moveTo(W / 2, W / 2);
    sector.arcTo(QRectF(0, 0, W, W), 90, -shown * 360);
    sector.closeSubpath();
    return sector;
}

void KOEmitterCircleProgress::paintEvent(QPaintEvent* event) {
    if (m_particlesHeld)
        startParticles();
    frameDone();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!config().isShowNeedle) {
        paintGradientRing(p, event->region());
        return;
    }
    paintRing(p, qBound(0.0, shownProgress(), 1.0), event->region());
}

void KOEmitterCircleProgress::paintGradientRing(QPainter& p, const QRegion& area) {
    const KOProgressConfig& c = config();
    const double E = bandDiameter();
    const double pw = c.progressLineWidth;
    const double r = E / 2 - pw / 2;
    // Under the sweep the whole ring shows: the track, the glows, the particles and the band.
    paintRing(p, 1, area);
    p.setClipping(false);
    if (c.gradientLayerColors.size() < 2)
        return;
    p.save();
    const QTransform turn = sweepTurn();
    QLinearGradient sweep(QPointF(0, E / 2), QPointF(0, -E / 2));
    sweep.setColorAt(0, c.gradientLayerColors.at(0));
    sweep.setColorAt(kEmitterSweepStart, c.gradientLayerColors.at(0));
    sweep.setColorAt(1, c.gradientLayerColors.at(1));
    // The sweep's first colour is clear: only the part of the band above the gradient's clear
    // part (where the band's outer edge crosses it, and a few degrees for the soft edge) takes
    // any colour, so only that part's bounding box is painted; the pixels it leaves out would
    // have been left as they were.
    p.setPen(QPen(QBrush(sweep), pw));
    const QRect lit = litArea(turn);
    if (!lit.isNull()) {
        p.restore();
        m_lastLit = lit;
        if (area.intersects(lit))
            paintSweep(p, turn, sweep, lit);
        return;
    }
    p.setTransform(turn);
    p.drawEllipse(QPointF(0, 0), r, r);
    p.restore();
}

void KOEmitterCircleProgress::paintSweep(QPainter& p, const QTransform& turn, const QLinearGradient& sweep,
                                         const QRect& lit) {
    // The band's coverage is kept as a mask; the gradient is filled into the lit part of it
    // (source-in keeps the gradient where the band is, as much as the band covers the pixel),
    // which is what stroking the band with the gradient gives, without stroking a circle each
    // frame.
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    if (m_sweepMask.size() != pixels) {
        const double W = frameWidth();
        const double pw = config().progressLineWidth;
        const double r = bandDiameter() / 2 - pw / 2;
        m_sweepMask = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_sweepMask.setDevicePixelRatio(dpr);
        m_sweepMask.fill(Qt::transparent);
        QPainter m(&m_sweepMask);
        m.setRenderHint(QPainter::Antialiasing);
        m.setPen(QPen(Qt::white, pw));
        m.drawEllipse(QPointF(W / 2, W / 2), r, r);
    }
    const QRect source =
        QRectF(QPointF(lit.topLeft()) * dpr, QSizeF(lit.size()) * dpr).toAlignedRect() & m_sweepMask.rect();
    if (source.isEmpty())
        return;
    QImage piece = m_sweepMask.copy(source);
    piece.setDevicePixelRatio(dpr);
    const QPointF origin = QPointF(source.topLeft()) / dpr;
    {
        QPainter g(&piece);
        g.setCompositionMode(QPainter::CompositionMode_SourceIn);
        g.translate(-origin);
        QBrush brush(sweep);
        brush.setTransform(turn);
        // Filled a few rows at a time: Qt spreads a fill of more rows over its thread pool, which
        // for a fill this small costs more in waking threads than it saves.
        const double rows = qMax(1.0, std::floor(kEmitterSweepRows / dpr));
        const QSizeF extent = QSizeF(piece.size()) / dpr;
        for (double y = 0; y < extent.height(); y += rows)
            g.fillRect(QRectF(origin.x(), origin.y() + y, extent.width(), qMin(rows, extent.height() - y)),
                       brush);
    }
    p.drawImage(origin, piece);
}

bool KOEmitterCircleProgress::layersAreCurrent(double shown) const {
    if (m_layers.dpr != devicePixelRatioF())
        return false;
    if (shown == m_layers.shown && coloursAreCurrent(m_layers.inner, m_layers.outer, m_layers.band, false))
        return true;
    // While the band moves, a head under a pixel behind is not seen (the needle follows the
    // layers, so head and needle stay together); at rest the layers show the value exactly.
    const double lagPx = std::abs(shown - m_layers.shown) * M_PI * bandDiameter();
    return isMoving() && lagPx < kEmitterLayerLagPx &&
           coloursAreCurrent(m_layers.inner, m_layers.outer, m_layers.band, true);
}

bool KOEmitterCircleProgress::isMoving() const {
    return isColorAnimating() || shownProgress() != progress();
}

bool KOEmitterCircleProgress::coloursAreCurrent(QRgb inner, QRgb outer, QRgb band, bool whileMoving) const {
    if (inner == innerColor().rgba() && outer == outerColor().rgba() && band == bandColor().rgba())
        return true;
    // While the colours move, a few steps off are not seen; at rest they show exactly.
    if (!whileMoving || !isMoving())
        return false;
    return coloursNear(inner, innerColor().rgba()) && coloursNear(outer, outerColor().rgba()) &&
           coloursNear(band, bandColor().rgba());
}

void KOEmitterCircleProgress::paintTrack(QPainter& p) const {
    const KOProgressConfig& c = config();
    if (c.backgroundProgressLineWitdh <= 0)
        return;
    const double W = frameWidth();
    const double r = bandDiameter() / 2 - c.progressLineWidth / 2;
    p.setPen(QPen(trackColor(), c.backgroundProgressLineWitdh));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(W / 2, W / 2), r, r);
}

void KOEmitterCircleProgress::makeFullLayers() {
    const KOProgressConfig& c = config();
    const double W = frameWidth();
    const double pw = c.progressLineWidth;
    const QPointF centre(W / 2, W / 2);
    const double outerR = bandDiameter() / 2;
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    const auto layer = [&pixels, dpr](const QColor& fill) {
        QPixmap pixmap(pixels);
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(fill);
        return pixmap;
    };

    // The track does not change colour: it is kept while the size stays.
    QPixmap track = m_full.track;
    if (m_full.dpr != dpr || m_full.size != size()) {
        track = layer(backdrop());
        QPainter p(&track);
        p.setRenderHint(QPainter::Antialiasing);
        paintTrack(p);
    }
    QPixmap glows = layer(Qt::transparent);
    {
        QPainter p(&glows);
        p.setRenderHint(QPainter::Antialiasing);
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
        paintInnerGlow(p, centre, outerR - pw + 1, kEmitterInnerGlowClear, 0.55);
    }
    QPixmap stroke = layer(Qt::transparent);
    {
        QPainter p(&stroke);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(bandColor(), pw, Qt::SolidLine, Qt::FlatCap));
        p.drawEllipse(centre, outerR - pw / 2, outerR - pw / 2);
    }
    m_full = FullLayers{track, glows, stroke, innerColor().rgba(), outerColor().rgba(), bandColor().rgba(),
                        dpr,   size()};
}

QRect KOEmitterCircleProgress::changedArea(double from, double to) const {
    const double lo = qMin(from, to);
    const double hi = qMax(from, to);
    // A long move changes most of the ring anyway.
    if (hi - lo > 0.25)
        return rect();
    const double W = frameWidth();
    const double pw = config().progressLineWidth;
    // Inside the inner glow's clear part and beyond the frame's edge every sector is the same.
    const double rIn = qMax(0.0, (bandDiameter() / 2 - pw + 1) * kEmitterInnerGlowClear - 2);
    const double rOut = W / 2;
    // The wedge's corners and points along its outer arc, at most 5 degrees apart (the arc
    // bulges a tenth of a pixel past their chords), and two pixels for the soft edges.
    const int steps = qMax(1, int(std::ceil((hi - lo) * 360 / 5)));
    double left = W, top = W, right = 0, bottom = 0;
    for (int k = 0; k <= steps; ++k) {
        const double a = (lo + (hi - lo) * k / steps) * 2 * M_PI;
        for (double r : {rIn, rOut}) {
            const double x = W / 2 + r * std::sin(a);
            const double y = W / 2 - r * std::cos(a);
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = qMax(bottom, y);
        }
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom)).adjusted(-2, -2, 2, 2).toAlignedRect() & rect();
}

void KOEmitterCircleProgress::makeLayers(double shown) {
    const qreal dpr = devicePixelRatioF();
    if (m_full.dpr != dpr || m_full.size != size() ||
        !coloursAreCurrent(m_full.inner, m_full.outer, m_full.band, true))
        makeFullLayers();
    // Layers of the same colours need only the wedge between the old head and the new one
    // redrawn; anything else is drawn whole.
    const bool sameLook = !m_layers.under.isNull() && m_layers.dpr == m_full.dpr &&
                          m_layers.under.size() == m_full.track.size() && m_layers.inner == m_full.inner &&
                          m_layers.outer == m_full.outer && m_layers.band == m_full.band;
    const QRect area = sameLook ? changedArea(m_layers.shown, shown) : rect();
    // A new pixmap is filled clear first so that it has an alpha channel to keep.
    const auto fresh = [this, dpr] {
        QPixmap pixmap(m_full.track.size());
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        return pixmap;
    };
    QPixmap under = sameLook ? m_layers.under : fresh();
    QPixmap over = sameLook ? m_layers.over : fresh();
    // Dropped before painting, so the pixmaps are not shared and are painted in place.
    m_layers = Layers();
    const QPainterPath sector = sectorPath(shown);
    // Under the particles: the backdrop and the track over the whole circle, the glows inside
    // the sector.
    {
        QPainter p(&under);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipRect(area);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawPixmap(0, 0, m_full.track);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setClipPath(sector, Qt::IntersectClip);
        p.drawPixmap(0, 0, m_full.glows);
    }
    // Over the particles: the band inside the sector.
    {
        QPainter p(&over);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipRect(area);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(area, Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setClipPath(sector, Qt::IntersectClip);
        p.drawPixmap(0, 0, m_full.stroke);
    }
    m_layers = Layers{under, over, shown, m_full.inner, m_full.outer, m_full.band, dpr};
}

void KOEmitterCircleProgress::paintRing(QPainter& p, double shown, const QRegion& area) {
    if (shown <= 0 && !m_needleShown) {
        // Only the track.
        if (hasBackdrop())
            p.fillRect(rect(), config().backdropColor);
        paintTrack(p);
        return;
    }
    if (!layersAreCurrent(shown))
        makeLayers(shown);
    // Painted a rectangle at a time: Qt copies a layer into a rectangular clip directly, but
    // into a clip of several rectangles through its span fill and thread pool.
    const bool inParts = area.rectCount() > 1;
    for (const QRect& part : area) {
        if (inParts)
            p.setClipRect(part);
        p.drawPixmap(0, 0, m_layers.under);
        paintParticles(p, m_layers.shown, part);
        p.drawPixmap(0, 0, m_layers.over);
        paintNeedle(p, m_layers.shown, part);
    }
}

KOEmitterCircleProgress::ParticleSpot
KOEmitterCircleProgress::spotOf(const KOParticleEmitter::Particle& particle, double shown) const {
    // A particle shows where the ring's layers would let it: inside the square of the band's
    // outer diameter, within the revealed sector, and between the sector's inner and outer
    // radii (half the inset from the centre and from the frame's edge).
    ParticleSpot spot;
    const double W = frameWidth();
    const double i = inset();
    const double E = bandDiameter();
    spot.diameter = particle.scale * kEmitterParticleSide;
    spot.alpha = particle.alpha;
    if (shown <= 0 || spot.alpha < 1.0 / 255 || spot.diameter * devicePixelRatioF() < 1.0 / kEmitterDotSteps)
        return spot;
    spot.centre = QPointF(W / 2, W / 2) + particle.position;
    // Half the dot and a pixel for its soft edge.
    const double reach = spot.diameter / 2 + 1;
    spot.box =
        QRectF(spot.centre.x() - reach, spot.centre.y() - reach, 2 * reach, 2 * reach) & QRectF(i, i, E, E);
    if (spot.box.isEmpty())
        return spot;
    const double r = std::hypot(particle.position.x(), particle.position.y());
    const double rMin = i / 2;
    const double rMax = W / 2 - i / 2;
    if (r - reach >= rMax || r + reach <= rMin)
        return spot;
    bool whole = r + reach <= rMax && r - reach >= rMin;
    if (shown < 1) {
        const double sweep = shown * 360;
        double at = std::atan2(particle.position.x(), -particle.position.y()) * 180.0 / M_PI;
        if (at < 0)
            at += 360;
        const double margin = r > reach ? std::asin(reach / r) * 180.0 / M_PI : 360;
        if (at - margin >= sweep && at + margin <= 360)
            return spot;
        whole = whole && at >= margin && at + margin <= sweep;
    }
    spot.show = whole ? ParticleSpot::Whole : ParticleSpot::Part;
    return spot;
}

QRect KOEmitterCircleProgress::particleArea(double shown) const {
    QRectF area;
    for (const KOParticleEmitter::Particle& particle : m_frameParticles) {
        const ParticleSpot spot = spotOf(particle, shown);
        if (spot.show != ParticleSpot::None)
            area |= spot.box;
    }
    return area.toAlignedRect() & rect();
}

QPainterPath KOEmitterCircleProgress::maskPath(double shown) {
    // What the ring's sector reveals: the sector between half the inset from the centre and
    // from the frame's edge.
    if (!m_maskPath.isEmpty() && m_maskShown == shown)
        return m_maskPath;
    const double W = frameWidth();
    const double rMin = inset() / 2;
    const double rMax = W / 2 - rMin;
    const QPointF centre(W / 2, W / 2);
    QPainterPath outer;
    if (shown >= 1) {
        outer.addEllipse(centre, rMax, rMax);
    } else {
        outer.moveTo(centre);
        outer.arcTo(QRectF(centre.x() - rMax, centre.y() - rMax, 2 * rMax, 2 * rMax), 90, -shown * 360);
        outer.closeSubpath();
    }
    QPainterPath hole;
    hole.addEllipse(centre, rMin, rMin);
    m_maskPath = outer.subtracted(hole);
    m_maskShown = shown;
    return m_maskPath;
}

const QPixmap& KOEmitterCircleProgress::dot(double diameter) {
    const qreal dpr = devicePixelRatioF();
    const QColor colour = emitterColor();
    // While the colours move a few steps off are not seen; at rest the dots take them exactly.
    const bool current = m_dotDpr == dpr && (m_dotColour == colour.rgba() ||
                                             (isMoving() && coloursNear(m_dotColour, colour.rgba())));
    if (!current) {
        m_dots.clear();
        m_dotDpr = dpr;
        m_dotColour = colour.rgba();
    }
    const int steps = qMax(1, int(std::lround(diameter * dpr * kEmitterDotSteps)));
    if (m_dots.size() < steps)
        m_dots.resize(steps);
    QPixmap& kept = m_dots[steps - 1];
    if (kept.isNull()) {
        const double across = double(steps) / kEmitterDotSteps;
        const int side = int(std::ceil(across)) + 2;
        QPixmap made(side, side);
        made.fill(Qt::transparent);
        QPainter p(&made);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(m_dotColour));
        p.drawEllipse(QPointF(side / 2.0, side / 2.0), across / 2, across / 2);
        p.end();
        made.setDevicePixelRatio(dpr);
        kept = made;
    }
    return kept;
}

void KOEmitterCircleProgress::paintParticles(QPainter& p, double shown, const QRect& area) {
    // Particles in the particle colour over the glows, each a kept dot of its size at its alpha,
    // put on whole device pixels. Only a particle across the edge of what the sector reveals
    // needs a clip: that edge near it.
    if (!m_particles.isActive())
        takeParticles(KTScheduler::shared().now());
    const qreal dpr = devicePixelRatioF();
    const double i = inset();
    const double E = bandDiameter();
    p.save();
    p.setClipRect(QRectF(i, i, E, E).toAlignedRect() & area, Qt::IntersectClip);
    for (const KOParticleEmitter::Particle& particle : m_frameParticles) {
        const ParticleSpot spot = spotOf(particle, shown);
        if (spot.show == ParticleSpot::None || !spot.box.intersects(area))
            continue;
        const QPixmap& sprite = dot(spot.diameter);
        const double side = sprite.width();
        const QPointF at(std::round(spot.centre.x() * dpr - side / 2) / dpr,
                         std::round(spot.centre.y() * dpr - side / 2) / dpr);
        p.setOpacity(spot.alpha);
        if (spot.show == ParticleSpot::Whole) {
            p.drawPixmap(at, sprite);
            continue;
        }
        QPainterPath box;
        box.addRect(spot.box);
        const QPainterPath local = box.intersected(maskPath(shown));
        if (local.isEmpty())
            continue;
        p.save();
        p.setClipPath(local, Qt::IntersectClip);
        p.drawPixmap(at, sprite);
        p.restore();
    }
    p.restore();
}

void KOEmitterCircleProgress::paintNeedle(QPainter& p, double shown, const QRect& area) const {
    // Needle at the head of the sector, reaching a little beyond the band.
    if (!config().isShowNeedle || !m_needleShown || needleColor().alpha() <= 0)
        return;
    const double W = frameWidth();
    QTransform turn;
    turn.translate(W / 2, W / 2);
    turn.rotate(shown * 360);
    const QPainterPath needle = turn.map(needlePath());
    if (!area.intersects(needle.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1)))
        return;
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(needleColor());
    p.drawPath(needle);
    p.restore();
}

QPainterPath KOEmitterCircleProgress::needlePath() const {
    // Pointing up from the ring's centre, at 12 o'clock.
    const double outerR = bandDiameter() / 2;
    const double pw = config().progressLineWidth;
    const double s = KTPhoneProfile::current().scale();
    QPainterPath arrow;
    const double top = -(outerR + 2 * s);
    const double bottom = -(outerR - pw - 2 * s);
    arrow.moveTo(0, top);
    arrow.lineTo(4, top + 6);
    arrow.lineTo(1.5, bottom);
    arrow.lineTo(-1.5, bottom);
    arrow.lineTo(-4, top + 6);
    arrow.closeSubpath();
    return arrow;
}
