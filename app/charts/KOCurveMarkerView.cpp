#include "KOCurveMarkerView.h"

#include <QFile>
#include <QPainter>
#include <rlottie.h>

KOCurveMarkerView::KOCurveMarkerView(const QString& animationName, QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    QFile file(QStringLiteral(":/animations/%1.json").arg(animationName));
    if (file.open(QIODevice::ReadOnly)) {
        m_animation =
            rlottie::Animation::loadFromData(file.readAll().toStdString(), animationName.toStdString());
        if (m_animation) {
            m_totalFrames = qMax<size_t>(1, m_animation->totalFrame());
            m_frameRate = m_animation->frameRate() > 0 ? m_animation->frameRate() : 25;
        }
    }
    resize(30, 30);
}

KOCurveMarkerView::~KOCurveMarkerView() = default;

void KOCurveMarkerView::play() {
    if (m_playing)
        return;
    m_playing = true;
    const qint64 interval = qMax<qint64>(16, qint64(1000.0 / m_frameRate));
    m_ticker = KTScheduler::shared().every(
        interval,
        [this] {
            m_frame = (m_frame + 1) % m_totalFrames;
            renderFrame();
            update();
        },
        this);
}

void KOCurveMarkerView::stop() {
    m_playing = false;
    m_ticker.cancel();
    m_frame = 0;
    renderFrame();
    update();
}

void KOCurveMarkerView::renderFrame() {
    if (!m_animation || width() <= 0 || height() <= 0)
        return;
    const qreal dpr = devicePixelRatioF();
    const QSize px = (QSizeF(size()) * dpr).toSize();
    if (m_image.size() != px)
        m_image = QImage(px, QImage::Format_ARGB32_Premultiplied);
    m_image.fill(Qt::transparent);
    rlottie::Surface surface(reinterpret_cast<uint32_t*>(m_image.bits()), size_t(px.width()),
                             size_t(px.height()), size_t(m_image.bytesPerLine()));
    m_animation->renderSync(m_frame, surface);
    m_image.setDevicePixelRatio(dpr);
}

void KOCurveMarkerView::paintEvent(QPaintEvent*) {
    if (m_image.isNull() || m_image.size() != (QSizeF(size()) * devicePixelRatioF()).toSize())
        renderFrame();
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), m_image);
}
