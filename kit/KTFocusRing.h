#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QWidget>
#include <array>
#include <utility>

#include "KTFocusShape.h"

class KTKeyboard;

// The ring around the control with the focus, as the window's keyboard (KTKeyboard) draws it: in
// the app's look, in the shape the control draws (its body, a circle, a capsule, a bare glyph or
// text with a small margin), clear of the letters of others beside it and never over a bar laid
// over the list the control is in. It takes no press. It is drawn over the pages and what floats
// over them, and under whatever lies over its control (a toast, a spinner, a dialog's dimming),
// which is drawn again over its band. The keyboard decides when it shows; this is where and how.
class KTFocusRing : public QWidget {
public:
    KTFocusRing(KTKeyboard* keyboard, QWidget* window);

    void setColor(const QColor& color);
    // Rings focus, a control of the window, and shows.
    void ringAround(QWidget* focus);

    // A round control (a round "×"): its ring is the circle inside it.
    static void setRound(QWidget* control);
    // The part of w its parents leave in sight, in its window's coordinates.
    static QRect visibleRect(const QWidget* w);

    // The ring's band, inside its edge.
    static constexpr int kBand = 4;
    static constexpr double kWidth = 2.5;
    static constexpr double kInnerWidth = 1.5;
    static constexpr double kRadius = 6;
    // Between the ring's inner edge and a bare glyph or text it goes around.
    static constexpr int kGap = 2;
    // Between the ring's outer edge and the text of another beside it, so that the ring never
    // touches a letter it does not mark.
    static constexpr int kClear = 2;

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    // Only the ring's band is its own: what lies inside shows through, a native pane's window too.
    void reshape();
    // Where the ring around focus goes, in the window, and the rounding of its corners (top left,
    // top right, bottom right, bottom left).
    std::pair<QRect, std::array<double, 4>> placeOf(QWidget* focus) const;
    // Where text other than focus's own is drawn near around, in the window.
    QList<QRect> textNear(const QWidget* focus, const QRect& around) const;
    // Where w draws its text, in the window, if it is a label or a bare button; else empty.
    QRect textRectOf(QWidget* w) const;

    KTKeyboard* m_keyboard;
    QColor m_color = QColor(0xFF, 0x3F, 0x00);
    // The rounding of each corner: top left, top right, bottom right, bottom left.
    std::array<double, 4> m_radii{kRadius, kRadius, kRadius, kRadius};
    // The control it marks.
    QPointer<QWidget> m_target;
    // Letters of the control beside the part it marks (a link word's sentence), in its own
    // coordinates: it leaves them clear, as it never crosses a letter it does not mark.
    QRegion m_keepClear;
    // The shape the control with the ring draws, as last read from its pixels, and where.
    struct DrawnShape {
        QPointer<QWidget> widget;
        QRect place;
        KTOutline outline;
    };
    mutable DrawnShape m_drawn;
};
