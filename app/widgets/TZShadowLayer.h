#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QSizeF>
#include <QWidget>

#include "widgets/KOShadowPainter.h"

// A blurred shadow along a path of its own. The type, fixed at creation, picks inner (0, 2) or
// outer shadows and how many copies spread it: types 1 and 3 draw the layer and three copies at
// (d, d), (−d, −d), (d, −d), (−d, d); type 2 two inner shadows at (d, d) and (−d, −d); types 0
// and 4 one shadow whose offset comes from an angle. d is tz_shadowDiffuse. The drawing is
// cached and only redone when a value or the size changes.
class TZShadowLayer : public QWidget {
    Q_OBJECT
public:
    TZShadowLayer(const QRect& frame, int shadowType, QWidget* parent = nullptr);

    QPainterPath tz_shadowPath() const { return m_shadowPath; }
    void setTz_shadowPath(const QPainterPath& path);
    QColor tz_shadowColor() const { return m_shadowColor; }
    void setTz_shadowColor(const QColor& color);
    double tz_shadowOpacity() const { return m_shadowOpacity; }
    void setTz_shadowOpacity(double opacity);
    double tz_shadowRadius() const { return m_shadowRadius; }
    void setTz_shadowRadius(double radius);
    // Stored; the drawn offsets come from the diffuse distance and the angle.
    QSizeF tz_shadowOffset() const { return m_shadowOffset; }
    void setTz_shadowOffset(const QSizeF& offset);
    double tz_shadowDiffuse() const { return m_shadowDiffuse; }
    void setTz_shadowDiffuse(double diffuse);
    double tz_shadowAngle() const { return m_shadowAngle; }
    void setTz_shadowAngle(double angle);

    void rq_setAllWithShadowPath(const QPainterPath& path, const QColor& color, double radius, double opacity,
                                 double angle, double diffuse);

    int tz_shadowType() const { return m_type; }
    // The offset the layer draws with now.
    QSizeF tz_offset() const { return m_offset; }
    TZShadowLayer* xLayer() const { return m_x; }
    TZShadowLayer* xxLayer() const { return m_xx; }
    TZShadowLayer* xxxLayer() const { return m_xxx; }

    void setBorderWidth(double width);

    void tz_changeShadowLayerValue();
    // Offset for a direction in degrees: it lies on a diamond of the distance, |w| + |h| = D.
    static QSizeF tz_innerShadowAngle(double angle, double distance);

    // How many times the picture was drawn (the cache is kept between paints).
    int renderCount() const { return m_renderCount; }
    // The cached picture, drawn now if needed.
    QImage renderedImage();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Internal {
        QPainterPath path;
        QColor color;
        double radius = 0;
        double opacity = 0;
        QSizeF offset;
    };
    TZShadowLayer* makeCopy();
    void applyInternal(const Internal& v);
    KOShadowSpec spec() const;
    void invalidate();

    QPainterPath m_shadowPath;
    QColor m_shadowColor = Qt::black;
    double m_shadowOpacity = 0;
    double m_shadowRadius = 0;
    QSizeF m_shadowOffset;
    double m_shadowDiffuse = 0;
    double m_shadowAngle = 0;

    QPainterPath m_path;
    QColor m_color = Qt::black;
    double m_radius = 0;
    double m_opacity = 0;
    QSizeF m_offset;
    int m_type = 0;
    double m_borderWidth = 0;
    TZShadowLayer* m_x = nullptr;
    TZShadowLayer* m_xx = nullptr;
    TZShadowLayer* m_xxx = nullptr;

    QImage m_cache;
    bool m_dirty = true;
    int m_renderCount = 0;
};
