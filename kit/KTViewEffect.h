#pragma once

#include <QGraphicsOpacityEffect>
#include <QRegion>
#include <QTransform>

// How a widget and its children are drawn: the one effect behind KTView's alpha, which can also
// draw the widget through a transform about its centre (scale, translation) and a rounded clip in
// its own coordinates (the mask of a page that grows out of a card). The picture may reach beyond
// the widget. Its opacity is the widget's alpha: set it through KTView::setAlpha.
class KTViewEffect : public QGraphicsOpacityEffect {
    Q_OBJECT
public:
    explicit KTViewEffect(QObject* parent = nullptr);
    ~KTViewEffect() override;

    // The widget's effect, made when it has none (an effect of another kind is replaced).
    static KTViewEffect* of(QWidget* widget);
    // Removes the effect when it draws the widget unchanged: plain widgets draw directly, an
    // effect costs an offscreen pass per frame.
    static void dropIfIdentity(QWidget* widget);

    // A uniform scale about the centre (replaces the transform).
    double scale() const { return m_transform.m11(); }
    void setScale(double scale);
    QTransform transform() const { return m_transform; }
    void setTransform(const QTransform& transform);
    // An empty rectangle means no clip.
    QRectF clipRect() const { return m_clip; }
    double clipRadius() const { return m_clipRadius; }
    void setClip(const QRectF& rect, double radius);

    bool isIdentity() const { return opacity() >= 1.0 && m_transform.isIdentity() && m_clip.isEmpty(); }

    QRectF boundingRectFor(const QRectF& sourceRect) const override;

protected:
    void draw(QPainter* painter) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTransform aboutCentre(const QRectF& source) const;
    void updateMask();
    void unmask(QWidget* widget);

    QTransform m_transform;
    QRectF m_clip;
    double m_clipRadius = 0;
    bool m_masked = false;
    QRegion m_ownMask; // the mask set here, told apart from one the widget sets itself
    // Masked away whole while fully transparent; presses still reach it.
    bool m_hidden = false;
    bool m_hadMouseNoMask = false;
};
