#include "KTImageView.h"

#include "KTDrawing.h"
#include "KTImage.h"
#include "KTImageCache.h"
#include "KTView.h"

#include <QPainter>

KTImageView::KTImageView(QWidget* parent) : QWidget(parent) {}

KTImageView::KTImageView(const QString& imageName, QWidget* parent) : QWidget(parent) {
    setImageName(imageName);
}

void KTImageView::setImageName(const QString& name) {
    ++m_loadSerial;
    m_url = QUrl();
    m_name = name;
    m_pixmap = QPixmap();
    updateGeometry();
    update();
}

void KTImageView::setPixmap(const QPixmap& pixmap) {
    ++m_loadSerial;
    m_url = QUrl();
    m_name.clear();
    m_pixmap = pixmap;
    updateGeometry();
    update();
}

void KTImageView::setUrl(const QUrl& url, const QString& placeholderName) {
    const int serial = ++m_loadSerial;
    m_url = url;
    m_name = placeholderName;
    m_pixmap = QPixmap();
    update();
    KTImageCache::shared().load(url, this, [this, serial](const QImage& img) {
        // A later image replaced this one meanwhile: its answer is stale.
        if (serial != m_loadSerial)
            return;
        if (!img.isNull()) {
            m_pixmap = QPixmap::fromImage(img);
            m_name.clear();
            update();
        }
        emit imageLoaded(!img.isNull());
    });
}

void KTImageView::setContentMode(ContentMode mode) {
    m_mode = mode;
    update();
}

void KTImageView::setCornerRadius(double radius) {
    m_radius = radius;
    update();
}

QSize KTImageView::sizeHint() const {
    if (!m_pixmap.isNull())
        return (QSizeF(m_pixmap.size()) / m_pixmap.devicePixelRatio()).toSize();
    if (!m_name.isEmpty())
        return KTImage::naturalSize(m_name);
    return {0, 0};
}

void KTImageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(KTView::transformAboutCenter(KTView::transform(this), rect()));
    if (m_radius > 0)
        p.setClipPath(KTDrawing::roundedPath(rect(), m_radius));
    // The background colour shows where the image leaves room or is transparent.
    const QColor background = KTView::backgroundColor(this);
    if (background.alpha() > 0)
        p.fillRect(rect(), background);
    QSizeF natural;
    QPixmap pm = m_pixmap;
    if (pm.isNull() && !m_name.isEmpty()) {
        natural = KTImage::naturalSize(m_name);
    } else if (!pm.isNull()) {
        natural = QSizeF(pm.size()) / pm.devicePixelRatio();
    } else {
        return;
    }
    if (natural.isEmpty())
        return;
    QSizeF drawn = natural;
    switch (m_mode) {
    case ScaleToFill:
        drawn = size();
        break;
    case ScaleAspectFit:
        drawn = natural.scaled(size(), Qt::KeepAspectRatio);
        break;
    case ScaleAspectFill:
        drawn = natural.scaled(size(), Qt::KeepAspectRatioByExpanding);
        break;
    case Center:
        break;
    }
    QRectF target(QPointF(0, 0), drawn);
    target.moveCenter(QRectF(rect()).center());
    if (pm.isNull())
        pm = KTImage::named(m_name, drawn.toSize());
    // Smooth sampling where the picture is scaled, turned or off the pixel grid. A picture at its
    // own size on whole pixels comes out the same without it, and Qt then copies it rather than
    // sampling each pixel (on the global thread pool, for a large picture).
    const qreal dpr = devicePixelRatioF();
    const QRectF placed = p.transform().mapRect(target);
    const QRectF pixels(placed.topLeft() * dpr, placed.size() * dpr);
    const bool copied = p.transform().type() <= QTransform::TxTranslate &&
                        pixels.size() == QSizeF(pm.size()) &&
                        pixels.topLeft() == QPointF(pixels.topLeft().toPoint());
    p.setRenderHint(QPainter::SmoothPixmapTransform, !copied);
    p.drawPixmap(target, pm, QRectF(QPointF(0, 0), QSizeF(pm.size())));
}
