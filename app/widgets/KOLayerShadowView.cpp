/*
 * Keeps a shadow widget aligned with the view it belongs to. shadowFor creates it once and
 * remembers it in a property of the view; an event filter on the view then calls follow, which
 * copies place, visibility and stacking. The widget exceeds the view by pad() on each side to make
 * room for the blur, and paintEvent shifts the outline by the same amount, so the two must agree.
 */
#include "widgets/KOLayerShadowView.h"

#include <QEvent>
#include <QPainter>
#include <cmath>

#include "widgets/KOShadowPainter.h"
#include "widgets/KOView.h"

KOLayerShadowView* KOLayerShadowView::shadowFor(QWidget* view) {
    // The shadow needs the view's parent as its own, so give the view a parent first and expect
    // null otherwise.
    if (!view || !view->parentWidget())
        return nullptr;
    if (auto* existing = view->property("ko_layerShadow").value<QObject*>())
        return static_cast<KOLayerShadowView*>(existing);
    auto* shadow = new KOLayerShadowView(view);
    view->setProperty("ko_layerShadow", QVariant::fromValue<QObject*>(shadow));
    return shadow;
}

KOLayerShadowView::KOLayerShadowView(QWidget* view) : QWidget(view->parentWidget()), m_view(view) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    view->installEventFilter(this);
    follow();
}

int KOLayerShadowView::pad() const {
    // The larger offset axis widens every side alike: radius 3 with offset (0, -4) gives 6 + 4 + 2
    // = 12.
    return int(std::ceil(m_radius * 2 + qMax(qAbs(m_offset.x()), qAbs(m_offset.y())))) + 2;
}

void KOLayerShadowView::follow() {
    if (!m_view)
        return;
    const int p = pad();
    setGeometry(m_view->geometry().adjusted(-p, -p, p, p));
    // isVisible() is false while an ancestor is hidden; the second test keeps the shadow shown in
    // that case, so that it appears together with the view.
    setVisible(m_view->isVisible() || !m_view->isHidden());
    stackUnder(m_view);
    m_dirty = true;
    update();
}

bool KOLayerShadowView::followsAfter(const QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
        return true;
    default:
        return false;
    }
}

bool KOLayerShadowView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && followsAfter(event))
        follow();
    return QWidget::eventFilter(watched, event);
}

void KOLayerShadowView::setShadow(const QColor& color, const QPointF& offset, double opacity, double radius) {
    m_color = color;
    m_offset = offset;
    m_opacity = opacity;
    m_radius = radius;
    // Radius and offset change pad(), so the geometry must be set anew, not just the picture.
    follow();
}

// The path has no part in pad(), so a repaint is enough.
void KOLayerShadowView::setShadowPath(const QPainterPath& path) {
    m_path = path;
    m_dirty = true;
    update();
}

void KOLayerShadowView::paintEvent(QPaintEvent*) {
    if (!m_view || m_opacity <= 0)
        return;
    if (m_dirty || m_cache.size() != size() * devicePixelRatioF()) {
        const int p = pad();
        KOShadowSpec spec;
        QPainterPath outline = m_path;
        if (outline.isEmpty()) {
            const double r = KOView::cornerRadius(m_view);
            outline.addRoundedRect(QRectF(m_view->rect()), r, r);
        }
        spec.path = outline.translated(p, p);
        QColor c = m_color;
        c.setAlphaF(float(c.alphaF() * qBound(0.0, m_opacity, 1.0)));
        spec.color = c;
        spec.blurRadius = m_radius;
        spec.offset = m_offset;
        spec.drawShape = false;
        m_cache = KOShadowPainter::render(spec, size(), devicePixelRatioF());
        m_dirty = false;
    }
    QPainter(this).drawImage(0, 0, m_cache);
}
