#include "KTViewEffect.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

KTViewEffect::KTViewEffect(QObject* parent) : QGraphicsOpacityEffect(parent) {
    connect(this, &QGraphicsOpacityEffect::opacityChanged, this, &KTViewEffect::updateMask);
}

KTViewEffect::~KTViewEffect() {
    // A widget that loses its effect draws untransformed again: its whole area is its own.
    if (auto* widget = qobject_cast<QWidget*>(parent()); widget && m_masked)
        unmask(widget);
}

KTViewEffect* KTViewEffect::of(QWidget* widget) {
    auto* e = qobject_cast<KTViewEffect*>(widget->graphicsEffect());
    if (!e) {
        const auto* plain = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
        const double opacity = plain ? plain->opacity() : 1.0;
        e = new KTViewEffect(widget);
        e->setOpacity(opacity);
        widget->setGraphicsEffect(e);
    }
    return e;
}

void KTViewEffect::dropIfIdentity(QWidget* widget) {
    auto* e = qobject_cast<KTViewEffect*>(widget->graphicsEffect());
    if (e && e->isIdentity()) {
        e->m_transform = QTransform();
        e->updateMask();
        widget->setGraphicsEffect(nullptr);
    }
}

// The parent paints nothing under the opaque descendants of a child, at the places they have
// untransformed; a child drawn smaller or moved would leave those places unpainted (black). A
// mask on the transformed area tells the parent where the child really draws. The picture itself
// is rendered ignoring the mask (see draw).
// A fully transparent child draws nothing at all, yet its opaque descendants (a list's filled
// background, waiting invisible for its data) would still keep its ancestors from painting there,
// and the screen would keep whatever was there before (the page before, each step of a slide). It
// is masked away whole then, with presses still reaching it as before (a pull on a list that is
// still loading).
void KTViewEffect::updateMask() {
    auto* widget = qobject_cast<QWidget*>(parent());
    // A window has no parent to paint under it.
    if (!widget || (widget->isWindow() && !m_masked))
        return;
    const bool hide = opacity() <= 0.0 && m_transform.isIdentity();
    if ((m_transform.isIdentity() && !hide) || widget->isWindow()) {
        if (m_masked)
            unmask(widget);
        return;
    }
    // A widget that shapes itself with a mask of its own keeps it, also one it set meanwhile.
    if (m_masked && widget->mask() != m_ownMask)
        unmask(widget);
    if (!m_masked && !widget->mask().isEmpty())
        return;
    if (!m_masked)
        widget->installEventFilter(this);
    m_masked = true;
    if (hide != m_hidden) {
        if (hide)
            m_hadMouseNoMask = widget->testAttribute(Qt::WA_MouseNoMask);
        widget->setAttribute(Qt::WA_MouseNoMask, hide || m_hadMouseNoMask);
        m_hidden = hide;
    }
    if (hide) {
        // A region wholly outside the widget: a mask, yet nothing of the widget in it.
        m_ownMask = QRegion(-1, -1, 1, 1);
    } else {
        const QRectF rect(widget->rect());
        const QRect drawn = aboutCentre(rect).mapRect(rect).toAlignedRect() & widget->rect();
        // An empty region would mean "no mask": keep one pixel masked in then.
        m_ownMask = drawn.isEmpty() ? QRegion(0, 0, 1, 1) : QRegion(drawn);
    }
    widget->setMask(m_ownMask);
}

void KTViewEffect::unmask(QWidget* widget) {
    m_masked = false;
    if (m_hidden) {
        widget->setAttribute(Qt::WA_MouseNoMask, m_hadMouseNoMask);
        m_hidden = false;
    }
    widget->removeEventFilter(this);
    if (widget->mask() == m_ownMask)
        widget->clearMask();
    m_ownMask = QRegion();
}

bool KTViewEffect::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == parent())
        updateMask();
    return QGraphicsOpacityEffect::eventFilter(watched, event);
}

void KTViewEffect::setScale(double scale) {
    setTransform(QTransform::fromScale(scale, scale));
}

void KTViewEffect::setTransform(const QTransform& transform) {
    m_transform = transform;
    updateMask();
    updateBoundingRect();
    update();
}

void KTViewEffect::setClip(const QRectF& rect, double radius) {
    m_clip = rect;
    m_clipRadius = qMax(0.0, radius);
    update();
}

QTransform KTViewEffect::aboutCentre(const QRectF& source) const {
    const QPointF c = source.center();
    return QTransform::fromTranslate(-c.x(), -c.y()) * m_transform * QTransform::fromTranslate(c.x(), c.y());
}

QRectF KTViewEffect::boundingRectFor(const QRectF& r) const {
    if (m_transform.isIdentity())
        return r;
    return r.united(aboutCentre(r).mapRect(r));
}

void KTViewEffect::draw(QPainter* painter) {
    const double alpha = opacity();
    if (alpha <= 0.0)
        return;
    if (m_transform.isIdentity() && m_clip.isEmpty()) {
        if (alpha >= 1.0) {
            drawSource(painter);
            return;
        }
    }
    QPoint offset;
    QPixmap pm;
    auto* widget = qobject_cast<QWidget*>(parent());
    if (m_masked && widget) {
        // The mask says where the picture lands, not which part of the widget is drawn.
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        pm = QPixmap((QSizeF(widget->size()) * dpr).toSize());
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        widget->render(&pm, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::IgnoreMask);
    } else {
        pm = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    }
    const QRectF src = sourceBoundingRect(Qt::LogicalCoordinates);
    painter->save();
    painter->setOpacity(painter->opacity() * alpha);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setTransform(aboutCentre(src), true);
    if (!m_clip.isEmpty()) {
        QPainterPath clip;
        clip.addRoundedRect(m_clip.translated(src.topLeft()), m_clipRadius, m_clipRadius);
        painter->setClipPath(clip, Qt::IntersectClip);
    }
    painter->drawPixmap(offset, pm);
    painter->restore();
}
