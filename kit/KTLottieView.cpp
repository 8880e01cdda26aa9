#include "KTLottieView.h"

#include "KTAnimator.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <rlottie.h>
#include <vector>

struct KTLottieView::Private {
    std::unique_ptr<rlottie::Animation> animation;
    // The last frame drawn: repaints without a new frame (a tab bar redrawn around its icon)
    // do not render again.
    QPixmap cached;
    size_t cachedFrame = size_t(-1);
    // With a frame cache: the frames drawn so far at framesPixels, by frame number.
    std::vector<QPixmap> frames;
    QSize framesPixels;
    qreal framesDpr = 0;
    // With a frame cache: the pixels that differ from one kept frame to the next shown, by the
    // pair (from << 32 | to); a null rectangle when the two pictures are the same.
    QHash<quint64, QRect> changes;

    void forgetFrames() {
        cached = QPixmap();
        cachedFrame = size_t(-1);
        frames.clear();
        framesPixels = QSize();
        changes.clear();
    }
};

namespace {

// The smallest rectangle holding every pixel in which two pictures of 32 bits a pixel differ.
QRect differingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.format() != b.format() || a.depth() != 32)
        return a.rect() | b.rect();
    const int width = a.width();
    int top = -1, bottom = -1, left = width, right = -1;
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const quint32*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const quint32*>(b.constScanLine(y));
        if (std::memcmp(rowA, rowB, size_t(width) * 4) == 0)
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        int x0 = 0;
        while (rowA[x0] == rowB[x0])
            ++x0;
        int x1 = width - 1;
        while (rowA[x1] == rowB[x1])
            --x1;
        left = std::min(left, x0);
        right = std::max(right, x1);
    }
    return top < 0 ? QRect() : QRect(left, top, right - left + 1, bottom - top + 1);
}

} // namespace

KTLottieView::KTLottieView(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>()) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_link = new KTDisplayLink([this](qint64, qint64 since) { tick(since); }, this);
}

KTLottieView::~KTLottieView() {
    // A completion still waiting hears that the play did not finish.
    if (m_completion) {
        auto c = std::move(m_completion);
        m_completion = nullptr;
        c(false);
    }
}

bool KTLottieView::setAnimationNamed(const QString& name) {
    QStringList candidates;
    if (name.startsWith(QLatin1Char(':')) || name.startsWith(QLatin1Char('/'))) {
        candidates << name;
    } else {
        const QString file = name.endsWith(QLatin1String(".json")) ? name : name + QStringLiteral(".json");
        candidates << QStringLiteral(":/animations/") + file;
    }
    for (const QString& path : candidates) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            return setAnimationData(f.readAll(), path);
    }
    d->animation.reset();
    d->forgetFrames();
    update();
    return false;
}

bool KTLottieView::setAnimationData(const QByteArray& json, const QString& cacheKey) {
    stop();
    d->animation =
        rlottie::Animation::loadFromData(json.toStdString(), cacheKey.toStdString(), "", !cacheKey.isEmpty());
    d->forgetFrames();
    m_progress = 0;
    update();
    return d->animation != nullptr;
}

bool KTLottieView::isLoaded() const {
    return d->animation != nullptr;
}

double KTLottieView::duration() const {
    return d->animation ? d->animation->duration() : 0;
}
int KTLottieView::totalFrames() const {
    return d->animation ? int(d->animation->totalFrame()) : 0;
}
double KTLottieView::frameRate() const {
    return d->animation ? d->animation->frameRate() : 0;
}

void KTLottieView::play(std::function<void(bool)> completion) {
    playFromProgress(0, 1, std::move(completion));
}

void KTLottieView::playFromProgress(double from, double to, std::function<void(bool)> completion) {
    if (m_completion) {
        auto previous = std::move(m_completion);
        m_completion = nullptr;
        previous(false);
    }
    m_from = std::clamp(from, 0.0, 1.0);
    m_to = std::clamp(to, 0.0, 1.0);
    m_progress = m_from;
    m_completion = std::move(completion);
    m_suspended = false;
    update();
    if (!d->animation || duration() <= 0) {
        finish(false);
        return;
    }
    if (m_held) {
        m_suspended = true;
        return;
    }
    startClock();
}

void KTLottieView::setFrameCacheLimit(qint64 bytes) {
    m_frameCacheLimit = qMax<qint64>(0, bytes);
    d->forgetFrames();
    update();
}

void KTLottieView::setClockHeld(bool held) {
    if (m_held == held)
        return;
    m_held = held;
    if (held) {
        if (clockRunning()) {
            stopClock();
            m_suspended = true;
        }
    } else if (m_suspended) {
        resumeClock();
    }
}

void KTLottieView::setBackdropColor(const QColor& colour) {
    m_backdrop = colour.isValid() && colour.alpha() == 255 ? colour : QColor();
    // Opaque, the view is painted on its own: nothing beneath it is drawn first.
    setAttribute(Qt::WA_OpaquePaintEvent, m_backdrop.isValid());
    d->forgetFrames();
    update();
}

void KTLottieView::startClock() {
    // An animation that keeps its frames shows a new one only every step-th of its frames: it
    // wakes at that pace rather than at every display frame.
    const size_t step = frameStep();
    const double shownPerSecond = frameRate() * m_speed / double(step);
    if (m_frameCacheLimit <= 0 || step <= 1 || shownPerSecond <= 0) {
        m_link->start();
        return;
    }
    if (m_frameTimer.isActive())
        return;
    const qint64 period = qMax<qint64>(1, qint64(std::ceil(1000.0 / shownPerSecond)));
    m_frameTimerLast = KTScheduler::shared().now();
    m_frameTimer = KTScheduler::shared().every(
        period,
        [this] {
            const qint64 now = KTScheduler::shared().now();
            const qint64 since = now - m_frameTimerLast;
            m_frameTimerLast = now;
            tick(since);
        },
        this);
}

void KTLottieView::stopClock() {
    m_link->stop();
    m_frameTimer.cancel();
}

bool KTLottieView::clockRunning() const {
    return m_link->isRunning() || m_frameTimer.isActive();
}

void KTLottieView::resumeClock() {
    m_suspended = false;
    startClock();
}

void KTLottieView::pause() {
    stopClock();
    m_suspended = false;
}

void KTLottieView::stop() {
    stopClock();
    m_suspended = false;
    m_progress = m_from;
    update();
    finish(false);
}

bool KTLottieView::isPlaying() const {
    return clockRunning() || m_suspended;
}

void KTLottieView::setCurrentProgress(double progress) {
    m_progress = std::clamp(progress, 0.0, 1.0);
    update();
}

void KTLottieView::tick(qint64 sinceLastMs) {
    // A shown loop out of sight (its page scrolled away) stops its clock until it is painted
    // again and goes on from where it was.
    if (m_held || (m_loop && isVisible() && visibleRegion().isEmpty())) {
        stopClock();
        m_suspended = true;
        return;
    }
    const double span = m_to - m_from;
    if (span == 0) {
        stopClock();
        finish(true);
        return;
    }
    const double step = (sinceLastMs / 1000.0) * m_speed / duration() * (span > 0 ? 1 : -1);
    double next = m_progress + step;
    const bool past = span > 0 ? next >= m_to : next <= m_to;
    if (past) {
        if (m_loop) {
            next = m_from + std::fmod(next - m_from, span);
        } else {
            m_progress = m_to;
            stopClock();
            update();
            finish(true);
            return;
        }
    }
    // The display ticks faster than most animations change their picture: a tick that stays on
    // the same frame paints nothing.
    const size_t shownEvery = frameStep();
    const size_t before = frameAt(m_progress, shownEvery);
    const size_t after = frameAt(next, shownEvery);
    m_progress = next;
    if (before != after)
        update(changedArea(before, after));
}

QRect KTLottieView::changedArea(size_t from, size_t to) const {
    // Known only between kept frames of the size shown, and worth knowing only in sight.
    if (!isVisible() || visibleRegion().isEmpty() || !d->animation || d->framesPixels != framePixels() ||
        d->framesDpr != devicePixelRatioF() || from >= d->frames.size() || d->frames[from].isNull())
        return rect();
    const quint64 key = (quint64(from) << 32) | quint64(to);
    auto it = d->changes.constFind(key);
    if (it == d->changes.constEnd()) {
        // The progress is at `to` already: this draws and keeps the frame the paint will show.
        const QPixmap next = currentFramePixmap();
        if (to >= d->frames.size() || d->frames[to].isNull())
            return rect();
        it = d->changes.insert(key, differingPixels(d->frames[from].toImage(), next.toImage()));
    }
    if (it->isNull())
        return QRect();
    const qreal dpr = d->framesDpr;
    return QRectF(QPointF(it->topLeft()) / dpr, QSizeF(it->size()) / dpr).toAlignedRect() & rect();
}

size_t KTLottieView::frameAt(double progress) const {
    return frameAt(progress, frameStep());
}

size_t KTLottieView::frameAt(double progress, size_t step) const {
    const size_t frames = d->animation ? d->animation->totalFrame() : 0;
    if (!frames)
        return 0;
    const size_t frame = std::min(frames - 1, size_t(std::llround(progress * double(frames - 1))));
    return step > 1 ? frame / step * step : frame;
}

QSize KTLottieView::framePixels() const {
    return (QSizeF(size()) * devicePixelRatioF()).toSize();
}

size_t KTLottieView::frameStep() const {
    const size_t frames = d->animation ? d->animation->totalFrame() : 0;
    const QSize pixels = framePixels();
    const qint64 frameBytes = qint64(pixels.width()) * pixels.height() * 4;
    if (m_frameCacheLimit <= 0 || frames == 0 || frameBytes <= 0 || frameBytes > m_frameCacheLimit)
        return 1;
    const qint64 fit = m_frameCacheLimit / frameBytes; // frames the cache holds, at least 1
    // The smallest step whose kept frames (0, step, 2 step, ...) fit.
    return std::max<size_t>(1, (frames + size_t(fit) - 1) / size_t(fit));
}

QPixmap KTLottieView::renderFrame(size_t frame, const QSize& pixels, qreal dpr) const {
    QImage img(pixels, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    rlottie::Surface surface(reinterpret_cast<uint32_t*>(img.bits()), size_t(img.width()),
                             size_t(img.height()), size_t(img.bytesPerLine()));
    d->animation->renderSync(frame, surface);
    if (m_backdrop.isValid()) {
        // The same blend the window would do over the backdrop on every paint, done once.
        QImage over(pixels, QImage::Format_RGB32);
        over.fill(m_backdrop);
        QPainter p(&over);
        p.drawImage(0, 0, img);
        p.end();
        img = std::move(over);
    }
    img.setDevicePixelRatio(dpr);
    // In the window's own format (an opaque frame in its opaque one): painting it is a copy.
    return QPixmap::fromImage(std::move(img));
}

void KTLottieView::finish(bool finished) {
    if (!m_completion)
        return;
    auto c = std::move(m_completion);
    m_completion = nullptr;
    c(finished);
}

QImage KTLottieView::currentFrameImage() const {
    return currentFramePixmap().toImage();
}

QPixmap KTLottieView::currentFramePixmap() const {
    if (!d->animation || width() <= 0 || height() <= 0)
        return {};
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = framePixels();
    const size_t frame = frameAt(m_progress);
    const qint64 frameBytes = qint64(pixels.width()) * pixels.height() * 4;
    if (m_frameCacheLimit > 0 && frameBytes <= m_frameCacheLimit) {
        // A new size (or screen) draws the frames anew; only the shown ones (every step-th) are
        // ever drawn, so the cache stays within its limit.
        if (d->framesPixels != pixels || d->framesDpr != dpr) {
            d->forgetFrames();
            d->frames.assign(d->animation->totalFrame(), QPixmap());
            d->framesPixels = pixels;
            d->framesDpr = dpr;
        }
        QPixmap& slot = d->frames[frame];
        if (slot.isNull())
            slot = renderFrame(frame, pixels, dpr);
        return slot;
    }
    if (frame == d->cachedFrame && d->cached.size() == pixels && d->cached.devicePixelRatio() == dpr)
        return d->cached;
    QPixmap img = renderFrame(frame, pixels, dpr);
    d->cached = img;
    d->cachedFrame = frame;
    return img;
}

void KTLottieView::paintEvent(QPaintEvent*) {
    if (m_suspended && !m_held)
        resumeClock();
    const QPixmap frame = currentFramePixmap();
    if (frame.isNull() && !m_backdrop.isValid())
        return;
    QPainter p(this);
    // Opaque without a frame to show: the backdrop alone, as nothing beneath is drawn.
    if (frame.isNull() || (m_backdrop.isValid() && frame.deviceIndependentSize() != QSizeF(size())))
        p.fillRect(rect(), m_backdrop);
    if (!frame.isNull())
        p.drawPixmap(QPointF(0, 0), frame);
}
