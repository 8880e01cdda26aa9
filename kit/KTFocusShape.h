#pragma once

#include <QObject>
#include <QRectF>

// The outline of what a control draws, for the keyboard's ring (KTKeyboard) to follow: a rounded
// rectangle with a radius of its own at each corner (a circle, a capsule, a card's first row, a
// ball docked at the window's side).
struct KTOutline {
    // In the control's coordinates.
    QRectF rect;
    double topLeft = 0;
    double topRight = 0;
    double bottomRight = 0;
    double bottomLeft = 0;
    // A body the control fills (a card, a plate, a filled button): the ring runs along its inside
    // edge. Else it is a bare glyph or text, and the ring goes around it with a margin.
    bool filled = true;

    static KTOutline rounded(const QRectF& rect, double radius, bool filled = true) {
        return {rect, radius, radius, radius, radius, filled};
    }
    bool isEmpty() const { return rect.isEmpty(); }
};

// A control that tells the keyboard its shape. A control that does not is ringed along the edge
// of what shows of it, rounded as its declared corner radius.
class KTFocusShape {
public:
    virtual ~KTFocusShape() = default;
    // The outline now; an empty one leaves the control to the ordinary rule.
    virtual KTOutline focusOutline() const = 0;

    static const KTFocusShape* of(const QObject* w) { return dynamic_cast<const KTFocusShape*>(w); }
};
