#include "widgets/KRVHubCustomView.h"

#include <QFile>
#include <QPainter>
#include <rlottie.h>

#include "widgets/KOAnimation.h"

KRVHubCustomView::KRVHubCustomView(QWidget* parent) : QWidget(parent) {}

KRVHubCustomView::~KRVHubCustomView() {
    m_tick.cancel();
}

bool KRVHubCustomView::playLoopingAnimation(const QString& name) {
    stopAnimation();
    QFile file(QStringLiteral(":/animations/%1.json").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray json = file.readAll();
    m_animation = rlottie::Animation::loadFromData(json.toStdString(), name.toStdString(), "", false);
    if (!m_animation || m_animation->totalFrame() == 0)
        return false;
    m_start = KTScheduler::shared().now();
    renderFrame(0);
    const double rate = m_animation->frameRate() > 0 ? m_animation->frameRate() : 30.0;
    const size_t total = m_animation->totalFrame();
    m_tick = KTScheduler::shared().every(
        KOAnimation::kFrameMs,
        [this, rate, total] {
            if (!isVisible())
                return;
            const qint64 elapsed = KTScheduler::shared().now() - m_start;
            renderFrame(size_t(double(elapsed) * rate / 1000.0) % total);
        },
        this);
    return true;
}

void KRVHubCustomView::stopAnimation() {
    m_tick.cancel();
}

void KRVHubCustomView::renderFrame(size_t frame) {
    if (!m_animation || int(frame) == m_frame)
        return;
    m_frame = int(frame);
    const qreal dpr = qMax<qreal>(1.0, devicePixelRatioF());
    const QSize px = (QSizeF(78, 78) * dpr).toSize();
    QImage image(px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    rlottie::Surface surface(reinterpret_cast<uint32_t*>(image.bits()), size_t(px.width()),
                             size_t(px.height()), size_t(image.bytesPerLine()));
    m_animation->renderSync(frame, surface);
    image.setDevicePixelRatio(dpr);
    m_image = image;
    update();
}

void KRVHubCustomView::paintEvent(QPaintEvent*) {
    if (m_image.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF s = QSizeF(m_image.size()) / m_image.devicePixelRatio();
    p.drawImage(QRectF(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), s), m_image);
}
