/*
 * Turns requested progress into a shown value, colours and repaint requests; painting is left to
 * subclasses. setProgress has two ways to move: a colour ring steps through colorFrame, while a
 * plain ring lets KTAnimator write the shown value. Their frames go through requestFrame, which
 * gathers areas until a frame interval has passed since the last paint, and flushFrame hands them
 * to the widget. That spacing relies on paintEvent calling frameDone. The spin keeps its own clock
 * and angle, apart from the progress.
 */
#include "cooking/KOProgressRing.h"

#include "widgets/KOColor.h"

#include "KTScheduler.h"
#include "KTView.h"

#include <QPainter>
#include <QPointer>
#include <QRadialGradient>
#include <cmath>

// Searches from the top for the highest stop below p and blends the entries on either side. With
// locations 0.1 to 0.5 in steps of 0.1, p = 0.25 gives k = 2 and a mix halfway between entries 1
// and 2, while 0.6 gives k = 5 and entry 5 unmixed. The locations must be in rising order.
QColor KOProgressConfig::colorAt(const QList<QColor>& colors, const QList<double>& locations, double p,
                                 const QColor& fallback) {
    if (colors.isEmpty())
        return fallback;
    const auto entry = [&colors](qsizetype k) {
        return colors.at(qBound<qsizetype>(0, k, colors.size() - 1));
    };
    const qsizetype n = locations.size();
    qsizetype k = 0;
    for (qsizetype j = n - 1; j >= 0; --j) {
        if (p > locations.at(j)) {
            k = j + 1;
            break;
        }
    }
    if (k == 0 || k == n)
        return entry(k);
    const double gap = locations.at(k) - locations.at(k - 1);
    // Stops that do not rise leave no stretch to blend over: the upper colour holds.
    if (gap <= 0)
        return entry(k);
    return KOColor::mixColorWithFirstColor(entry(k - 1), entry(k), (p - locations.at(k - 1)) / gap);
}

KOSpinLayer::KOSpinLayer(QWidget* host, std::function<qint64()> frameInterval, std::function<void()> frame)
    : QObject(host), m_host(host), m_frameInterval(std::move(frameInterval)), m_frame(std::move(frame)) {}

// The interval is asked for at each start rather than in the constructor, where a subclass's
// frameIntervalMs could not be reached yet.
void KOSpinLayer::startFrames() {
    m_frames = KTScheduler::shared().every(
        qMax<qint64>(1, m_frameInterval()), [this] { m_frame(); }, this);
}

// A spin that already exists is left alone even when paused: the new period is ignored and only
// resume sets it going again.
void KOSpinLayer::addRotation(qint64 periodMs) {
    if (m_spinning)
        return;
    m_spinning = true;
    m_paused = false;
    // At least 1, because angle divides by the period.
    m_period = qMax<qint64>(1, periodMs);
    m_start = KTScheduler::shared().now();
    startFrames();
}

void KOSpinLayer::removeRotation() {
    m_spinning = false;
    m_paused = false;
    m_frames.cancel();
    m_host->update();
}

void KOSpinLayer::pause() {
    if (!m_spinning || m_paused)
        return;
    m_paused = true;
    m_pausedAt = KTScheduler::shared().now();
    m_frames.cancel();
}

void KOSpinLayer::resume() {
    if (!m_spinning || !m_paused)
        return;
    m_paused = false;
    // Moves the start by the length of the pause so the angle carries on. With a period of 8000, a
    // start at 0, a pause at 2000 and a resume at 5000, the start becomes 3000 and the angle is
    // still 90 degrees.
    m_start += KTScheduler::shared().now() - m_pausedAt;
    startFrames();
}

double KOSpinLayer::angle() const {
    if (!m_spinning)
        return 0;
    const qint64 now = m_paused ? m_pausedAt : KTScheduler::shared().now();
    return 360.0 * double((now - m_start) % m_period) / double(m_period);
}

KOProgressRing::KOProgressRing(const QRectF& frame, const KOProgressConfig& config, QWidget* parent)
    : QWidget(parent), m_config(config), m_frameWidth(frame.width()),
      m_colorLink(new KTDisplayLink([this](qint64 now, qint64) { colorFrame(now); }, this)),
      m_spin(new KOSpinLayer(
          this, [this] { return frameIntervalMs(); }, [this] { spinFrame(); })) {
    // The widget takes whole pixels, rounded outwards, while m_frameWidth keeps the exact width
    // for drawing.
    setGeometry(frame.toAlignedRect());
    setAttribute(Qt::WA_TranslucentBackground);
    m_inner = KOProgressConfig::first(config.innerColors, QColor(207, 128, 0));
    m_emitter = KOProgressConfig::first(config.emitterColors, QColor(255, 85, 0));
    m_outer = KOProgressConfig::first(config.outerColors, QColor(255, 22, 0));
    m_band = KOProgressConfig::first(config.progressColors, QColor(255, 93, 0));
    m_needle = KOProgressConfig::first(config.needleColors, QColor(255, 173, 0, 0));
}

void KOProgressRing::initialiseFull() {
    m_progress = m_shown = 1;
}

QColor KOProgressRing::trackColor() const {
    return m_config.backgroundProgressLineColor.isValid() ? m_config.backgroundProgressLineColor
                                                          : QColor(255, 255, 255, qRound(0.1 * 255));
}

void KOProgressRing::setProgress(double progress, bool animated, double duration) {
    if (isAlwaysFull())
        return;
    // A ring scrolled out of sight (the card behind the status page) takes the new value at once:
    // no one sees it move, and its frames would keep the animation clock ticking every frame.
    const bool unseen = KTView::isOutOfSight(this);
    if (m_config.isUpdateColor) {
        // Compared with the target, since m_progress follows the screen during a run; repeating
        // the same target must not restart the second.
        if (progress == m_to)
            return;
        const qint64 now = KTScheduler::shared().now();
        m_start = now;
        m_from = m_progress;
        m_to = progress;
        m_durationMs = 1000;
        m_colorLink->stop();
        if (unseen) {
            // Dating the start back one full duration makes colorFrame land on the final value and
            // colours in a single call.
            m_start = now - m_durationMs;
            colorFrame(now);
            return;
        }
        m_colorLink->start();
        return;
    }
    if (progress == m_progress)
        return;
    // Starts from the band as drawn, so a new target in mid-run causes no jump. m_progress takes
    // the target at once.
    const double from = m_shown;
    m_progress = progress;
    // Without small-ring timing only the duration counts, not animated: 0.25 s gives 250 ms, and
    // zero or less jumps.
    const qint64 ms =
        m_smallRingTiming ? (animated ? 1000 : 0) : qint64(std::lround(qMax(0.0, duration) * 1000));
    if (ms <= 0 || unseen) {
        KTAnimator::stopAll(this, "progress");
        m_shown = progress;
        update();
        return;
    }
    // The animation's callback may come after the ring is gone, so it holds a guarded pointer.
    QPointer<KOProgressRing> self(this);
    KTAnimator::value(this, "progress", from, progress, ms, KTTiming::linear(), [self](double v) {
        if (!self)
            return;
        self->m_shown = v;
        self->requestFrame();
    });
}

void KOProgressRing::colorFrame(qint64 now) {
    const double t = double(now - m_start) / double(m_durationMs);
    if (t >= 1)
        m_colorLink->stop();
    // From 0.2 to 0.6, 500 ms into the run gives 0.4. Capping t makes a late last frame land on
    // the target, and the outer bound keeps targets outside 0 to 1 from being shown.
    const double real = qBound(0.0, m_from + qMin(t, 1.0) * (m_to - m_from), 1.0);
    const QList<double>& at = m_config.locations;
    // Passing the current colour as the fallback leaves it unchanged when its array is empty.
    m_inner = KOProgressConfig::colorAt(m_config.innerColors, at, real, m_inner);
    m_emitter = KOProgressConfig::colorAt(m_config.emitterColors, at, real, m_emitter);
    m_outer = KOProgressConfig::colorAt(m_config.outerColors, at, real, m_outer);
    m_band = KOProgressConfig::colorAt(m_config.progressColors, at, real, m_band);
    m_needle = KOProgressConfig::colorAt(m_config.needleColors, at, real, m_needle);
    m_progress = m_shown = real;
    requestFrame();
}

void KOProgressRing::spinFrame() {
    clockFrame(spinArea());
}

void KOProgressRing::requestFrame(const QRegion& area) {
    if (area.isEmpty())
        m_pendingAll = true;
    else
        m_pendingArea += area;
    // A running frame clock paints what is asked on its next tick.
    if (hasFrameClock() || m_pendingFrame.isActive())
        return;
    // With the last frame at 1000 and an interval of 33, a request at 1010 waits 23 ms and one at
    // 1040 goes out at once. The initial m_lastFrame is half the lowest value, so the first
    // request does not wait and the subtraction cannot overflow.
    const qint64 wait = m_lastFrame + frameIntervalMs() - KTScheduler::shared().now();
    if (wait <= 0)
        flushFrame();
    else
        m_pendingFrame = KTScheduler::shared().after(
            wait, [this] { flushFrame(); }, this);
}

void KOProgressRing::clockFrame(const QRegion& moving) {
    if (!moving.isEmpty())
        m_pendingArea += moving;
    m_pendingFrame.cancel();
    flushFrame();
}

void KOProgressRing::flushFrame() {
    if (m_pendingAll)
        update();
    else if (!m_pendingArea.isEmpty())
        update(m_pendingArea);
    m_pendingAll = false;
    m_pendingArea = QRegion();
}

bool KOProgressRing::hasFrameClock() const {
    // A paused spin has no ticks, so requests must then use the timer instead of waiting for one.
    return m_spin->hasRotation() && !m_spin->isPaused();
}

void KOProgressRing::frameDone() {
    m_lastFrame = KTScheduler::shared().now();
}

// With radius 16, clearUntil 0.55 and alpha 0.6, the glow is clear out to 8.8 and rises to 0.6 at
// the rim. The painter is left with no pen and the glow as its brush, so callers set their own
// before drawing on.
void KOProgressRing::paintInnerGlow(QPainter& p, const QPointF& centre, double radius, double clearUntil,
                                    double alpha) const {
    if (radius <= 0)
        return;
    QRadialGradient glow(centre, radius);
    QColor in = innerColor();
    QColor clear = in;
    clear.setAlpha(0);
    glow.setColorAt(0.0, clear);
    glow.setColorAt(clearUntil, clear);
    in.setAlphaF(alpha);
    glow.setColorAt(1.0, in);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(centre, radius, radius);
}
