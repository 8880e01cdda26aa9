#include "TestTextWhole.h"

#include "KTButton.h"
#include "KTLabel.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QTextDocument>
#include <QTextLayout>
#include <QWidget>
#include <optional>

namespace TestTextWhole {

namespace {

// The glyphs' tight box is rounded out to whole pixels and anti-aliasing spreads an edge over
// part of one; a box that falls short by no more than that still shows the whole letter.
constexpr double kTolerance = 1.0;

QString nameOf(const QWidget* w) {
    const QString name = w->objectName();
    return QString::fromLatin1(w->metaObject()->className()) +
           (name.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(name));
}

struct PlacedLine {
    QString text;
    QRectF box; // the line's own band, as wide as the text's room
};

// The lines a text takes in box: wrapped at the box's width when wrap is on, else only at its
// line breaks; the block of lines placed in the box by the vertical alignment, as Qt's labels do.
std::vector<PlacedLine> placeLines(const QString& text, const QFont& font, const QRectF& box, bool wrap,
                                   Qt::Alignment alignment) {
    std::vector<PlacedLine> lines;
    const QFontMetricsF fm(font);
    const double lineHeight = fm.ascent() + fm.descent();
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        if (!wrap) {
            lines.push_back({paragraph, {}});
            continue;
        }
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(box.width());
            lines.push_back({paragraph.mid(line.textStart(), line.textLength()).trimmed(), {}});
        }
        layout.endLayout();
        if (paragraph.isEmpty())
            lines.push_back({QString(), {}});
    }
    const double total = lineHeight * double(lines.size());
    double top = box.top();
    if (alignment & Qt::AlignBottom)
        top = box.bottom() - total;
    else if (!(alignment & Qt::AlignTop))
        top = box.top() + (box.height() - total) / 2;
    for (size_t i = 0; i < lines.size(); ++i)
        lines[i].box = QRectF(box.left(), top + lineHeight * double(i), box.width(), lineHeight);
    return lines;
}

std::string describeCut(const QWidget* widget, const QString& text, const QRectF& ink, const QRectF& room,
                        const char* what) {
    QStringList edges;
    if (ink.left() < room.left() - kTolerance)
        edges << QStringLiteral("left by %1").arg(room.left() - ink.left(), 0, 'f', 1);
    if (ink.right() > room.right() + kTolerance)
        edges << QStringLiteral("right by %1").arg(ink.right() - room.right(), 0, 'f', 1);
    if (ink.top() < room.top() - kTolerance)
        edges << QStringLiteral("top by %1").arg(room.top() - ink.top(), 0, 'f', 1);
    if (ink.bottom() > room.bottom() + kTolerance)
        edges << QStringLiteral("bottom by %1").arg(ink.bottom() - room.bottom(), 0, 'f', 1);
    if (edges.isEmpty())
        return {};
    return QStringLiteral("\"%1\" in %2 is cut by %3 at the %4")
        .arg(text, nameOf(widget), QString::fromLatin1(what), edges.join(QStringLiteral(", ")))
        .toStdString();
}

std::string linesCut(const QWidget* widget, const QString& text, const QFont& font, const QRectF& box,
                     bool wrap, Qt::Alignment alignment) {
    const QRectF visible = visibleRect(widget);
    if (visible.isEmpty())
        return QStringLiteral("\"%1\" in %2 is not on screen").arg(text, nameOf(widget)).toStdString();
    for (const PlacedLine& line : placeLines(text, font, box, wrap, alignment)) {
        if (line.text.isEmpty())
            continue;
        // Only the widget's edges and its ancestors' clip: a label or a button draws past its
        // text's room when the text is longer, so a text too long for its room shows up there.
        const QRectF ink = inkRect(line.text, font, line.box, alignment);
        std::string cut = describeCut(widget, line.text, ink, visible, "what clips it");
        if (!cut.empty())
            return cut;
    }
    return {};
}

QString labelText(const QLabel* label) {
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (!rich)
        return label->text();
    QTextDocument doc;
    doc.setHtml(label->text());
    return doc.toPlainText();
}

// The lines a text widget of the app draws, each with its font, room and alignment.
struct DrawnText {
    QString text;
    QFont font;
    QRectF box;
    bool wrap = false;
    Qt::Alignment alignment;
};

std::optional<DrawnText> drawnText(const QWidget* w) {
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return DrawnText{labelText(label), label->font(), label->contentsRect(), label->wordWrap(),
                         label->alignment()};
    if (const auto* kt = qobject_cast<const KTLabel*>(w))
        return DrawnText{kt->text(), kt->textFont(), kt->rect(), kt->numberOfLines() != 1, kt->alignment()};
    if (const auto* button = qobject_cast<const KTButton*>(w))
        return DrawnText{button->currentTitle(), button->font(), button->titleRect(), false,
                         Qt::AlignLeft | Qt::AlignVCenter};
    return std::nullopt;
}

QList<QRectF> inksOf(const DrawnText& d) {
    QList<QRectF> inks;
    for (const PlacedLine& line : placeLines(d.text, d.font, d.box, d.wrap, d.alignment))
        if (!line.text.isEmpty())
            inks << inkRect(line.text, d.font, line.box, d.alignment);
    return inks;
}

// The ink of the text a widget draws, in window coordinates; the widget's own rectangle for a
// widget without text (a dot, an icon).
QRectF drawnInWindow(const QWidget* w) {
    const QPointF origin = w->mapTo(w->window(), QPointF(0, 0));
    QRectF ink;
    if (const auto d = drawnText(w)) {
        for (const QRectF& r : inksOf(*d))
            ink = ink.united(r);
    } else {
        ink = QRectF(w->rect());
    }
    return ink.translated(origin);
}

} // namespace

QRectF inkRect(const QString& text, const QFont& font, const QRectF& box, Qt::Alignment alignment) {
    const QFontMetricsF fm(font);
    const double lineHeight = fm.ascent() + fm.descent();
    double top = box.top() + (box.height() - lineHeight) / 2;
    if (alignment & Qt::AlignTop)
        top = box.top();
    else if (alignment & Qt::AlignBottom)
        top = box.bottom() - lineHeight;
    const double advance = fm.horizontalAdvance(text);
    double left = box.left();
    if (alignment & Qt::AlignHCenter)
        left = box.left() + (box.width() - advance) / 2;
    else if (alignment & Qt::AlignRight)
        left = box.right() - advance;
    // The tight box is relative to the pen on the baseline: the glyphs' own ink, beyond the
    // advance where an italic or a wide glyph reaches past it.
    return fm.tightBoundingRect(text).translated(left, top + fm.ascent());
}

QRectF visibleRect(const QWidget* widget) {
    if (!widget || !widget->isVisible())
        return {};
    QRectF visible(widget->rect());
    for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        const QPointF offset = widget->mapTo(up, QPointF(0, 0));
        visible &= QRectF(up->rect()).translated(-offset);
        if (up->isWindow())
            break;
    }
    return visible;
}

std::string lineCut(const QWidget* widget, const QString& text, const QFont& font, const QRectF& box,
                    Qt::Alignment alignment) {
    return linesCut(widget, text, font, box, false, alignment);
}

std::string cutOf(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return linesCut(label, labelText(label), label->font(), label->contentsRect(), label->wordWrap(),
                        label->alignment());
    if (const auto* kt = qobject_cast<const KTLabel*>(widget)) {
        if (kt->isTruncated())
            return QStringLiteral("\"%1\" in %2 is cut short with …")
                .arg(kt->text(), nameOf(kt))
                .toStdString();
        return linesCut(kt, kt->text(), kt->textFont(), kt->rect(), kt->numberOfLines() != 1,
                        kt->alignment());
    }
    if (const auto* button = qobject_cast<const KTButton*>(widget)) {
        const QString title = button->currentTitle();
        const QRect room = button->titleRect();
        if (QFontMetrics(button->font()).elidedText(title, Qt::ElideRight, room.width()) != title)
            return QStringLiteral("\"%1\" in %2 is cut short with …")
                .arg(title, nameOf(button))
                .toStdString();
        // Drawn left-aligned in its own room, which may reach past the button's edges when the
        // title is wider than the button: the button's edge then cuts it.
        return linesCut(button, title, button->font(), QRectF(room), false, Qt::AlignLeft | Qt::AlignVCenter);
    }
    return QStringLiteral("%1 draws no text this helper can measure").arg(nameOf(widget)).toStdString();
}

QList<QRectF> lineInks(const QWidget* widget) {
    const auto d = drawnText(widget);
    return d ? inksOf(*d) : QList<QRectF>();
}

std::string overlapOf(const QWidget* a, const QWidget* b) {
    const QRectF inkA = drawnInWindow(a);
    const QRectF inkB = drawnInWindow(b);
    const QRectF both = inkA & inkB;
    if (both.width() <= kTolerance || both.height() <= kTolerance)
        return {};
    return QStringLiteral("%1 and %2 overlap over %3 x %4")
        .arg(nameOf(a), nameOf(b))
        .arg(both.width(), 0, 'f', 1)
        .arg(both.height(), 0, 'f', 1)
        .toStdString();
}

} // namespace TestTextWhole
