#pragma once

#include <QList>
#include <QPointF>
#include <QtGlobal>

// The particles of the cooking card's large ring: born at a steady rate on a circle's outline,
// each flying in a straight line while it shrinks and fades, until its life ends. Worked out
// from time alone: particle k is born k / birth rate after the start and draws its own values
// from a generator seeded with k, so a moment shows the same particles however often, or
// however late, it is asked for, and the same seed gives the same particles.
class KOParticleEmitter {
public:
    // What every particle starts from; a range widens a value to value ± range, evenly (the
    // emission range excepted).
    struct Cell {
        double birthRate = 80; // per second
        double lifetime = 3.0; // seconds
        double lifetimeRange = 0.1;
        double velocity = 20; // points per second
        double velocityRange = 20;
        double scale = 0.25;
        double scaleRange = 0.2;
        double scaleSpeed = -0.1; // per second
        double alpha = 1;
        double alphaRange = 0.2;
        double alphaSpeed = -0.35; // per second
        // The direction of flight in radians, clockwise from the x axis (y grows downwards):
        // pi flies to the left.
        double emissionLongitude = 3.14159265358979323846;
        // The whole angle of the cone of flight, centred on the longitude: a quarter of pi
        // spreads the headings an eighth of pi either way.
        double emissionRange = 3.14159265358979323846 / 4;
    };

    struct Particle {
        // Where it was born and where it is, from the circle's centre.
        QPointF origin;
        QPointF position;
        // Points per second.
        QPointF velocity;
        double age = 0; // seconds
        double lifetime = 0;
        // Its scale and alpha now: scale is never below 0, alpha stays within 0 and 1.
        double scale = 0;
        double alpha = 0;
    };

    static constexpr quint64 kDefaultSeed = 0x6b6f7276656cULL;

    // Emits from the outline of a circle of radius from startMs (milliseconds of the
    // scheduler's clock) on, with the cooking card's cell and seed.
    KOParticleEmitter(double radius, qint64 startMs);
    KOParticleEmitter(double radius, qint64 startMs, const Cell& cell, quint64 seed);

    const Cell& cell() const { return m_cell; }
    double radius() const { return m_radius; }
    // The particles alive at nowMs, oldest first.
    QList<Particle> particlesAt(qint64 nowMs) const;

private:
    Cell m_cell;
    double m_radius;
    qint64 m_start;
    quint64 m_seed;
};
