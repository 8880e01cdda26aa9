#include "KTLottieView.h"

#include "KTAnimator.h"

#include <QFile>
#include <QPainter>
#include <rlottie.h>

struct KTLottieView::Private {
    std::unique_ptr<rlottie::Animation> animation;
    // The last frame drawn: repaints without a new frame (a tab bar redrawn around its icon)
    // do not render again.
    QImage cached;
    size_t cachedFrame = size_t(-1);
};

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
    d->cached = QImage();
    d->cachedFrame = size_t(-1);
    update();
    return false;
}

bool KTLottieView::setAnimationData(const QByteArray& json, const QString& cacheKey) {
    stop();
    d->animation =
        rlottie::Animation::loadFromData(json.toStdString(), cacheKey.toStdString(), "", !cacheKey.isEmpty());
    d->cached = QImage();
    d->cachedFrame = size_t(-1);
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
    m_link->start();
}

void KTLottieView::pause() {
    m_link->stop();
    m_suspended = false;
}

void KTLottieView::stop() {
    m_link->stop();
    m_suspended = false;
    m_progress = m_from;
    update();
    finish(false);
}

bool KTLottieView::isPlaying() const {
    return m_link->isRunning() || m_suspended;
}

void KTLottieView::setCurrentProgress(double progress) {
    m_progress = std::clamp(progress, 0.0, 1.0);
    update();
}

void KTLottieView::tick(qint64 sinceLastMs) {
    // A shown loop out of sight (its page scrolled away) stops its clock until it is painted
    // again and goes on from where it was.
    if (m_loop && isVisible() && visibleRegion().isEmpty()) {
        m_link->stop();
        m_suspended = true;
        return;
    }
    const double span = m_to - m_from;
    if (span == 0) {
        m_link->stop();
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
            m_link->stop();
            update();
            finish(true);
            return;
        }
    }
    // The display ticks faster than most animations change their picture: a tick that stays on
    // the same frame paints nothing.
    const bool newFrame = frameAt(next) != frameAt(m_progress);
    m_progress = next;
    if (newFrame)
        update();
}

size_t KTLottieView::frameAt(double progress) const {
    const size_t frames = d->animation ? d->animation->totalFrame() : 0;
    return frames ? std::min(frames - 1, size_t(std::llround(progress * double(frames - 1)))) : 0;
}

void KTLottieView::finish(bool finished) {
    if (!m_completion)
        return;
    auto c = std::move(m_completion);
    m_completion = nullptr;
    c(finished);
}

QImage KTLottieView::currentFrameImage() const {
    if (!d->animation || width() <= 0 || height() <= 0)
        return {};
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    const size_t frame = frameAt(m_progress);
    if (frame == d->cachedFrame && d->cached.size() == pixels && d->cached.devicePixelRatio() == dpr)
        return d->cached;
    QImage img(pixels, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    rlottie::Surface surface(reinterpret_cast<uint32_t*>(img.bits()), size_t(img.width()),
                             size_t(img.height()), size_t(img.bytesPerLine()));
    d->animation->renderSync(frame, surface);
    img.setDevicePixelRatio(dpr);
    d->cached = img;
    d->cachedFrame = frame;
    return img;
}

void KTLottieView::paintEvent(QPaintEvent*) {
    if (m_suspended) {
        m_suspended = false;
        m_link->start();
    }
    const QImage img = currentFrameImage();
    if (img.isNull())
        return;
    QPainter p(this);
    p.drawImage(QPointF(0, 0), img);
}
