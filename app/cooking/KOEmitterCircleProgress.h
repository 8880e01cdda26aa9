#pragma once

#include "cooking/KOParticleEmitter.h"
#include "cooking/KOProgressRing.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPixmap>

// The large ring of the cooking card. A needle ring shows a band that grows clockwise from
// 12 o'clock with its glows and particles flying from its outer edge inside the revealed sector and an arrow
// needle at its head; a gradient ring shows the whole band, its glows and particles under a gradient sweep
// that its owner spins.
class KOEmitterCircleProgress : public KOProgressRing {
    Q_OBJECT
public:
    KOEmitterCircleProgress(const QRectF& frame, const KOProgressConfig& config, QWidget* parent = nullptr);

    // Shows or hides the needle of a needle ring; a gradient ring has none.
    void updateHiddenNeedleStatus(bool show);
    bool isNeedleShown() const { return m_needleShown; }
    // Inset of the band from the view's edge and the band's outer diameter.
    double inset() const;
    double bandDiameter() const;
    // The particles of a needle ring, emitted from the band's outer edge since the ring was made.
    const KOParticleEmitter& emitter() const { return m_emitter; }

protected:
    bool isAlwaysFull() const override { return !config().isShowNeedle; }
    qint64 frameIntervalMs() const override;
    QRegion spinArea() const override;
    void spinFrame() override;
    bool hasFrameClock() const override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // What a frame of the ring draws under and over the particles, kept between frames:
    // the track and the glows of the revealed sector under them, the band over them. Brought up
    // to date when the sector or the colours change by a visible amount.
    struct Layers {
        QPixmap under;
        QPixmap over;
        double shown = -1;
        QRgb inner = 0, outer = 0, band = 0;
        qreal dpr = 0;
    };
    // The whole circle of each layer at the current colours: the backdrop with the track, the
    // glows, the band's stroke. The layers of a sector are these drawn through the sector, so a move of
    // the band redraws only the wedge it moved over.
    struct FullLayers {
        QPixmap track;
        QPixmap glows;
        QPixmap stroke;
        QRgb inner = 0, outer = 0, band = 0;
        qreal dpr = 0;
        QSize size;
    };
    // The track, the glows and particles of the revealed sector, the band and the needle.
    void paintRing(QPainter& p, double shown, const QRegion& area);
    void paintGradientRing(QPainter& p, const QRegion& area);
    // Where the sweep's gradient stands (a turn about the ring's centre), and the rectangle of the
    // band it can colour there (null when the whole band takes colour).
    QTransform sweepTurn() const;
    QRect litArea(const QTransform& turn) const;
    void paintSweep(QPainter& p, const QTransform& turn, const QLinearGradient& sweep, const QRect& lit);
    // Where a particle stands on the ring and how much of it the sector shows.
    struct ParticleSpot {
        enum Show { None, Whole, Part };
        Show show = None;
        QPointF centre;
        double diameter = 0;
        double alpha = 0;
        QRectF box;
    };
    ParticleSpot spotOf(const KOParticleEmitter::Particle& particle, double shown) const;
    // The rectangle around the particles the sector shows at the latest particle frame.
    QRect particleArea(double shown) const;
    QPainterPath maskPath(double shown);
    // The particle dot of this diameter in the particle colour.
    const QPixmap& dot(double diameter);
    void takeParticles(qint64 now);
    void paintParticles(QPainter& p, double shown, const QRect& area);
    void paintNeedle(QPainter& p, double shown, const QRect& area) const;
    QPainterPath needlePath() const;
    bool layersAreCurrent(double shown) const;
    bool isMoving() const;
    // Whether layers made in these colours may stand for the current ones: exactly, or a few
    // steps off while the ring moves (whileMoving).
    bool coloursAreCurrent(QRgb inner, QRgb outer, QRgb band, bool whileMoving) const;
    void paintTrack(QPainter& p) const;
    // Whether the ring paints an opaque backdrop under itself, and that backdrop (clear if not).
    bool hasBackdrop() const;
    QColor backdrop() const;
    void makeLayers(double shown);
    void makeFullLayers();
    // The part of the layers that differs between two sectors: the wedge between their heads,
    // from the glows' inner edge out.
    QRect changedArea(double from, double to) const;
    QPainterPath sectorPath(double shown) const;
    // What changes on a frame where only the particles (a needle ring) or the sweep (the band of
    // a gradient ring) move, at most.
    QRegion movingArea() const;
    void particleFrame();
    void startParticles();

    bool m_needleShown = true;
    KTScopedTimer m_particles;
    // The particles' clock stopped while the ring was out of sight.
    bool m_particlesHeld = false;
    KOParticleEmitter m_emitter;
    // The particles of the latest particle frame and its time: every paint until the next frame
    // shows these, so a part of the ring painted for something else matches the rest.
    QList<KOParticleEmitter::Particle> m_frameParticles;
    qint64 m_particleTime = 0;
    bool m_particlesTaken = false;
    // Where the particles were painted on the latest frame.
    QRect m_particleArea;
    QPainterPath m_maskPath;
    double m_maskShown = -1;
    QList<QPixmap> m_dots;
    QRgb m_dotColour = 0;
    qreal m_dotDpr = 0;
    Layers m_layers;
    FullLayers m_full;
    // The band's coverage, for the sweep of a gradient ring.
    QImage m_sweepMask;
    // Where the sweep was last painted.
    QRect m_lastLit;
    QRegion m_movingArea;
};
