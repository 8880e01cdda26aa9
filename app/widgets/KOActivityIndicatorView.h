#pragma once

#include <QColor>
#include <QWidget>

class KTDisplayLink;

// The platform's spinning activity indicator: twelve spokes fading round a centre, one turn a
// second while animating. Large style 37 x 37 points, small style 20 x 20.
class KOActivityIndicatorView : public QWidget {
    Q_OBJECT
public:
    enum Style : int { StyleMedium = 0, StyleLarge = 1 };

    explicit KOActivityIndicatorView(Style style = StyleLarge, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    // Hidden whenever it is not animating (on by default).
    void setHidesWhenStopped(bool hides);
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style m_style;
    QColor m_color = QColor(142, 142, 147);
    bool m_hidesWhenStopped = true;
    bool m_animating = false;
    int m_step = 0;
    KTDisplayLink* m_link = nullptr;
};
