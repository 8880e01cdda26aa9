#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QWidget>

// A layer shadow for a plain view: drawn by a sibling just beneath the view (a widget cannot draw
// outside itself), following the view's geometry and visibility. The shadow is cast by the
// shadow path when one is set, else by the view's outline; the picture is cached.
class KOLayerShadowView : public QWidget {
    Q_OBJECT
public:
    // The view's shadow, made on first use.
    static KOLayerShadowView* shadowFor(QWidget* view);
    // Whether a sibling drawn beneath a view follows it again after this event of the view: its
    // place, size, visibility or stacking changed.
    static bool followsAfter(const QEvent* event);

    void setShadow(const QColor& color, const QPointF& offset, double opacity, double radius);
    // In the view's coordinates; an empty path means the view's outline.
    void setShadowPath(const QPainterPath& path);
    QPainterPath shadowPath() const { return m_path; }
    QColor shadowColor() const { return m_color; }
    QPointF shadowOffset() const { return m_offset; }
    double shadowOpacity() const { return m_opacity; }
    double shadowRadius() const { return m_radius; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    explicit KOLayerShadowView(QWidget* view);
    void follow();
    int pad() const;

    QPointer<QWidget> m_view;
    QColor m_color = Qt::black;
    QPointF m_offset;
    double m_opacity = 0;
    double m_radius = 3;
    QPainterPath m_path;
    QImage m_cache;
    bool m_dirty = true;
};
