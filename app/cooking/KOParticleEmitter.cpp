/*
 * Computes the particles alive at a given moment from the clock alone, keeping no list between
 * calls. particlesAt narrows the birth numbers to those that can still be alive, redraws each
 * one's starting values from the seed and its number, and moves it along by its age.
 */
#include "cooking/KOParticleEmitter.h"

#include <cmath>

namespace {
// A small counter-based generator: the values of particle k depend on k alone, whatever was
// drawn before.
class ParticleDice {
public:
    // Mixing the index into the seed gives each particle its own sequence, so skipping old
    // particles does not alter later ones.
    ParticleDice(quint64 seed, qint64 index) : m_state(seed ^ (quint64(index) * 0x9e3779b97f4a7c15ULL)) {}
    // Evenly in [0, 1).
    double unit() {
        m_state += 0x9e3779b97f4a7c15ULL;
        quint64 z = m_state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        z ^= z >> 31;
        // Keeps the top 53 bits, as many as a double holds exactly, and scales by 2^-53, so the
        // result stays below 1.
        return double(z >> 11) * (1.0 / 9007199254740992.0);
    }
    // value ± range, evenly.
    double around(double value, double range) { return value + range * (2 * unit() - 1); }

private:
    quint64 m_state;
};
} // namespace

KOParticleEmitter::KOParticleEmitter(double radius, qint64 startMs)
    : KOParticleEmitter(radius, startMs, Cell(), kDefaultSeed) {}

KOParticleEmitter::KOParticleEmitter(double radius, qint64 startMs, const Cell& cell, quint64 seed)
    : m_cell(cell), m_radius(radius), m_start(startMs), m_seed(seed) {}

QList<KOParticleEmitter::Particle> KOParticleEmitter::particlesAt(qint64 nowMs) const {
    QList<Particle> alive;
    const Cell& c = m_cell;
    if (c.birthRate <= 0 || nowMs < m_start)
        return alive;
    const double elapsed = double(nowMs - m_start) / 1000.0;
    const double longest = c.lifetime + std::abs(c.lifetimeRange);
    // Skips births older than the longest possible life. At 10.01 s, with 80 births a second and a
    // longest life of 3.1 s, k runs from 553 to 800.
    const qint64 first = qMax<qint64>(0, qint64(std::ceil((elapsed - longest) * c.birthRate)));
    const qint64 last = qint64(std::floor(elapsed * c.birthRate));
    // The count can fall below zero when births are further apart than a life lasts; the loop then
    // does not run.
    alive.reserve(int(qMax<qint64>(0, last - first + 1)));
    for (qint64 k = first; k <= last; ++k) {
        const double age = elapsed - double(k) / c.birthRate;
        ParticleDice dice(m_seed, k);
        const double lifetime = dice.around(c.lifetime, c.lifetimeRange);
        // Every value is drawn, alive or not, so each keeps its place in the sequence.
        const double where = dice.unit() * 2 * M_PI;
        const double heading = dice.around(c.emissionLongitude, c.emissionRange / 2);
        const double speed = dice.around(c.velocity, c.velocityRange);
        const double scale = dice.around(c.scale, c.scaleRange);
        const double alpha = dice.around(c.alpha, c.alphaRange);
        // The range above used the longest life, so a particle that drew a shorter one is dropped
        // here.
        if (age >= lifetime)
            continue;
        Particle p;
        p.origin = QPointF(m_radius * std::cos(where), m_radius * std::sin(where));
        p.velocity = QPointF(speed * std::cos(heading), speed * std::sin(heading));
        p.position = p.origin + p.velocity * age;
        p.age = age;
        p.lifetime = lifetime;
        // A particle drawn at scale 0.05 and shrinking by 0.1 a second reaches 0 after half a
        // second; it stays listed at 0 until its life ends.
        p.scale = qMax(0.0, scale + c.scaleSpeed * age);
        p.alpha = qBound(0.0, alpha + c.alphaSpeed * age, 1.0);
        alive.append(p);
    }
    return alive;
}
