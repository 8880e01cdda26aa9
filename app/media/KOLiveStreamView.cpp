/*
 * Keeps the latest frame and paints it on the next repaint, fitted to the widget by the content
 * mode. Frames set faster than the widget repaints replace one another on screen, yet frameShown
 * goes out for each, which is how KOFileCameraFeed gets its pictures.
 */
#include "KOLiveStreamView.h"

#include <QPainter>

KOLiveStreamView::KOLiveStreamView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void KOLiveStreamView::setContentMode(KTImageView::ContentMode mode) {
    m_mode = mode;
    update();
}

void KOLiveStreamView::setFrame(const QImage& frame) {
    m_frame = frame;
    ++m_frames;
    update();
    emit frameShown(frame);
}

void KOLiveStreamView::clearFrame() {
    m_frame = QImage();
    update();
}

void KOLiveStreamView::paintEvent(QPaintEvent*) {
    if (m_frame.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF frameSize = m_frame.size();
    QRectF target = rect();
    switch (m_mode) {
    case KTImageView::ScaleAspectFit:
    case KTImageView::ScaleAspectFill: {
        // A 1280x720 frame in a 400x400 view becomes 400x225 with 87.5 free above and below when
        // fitted, or about 711x400 when filling, with some 156 cut off at either side.
        const QSizeF scaled = frameSize.scaled(target.size(), m_mode == KTImageView::ScaleAspectFit
                                                                  ? Qt::KeepAspectRatio
                                                                  : Qt::KeepAspectRatioByExpanding);
        target = QRectF(target.center().x() - scaled.width() / 2, target.center().y() - scaled.height() / 2,
                        scaled.width(), scaled.height());
        break;
    }
    case KTImageView::Center:
        target = QRectF(target.center().x() - frameSize.width() / 2,
                        target.center().y() - frameSize.height() / 2, frameSize.width(), frameSize.height());
        break;
    case KTImageView::ScaleToFill:
        break;
    }
    p.drawImage(target, m_frame);
}
