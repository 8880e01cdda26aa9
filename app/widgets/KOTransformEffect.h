#pragma once

#include <QGraphicsEffect>

// Alpha and a scale about the centre for a widget and its children, the two things the
// widgets animate on appearing and leaving (a card that shrinks from 1.2 while its mask fades
// in). The picture may grow beyond the widget while scaled up.
class KOTransformEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit KOTransformEffect(QObject* parent = nullptr);

    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);
    double scale() const { return m_scale; }
    void setScale(double scale);
    bool isIdentity() const { return m_opacity >= 1.0 && m_scale == 1.0; }

    QRectF boundingRectFor(const QRectF& sourceRect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    double m_opacity = 1.0;
    double m_scale = 1.0;
};
