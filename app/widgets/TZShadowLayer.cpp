/*
 * Draws a shadow from a cached image and, for some types, stacks child layers that repeat the
 * drawing at other offsets. The shadow setters store the requested values and call
 * tz_changeShadowLayerValue, which works out the offset for this layer and its copies and passes
 * the results on through applyInternal. That marks the image stale, and the next paint renders it
 * again from spec(). The type decides how many copies there are, how the offset is found, and
 * whether the shadow is inner or stroked.
 */
#include "widgets/TZShadowLayer.h"

#include <QPainter>
#include <cmath>

TZShadowLayer::TZShadowLayer(const QRect& frame, int shadowType, QWidget* parent)
    : QWidget(parent), m_type(shadowType) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(frame);
    setTz_shadowColor(Qt::black);
    // The colour call above runs before any copy exists, so makeCopy hands the current values to
    // each new one. Type 2 ends up with two drawings, types 1 and 3 with four.
    if (m_type == 2) {
        m_xx = makeCopy();
    } else if (m_type == 1 || m_type == 3) {
        m_x = makeCopy();
        m_xx = makeCopy();
        m_xxx = makeCopy();
    }
}

TZShadowLayer* TZShadowLayer::makeCopy() {
    // A copy repeats the drawing over the same area: it fills the layer rather than taking the
    // layer's frame inside it, so a layer placed away from its parent's origin keeps its copies
    // on top of itself.
    auto* copy = new TZShadowLayer(QRect(QPoint(0, 0), size()), -1, this);
    // The copy is constructed with type -1 so that its constructor makes no copies of its own,
    // which would recurse without end. It gets the real type afterwards so that spec() picks the
    // same style.
    copy->m_type = m_type;
    copy->applyInternal({m_path, m_color, m_radius, m_opacity, m_offset});
    copy->show();
    return copy;
}

void TZShadowLayer::setTz_shadowPath(const QPainterPath& path) {
    m_shadowPath = path;
    tz_changeShadowLayerValue();
}
void TZShadowLayer::setTz_shadowColor(const QColor& color) {
    m_shadowColor = color;
    tz_changeShadowLayerValue();
}
void TZShadowLayer::setTz_shadowOpacity(double opacity) {
    m_shadowOpacity = opacity;
    tz_changeShadowLayerValue();
}
void TZShadowLayer::setTz_shadowRadius(double radius) {
    m_shadowRadius = radius;
    tz_changeShadowLayerValue();
}
void TZShadowLayer::setTz_shadowOffset(const QSizeF& offset) {
    m_shadowOffset = offset;
    tz_changeShadowLayerValue();
}
void TZShadowLayer::setTz_shadowDiffuse(double diffuse) {
    m_shadowDiffuse = diffuse;
    tz_changeShadowLayerValue();
}
void TZShadowLayer::setTz_shadowAngle(double angle) {
    m_shadowAngle = angle;
    tz_changeShadowLayerValue();
}

// Assigns the fields directly so the derived values are worked out once, not once per setter.
void TZShadowLayer::rq_setAllWithShadowPath(const QPainterPath& path, const QColor& color, double radius,
                                            double opacity, double angle, double diffuse) {
    m_shadowPath = path;
    m_shadowColor = color;
    m_shadowRadius = radius;
    m_shadowOpacity = opacity;
    m_shadowAngle = angle;
    m_shadowDiffuse = diffuse;
    tz_changeShadowLayerValue();
}

void TZShadowLayer::setBorderWidth(double width) {
    m_borderWidth = width;
    invalidate();
}

void TZShadowLayer::applyInternal(const Internal& v) {
    m_path = v.path;
    m_color = v.color;
    m_radius = v.radius;
    m_opacity = v.opacity;
    m_offset = v.offset;
    invalidate();
}

void TZShadowLayer::tz_changeShadowLayerValue() {
    const double d = m_shadowDiffuse;
    Internal v{m_shadowPath, m_shadowColor, m_shadowRadius, m_shadowOpacity, QSizeF(d, d)};
    // Types 0 and 4 follow the angle, the others use (d, d). With d = 3, type 2 adds a copy at
    // (-3, -3), and types 1 and 3 add the three remaining diagonals, so the shadow spreads to all
    // sides.
    if (m_type == 0 || m_type == 4)
        v.offset = tz_innerShadowAngle(m_shadowAngle, d);
    auto copyWith = [&v](TZShadowLayer* layer, QSizeF offset) {
        if (!layer)
            return;
        Internal c = v;
        c.offset = offset;
        layer->applyInternal(c);
    };
    if (m_type == 2) {
        copyWith(m_xx, QSizeF(-d, -d));
    } else if (m_type == 1 || m_type == 3) {
        copyWith(m_x, QSizeF(-d, -d));
        copyWith(m_xx, QSizeF(d, -d));
        copyWith(m_xxx, QSizeF(-d, d));
    }
    applyInternal(v);
}

// Turns an angle in degrees into an offset whose parts, taken without sign, add up to D for a
// positive D. The angle is reduced to its place within a quarter turn, where the tangent is not
// negative and 1 + t cannot be zero. For D = 10, 0 gives (-10, 0), 45 gives (-5, 5), 90 gives (0,
// 10) and 135 gives (5, 5), so there is no jump between quarters.
QSizeF TZShadowLayer::tz_innerShadowAngle(double a, double D) {
    // 450 becomes 90. Infinity becomes NaN here, which the next check turns into a zero offset.
    if (a >= 360)
        a = std::fmod(a, 360.0);
    if (a < 0 || std::isnan(a))
        return {0, 0};
    const double q = a < 90 ? 0 : a < 180 ? 90 : a < 270 ? 180 : 270;
    const double t = std::tan((a - q) * M_PI / 180.0);
    const double w = D / (1 + t), h = D * t / (1 + t);
    if (a < 90)
        return {-w, h};
    if (a < 180)
        return {D - w, D - h};
    if (a < 270)
        return {w, -h};
    return {-(D - w), -(D - h)};
}

KOShadowSpec TZShadowLayer::spec() const {
    KOShadowSpec s;
    s.path = m_path;
    QColor c = m_color.isValid() ? m_color : QColor(Qt::black);
    // The opacity replaces the colour's own alpha and is held to 0..1, so 1.5 draws as 1.
    c.setAlphaF(float(qBound(0.0, m_opacity, 1.0)));
    s.color = c;
    s.blurRadius = m_radius;
    s.offset = QPointF(m_offset.width(), m_offset.height());
    s.inner = m_type == 0 || m_type == 2;
    s.stroke = !(m_type == 1 || m_type == 3 || m_type == 4);
    s.borderWidth = m_borderWidth;
    return s;
}

void TZShadowLayer::invalidate() {
    // Rendering waits for the next paint, so several changes in a row cost one render.
    m_dirty = true;
    update();
}

QImage TZShadowLayer::renderedImage() {
    const qreal dpr = devicePixelRatioF();
    // The size check also covers a changed device pixel ratio, which alters the pixel size without
    // any setter being called.
    if (m_dirty || m_cache.size() != size() * dpr) {
        m_cache = KOShadowPainter::render(spec(), size(), dpr);
        m_dirty = false;
        ++m_renderCount;
    }
    return m_cache;
}

void TZShadowLayer::paintEvent(QPaintEvent*) {
    const QImage img = renderedImage();
    QPainter(this).drawImage(0, 0, img);
}

void TZShadowLayer::resizeEvent(QResizeEvent*) {
    // Copies do not follow their parent's size by themselves; without this they would keep drawing
    // for the size they were created with.
    for (TZShadowLayer* copy : {m_x, m_xx, m_xxx})
        if (copy)
            copy->setGeometry(rect());
    invalidate();
}
