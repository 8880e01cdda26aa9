/*
 * Paints a pixmap stretched over the whole widget through its KTView transform; the setters store
 * a value and ask for a repaint.
 */
#include "KTSnapshotView.h"

#include "KTView.h"

#include <QPainter>
#include <QPainterPath>

KTSnapshotView::KTSnapshotView(const QPixmap& pixmap, QWidget* parent) : QWidget(parent), m_pixmap(pixmap) {
    // Clicks go to whatever lies beneath the picture.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void KTSnapshotView::setPixmap(const QPixmap& pixmap) {
    m_pixmap = pixmap;
    update();
}

void KTSnapshotView::setCornerRadius(double radius) {
    m_radius = radius;
    update();
}

void KTSnapshotView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(KTView::transformAboutCenter(KTView::transform(this), rect()));
    if (m_radius > 0) {
        // The clip is set after the transform, so the rounded corners move and scale with the
        // picture.
        QPainterPath clip;
        clip.addRoundedRect(rect(), m_radius, m_radius);
        p.setClipPath(clip);
    }
    p.drawPixmap(rect(), m_pixmap);
}
