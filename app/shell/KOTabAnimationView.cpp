#include "shell/KOTabAnimationView.h"

#include <QFile>
#include <QPainter>
#include <rlottie.h>

namespace {
constexpr qint64 kFrameMs = 16;
}

KOTabAnimationView::KOTabAnimationView(const QString& fileName, QWidget* parent)
    : QWidget(parent), m_fileName(fileName) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QFile file(QStringLiteral(":/animations/%1").arg(fileName));
    if (file.open(QIODevice::ReadOnly)) {
        m_animation =
            rlottie::Animation::loadFromData(file.readAll().toStdString(), fileName.toStdString(), "", false);
        if (m_animation && m_animation->totalFrame() == 0)
            m_animation.reset();
    }
    // Until it plays the item shows its resting picture: the last frame.
    if (m_animation)
        renderFrame(totalFrames() - 1);
}

KOTabAnimationView::~KOTabAnimationView() {
    m_tick.cancel();
}

int KOTabAnimationView::totalFrames() const {
    return m_animation ? int(m_animation->totalFrame()) : 0;
}

void KOTabAnimationView::play() {
    ++m_playCount;
    m_tick.cancel();
    if (!m_animation)
        return;
    m_start = KTScheduler::shared().now();
    m_frame = -1;
    renderFrame(0);
    const double rate = m_animation->frameRate() > 0 ? m_animation->frameRate() : 30.0;
    const int total = totalFrames();
    m_tick = KTScheduler::shared().every(
        kFrameMs,
        [this, rate, total] {
            const qint64 elapsed = KTScheduler::shared().now() - m_start;
            const int frame = int(double(elapsed) * rate / 1000.0);
            if (frame >= total - 1) {
                renderFrame(total - 1);
                m_tick.cancel();
                return;
            }
            renderFrame(frame);
        },
        this);
}

void KOTabAnimationView::stop() {
    m_tick.cancel();
}

void KOTabAnimationView::renderFrame(int frame) {
    if (!m_animation || frame == m_frame)
        return;
    m_frame = frame;
    const qreal dpr = 2.0;
    const QSize px = (QSizeF(30, 30) * dpr).toSize();
    QImage image(px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    rlottie::Surface surface(reinterpret_cast<uint32_t*>(image.bits()), size_t(px.width()),
                             size_t(px.height()), size_t(image.bytesPerLine()));
    m_animation->renderSync(size_t(frame), surface);
    image.setDevicePixelRatio(dpr);
    m_image = image;
    update();
}

void KOTabAnimationView::paintEvent(QPaintEvent*) {
    if (m_image.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(0, 0, width(), height()), m_image);
}
