#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QSizeF>
#include <QWidget>

// An inner shadow along a path: only the shadow that falls inside the path is drawn. The
// drawing is cached until a value or the size changes.
class KOInnerShadowLayer : public QWidget {
    Q_OBJECT
public:
    explicit KOInnerShadowLayer(QWidget* parent = nullptr);

    QPainterPath ko_shadowPath() const { return m_path; }
    void setKo_shadowPath(const QPainterPath& path);
    QColor ko_shadowColor() const { return m_color; }
    void setKo_shadowColor(const QColor& color);
    double ko_shadowOpacity() const { return m_opacity; }
    void setKo_shadowOpacity(double opacity);
    double ko_shadowRadius() const { return m_radius; }
    void setKo_shadowRadius(double radius);
    QSizeF ko_shadowOffset() const { return m_offset; }
    void setKo_shadowOffset(const QSizeF& offset);

    QImage renderedImage();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void invalidate();

    QPainterPath m_path;
    QColor m_color;
    double m_opacity = 0;
    double m_radius = 0;
    QSizeF m_offset;
    QImage m_cache;
    bool m_dirty = true;
};
