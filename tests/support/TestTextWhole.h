#pragma once

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <string>

class QWidget;

// Whether a text is drawn whole where the user reads it: the ink of every glyph, descenders and
// accents included, inside the widget that draws it, inside every ancestor that clips that widget
// and inside the window, and not cut short with "…". Measured with the font's metrics (the line
// box of ascent + descent placed as Qt places it, the ink from the glyphs' tight bounding box), so
// it answers the same offscreen as on a screen. Each call answers "" when the text is whole, else
// a sentence that says which edge cuts it and by how much.
namespace TestTextWhole {

// Where the ink of one line of text falls when it is laid out in box with alignment, in the
// box's coordinates.
QRectF inkRect(const QString& text, const QFont& font, const QRectF& box, Qt::Alignment alignment);

// The part of widget's own rectangle that no ancestor and no window edge clips away, in widget's
// coordinates; empty when the widget or an ancestor is hidden.
QRectF visibleRect(const QWidget* widget);

// One line of text drawn by widget into box (widget's coordinates) with alignment.
std::string lineCut(const QWidget* widget, const QString& text, const QFont& font, const QRectF& box,
                    Qt::Alignment alignment);

// The text a widget of the app draws: a QLabel (one line, or wrapped), a KTLabel or the title of a
// KTButton. Another kind of widget answers that it cannot be measured.
std::string cutOf(const QWidget* widget);

// The ink of each line of text a widget of the app draws (as cutOf reads it), in the widget's
// coordinates: for checks of a text against a shape the widget does not clip to (a ring).
QList<QRectF> lineInks(const QWidget* widget);

// Whether two widgets' drawn texts (or a text and a widget, such as a legend dot) overlap, in
// window coordinates; "" when they stand apart.
std::string overlapOf(const QWidget* a, const QWidget* b);

} // namespace TestTextWhole
