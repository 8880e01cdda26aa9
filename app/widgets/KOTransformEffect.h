#pragma once

#include <QGraphicsEffect>
#include <QTransform>

// How a widget and its children are drawn while they animate: an alpha, a transform about the
// widget's centre (scale, translation) and a rounded clip in the widget's own coordinates (the
// mask of a page that grows out of a card). The picture may reach beyond the widget.
class KOTransformEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit KOTransformEffect(QObject* parent = nullptr);

    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);
    // A uniform scale about the centre (replaces the transform).
    double scale() const { return m_transform.m11(); }
    void setScale(double scale);
    QTransform transform() const { return m_transform; }
    void setTransform(const QTransform& transform);
    // An empty rectangle means no clip.
    QRectF clipRect() const { return m_clip; }
    double clipRadius() const { return m_clipRadius; }
    void setClip(const QRectF& rect, double radius);

    bool isIdentity() const { return m_opacity >= 1.0 && m_transform.isIdentity() && m_clip.isEmpty(); }

    QRectF boundingRectFor(const QRectF& sourceRect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    QTransform aboutCentre(const QRectF& source) const;

    double m_opacity = 1.0;
    QTransform m_transform;
    QRectF m_clip;
    double m_clipRadius = 0;
};
