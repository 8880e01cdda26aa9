/*
 * Paints a blurred still picture stretched over the widget, with a translucent white fill on top.
 * The blur is computed once in setBackdrop(), so repaints only scale the stored result.
 */
#include "widgets/KOBlurView.h"

#include <QPainter>

KOBlurView::KOBlurView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QPixmap KOBlurView::blurred(const QPixmap& picture, int factor) {
    if (picture.isNull())
        return {};
    // Down and up again with smooth scaling: a cheap, even blur that is plenty for a backdrop.
    const QSize small = (picture.size() / qMax(1, factor)).expandedTo(QSize(1, 1));
    const QImage down = picture.toImage().scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // With factor 10, a 300 x 200 picture goes to 30 x 20, then 90 x 60, then 300 x 200. The
    // middle step softens the enlargement further.
    const QImage again = down.scaled(small * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPixmap out = QPixmap::fromImage(again);
    // The scaling works in device pixels, so the ratio is set again to give the result the logical
    // size of the input.
    out.setDevicePixelRatio(picture.devicePixelRatio());
    return out;
}

void KOBlurView::setBackdrop(const QPixmap& picture) {
    m_blurred = blurred(picture);
    update();
}

void KOBlurView::setEffectEnabled(bool enabled) {
    m_enabled = enabled;
    update();
}

void KOBlurView::paintEvent(QPaintEvent*) {
    if (!m_enabled)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_blurred.isNull())
        p.drawPixmap(rect(), m_blurred);
    p.fillRect(rect(), QColor(255, 255, 255, 90));
}
