#pragma once

#include "KTFocusShape.h"

#include <QPainterPath>
#include <QWidget>

// Which corners of a plate are curved (bits as the phone numbers them).
enum KORectCorner : unsigned {
    KORectCornerTopLeft = 1,
    KORectCornerTopRight = 2,
    KORectCornerBottomLeft = 4,
    KORectCornerBottomRight = 8,
    KORectCornerAll = 15,
};

// The dark plate behind the floating ball and its list item: a round or half-pill shape whose
// curved corners face the middle of the screen.
class KOFloatingBallEffectView : public QWidget {
    Q_OBJECT
public:
    explicit KOFloatingBallEffectView(QWidget* parent = nullptr);

    // Curves the given corners with half the plate's size and returns the outline.
    QPainterPath updateMaskCorners(unsigned corners);
    unsigned corners() const { return m_corners; }
    // The plate's outline in its parent's coordinates, for the keyboard's ring to follow: a little
    // in from a flat side, which lies along the window's edge where the plate docks.
    KTOutline plateOutline() const;

    static QPainterPath outline(const QRectF& bounds, unsigned corners);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    unsigned m_corners = 0;
};
