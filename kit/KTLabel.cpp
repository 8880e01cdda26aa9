/*
 * Keeps a text with its font, colour, alignment and line limit, and draws it through a
 * QTextDocument that is filled only when needed. Setters that change the document's content or
 * format just set m_dirty; the next measurement or paint refills it in rebuild(). Size queries and
 * painting all go through layoutFor(), which sets the document's width and measures its lines,
 * keeping the last result. The document is shared by these calls and holds one width at a time, so
 * code that draws from it must call layoutFor() for its own width first.
 */
#include "KTLabel.h"

#include "KTFont.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

KTLabel::KTLabel(QWidget* parent) : QWidget(parent), m_font(KTFont::regular(14)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

KTLabel::KTLabel(const QString& text, const QColor& color, const QFont& font, QWidget* parent)
    : KTLabel(parent) {
    m_color = color;
    m_font = font;
    setText(text);
}

// Defined here because the header only declares QTextDocument, and deleting m_doc needs the
// complete type.
KTLabel::~KTLabel() = default;

// The parent owns the new label; without one, the caller must delete it.
KTLabel* KTLabel::labelWithText(const QString& text, const QColor& color, double fontSize, QWidget* parent) {
    return new KTLabel(text, color, KTFont::regular(fontSize), parent);
}

QString KTLabel::text() const {
    return m_attributed.text();
}

void KTLabel::setText(const QString& text) {
    m_attributed = KTAttributedString(text);
    m_isAttributed = false;
    m_dirty = true;
    updateGeometry();
    update();
}

void KTLabel::setAttributedText(const KTAttributedString& text) {
    m_attributed = text;
    m_isAttributed = true;
    m_dirty = true;
    updateGeometry();
    update();
}

void KTLabel::setTextColor(const QColor& color) {
    m_color = color;
    m_dirty = true;
    // A colour leaves the size as it was, so a repaint is enough and the layouts around the label
    // are not asked again.
    update();
}

void KTLabel::setTextFont(const QFont& font) {
    m_font = font;
    m_dirty = true;
    updateGeometry();
    update();
}

void KTLabel::setAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    m_dirty = true;
    update();
}

void KTLabel::setNumberOfLines(int lines) {
    m_lines = std::max(0, lines);
    // The limit is applied while measuring and is no part of the document, so the measurements go
    // but the document need not be filled again.
    forgetLayout();
    updateGeometry();
    update();
}

void KTLabel::setLineSpacing(double spacing) {
    m_lineSpacing = spacing;
    m_dirty = true;
    updateGeometry();
    update();
}

KTAttributedString KTLabel::effectiveText() const {
    KTAttributedString t = m_attributed;
    // Plain text takes the label's alignment. Attributed text keeps its own unless that is
    // AlignLeft, which counts as none: in a centred label it is centred.
    if (!m_isAttributed || t.alignment() == Qt::AlignLeft)
        t.setAlignment(m_alignment & Qt::AlignHorizontal_Mask);
    if (m_lineSpacing > 0 && t.lineSpacing() <= 0)
        t.setLineSpacing(m_lineSpacing);
    return t;
}

void KTLabel::rebuild() const {
    if (!m_doc)
        m_doc = std::make_unique<QTextDocument>();
    if (!m_dirty)
        return;
    // m_dirty starts out true, so a document just created is filled here as well.
    effectiveText().fillDocument(m_doc.get(), m_font, m_color);
    m_dirty = false;
    forgetLayout();
}

void KTLabel::forgetLayout() const {
    m_layoutValid = false;
    m_sizeHint.reset();
}

void KTLabel::setDocumentWidth(double width) const {
    // Setting a width lays the whole document out again, even the width it has.
    if (m_doc->textWidth() != width)
        m_doc->setTextWidth(width);
}

KTLabel::Layout KTLabel::layoutFor(double width) const {
    // Comes first because it creates m_doc, which setDocumentWidth() uses without a check.
    rebuild();
    // Single lines do not wrap: they are cut at the width instead.
    const double textWidth = m_lines == 1 ? -1 : std::max(1.0, width);
    // Done even when the kept layout is still good: paintEvent() draws straight from the document
    // and needs it at this width.
    setDocumentWidth(textWidth);
    // Layouts, size hints and paints ask again and again for the text at the width it has: it
    // is measured once per text and width.
    if (!m_layoutValid || m_layoutWidth != textWidth) {
        m_layout = measureLayout();
        m_layoutWidth = textWidth;
        m_layoutValid = true;
    }
    // A copy, since the cut of a single line depends on the asked width while its layout is kept
    // under -1 for every width. With a natural width of 100.3, a width of 100 counts as fitting
    // and 99 as cut.
    Layout out = m_layout;
    if (m_lines == 1 && out.naturalWidth > width + 0.5)
        out.truncated = true;
    return out;
}

KTLabel::Layout KTLabel::measureLayout() const {
    Layout out;
    out.naturalWidth = m_doc->idealWidth();
    int counted = 0;
    double bottom = 0;
    for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
        QTextLayout* layout = b.layout();
        const QPointF origin = m_doc->documentLayout()->blockBoundingRect(b).topLeft();
        for (int i = 0; i < layout->lineCount(); ++i) {
            // Tested before a line is counted, so the text is cut only if a line beyond the limit
            // exists: with a limit of 2, a third line sets truncated and exactly two lines do not.
            if (m_lines > 0 && counted >= m_lines) {
                out.truncated = true;
                break;
            }
            const QTextLine line = layout->lineAt(i);
            // A line's position is relative to its block, so the block's own top is added.
            bottom = origin.y() + line.y() + line.height();
            ++counted;
        }
        if (out.truncated)
            break;
    }
    out.lines = counted;
    // Rounded up so that the later conversions to int lose nothing: 33.2 becomes 34, not 33.
    out.height = std::ceil(bottom);
    return out;
}

int KTLabel::visibleLineCount() const {
    return layoutFor(width()).lines;
}
bool KTLabel::isTruncated() const {
    return layoutFor(width()).truncated;
}

QSize KTLabel::sizeHint() const {
    // Runs before the kept hint is looked at, because refilling a changed document drops that
    // hint.
    rebuild();
    if (m_sizeHint)
        return *m_sizeHint;
    // Without a wrapping width, idealWidth() is that of the longest paragraph on one line.
    setDocumentWidth(-1);
    const double w = std::ceil(m_doc->idealWidth());
    const Layout l = layoutFor(m_lines == 1 ? w : std::max(w, 1.0));
    // An empty label still asks for the height of one line of its font here, while
    // heightForWidth() gives 0 for it.
    m_sizeHint = QSize(int(w), std::max(int(l.height), QFontMetrics(m_font).height()));
    return *m_sizeHint;
}

QSize KTLabel::minimumSizeHint() const {
    // No minimum width, so a layout may squeeze the label and leave the text to be wrapped or cut.
    return QSize(0, QFontMetrics(m_font).height());
}

int KTLabel::heightForWidth(int width) const {
    if (m_attributed.isEmpty())
        return 0;
    return int(layoutFor(width).height);
}

void KTLabel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Nothing is dropped here: layoutFor() compares the new width with the measured one by itself.
    update();
}

void KTLabel::paintEvent(QPaintEvent*) {
    if (m_attributed.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const Layout l = layoutFor(width());
    double y = 0;
    // A label 40 high with text 20 high starts at 10. For text higher than the label y is
    // negative, and it overflows equally at both ends.
    if (m_alignment & Qt::AlignVCenter)
        y = (height() - l.height) / 2;
    else if (m_alignment & Qt::AlignBottom)
        y = height() - l.height;
    if (!l.truncated) {
        p.translate(m_lines == 1 ? 0 : 0, y);
        // Wrapped text needs no shift, as effectiveText() has put the horizontal alignment into
        // the document.
        if (m_lines == 1) {
            // One line: the document has its natural width; align it ourselves.
            double x = 0;
            if (m_alignment & Qt::AlignHCenter)
                x = (width() - l.naturalWidth) / 2;
            else if (m_alignment & Qt::AlignRight)
                x = width() - l.naturalWidth;
            p.translate(x, 0);
        }
        m_doc->drawContents(&p);
        return;
    }
    // Cut text: draw the lines that fit, the last one elided with "…" in its own format.
    p.translate(0, y);
    int counted = 0;
    for (QTextBlock b = m_doc->begin(); b.isValid() && counted < std::max(m_lines, 1); b = b.next()) {
        QTextLayout* layout = b.layout();
        const QPointF origin = m_doc->documentLayout()->blockBoundingRect(b).topLeft();
        for (int i = 0; i < layout->lineCount() && counted < std::max(m_lines, 1); ++i, ++counted) {
            const QTextLine line = layout->lineAt(i);
            const bool last = counted == std::max(m_lines, 1) - 1;
            if (!last) {
                line.draw(&p, origin);
                continue;
            }
            // Block position plus line start is used as an index into m_attributed, so the
            // document must hold the same characters at the same places as the text.
            const int start = b.position() + line.textStart();
            // Taken up to the end of the paragraph, not of the wrapped line: a wrapped line has
            // been made to fit the width, so eliding it alone would add no "…".
            const QString rest = m_attributed.text().mid(start).split(QLatin1Char('\n')).first();
            // The format at the line's first character serves for the whole elided line, even if
            // the formats change further on.
            const KTAttributedString::Attributes a = m_attributed.attributesAt(start);
            const QFont f = a.font.value_or(m_font);
            p.setFont(f);
            p.setPen(a.color.value_or(m_color));
            const QString elided = QFontMetrics(f).elidedText(rest, Qt::ElideRight, width());
            const QRectF lineRect(0, origin.y() + line.y(), width(), line.height());
            p.drawText(lineRect, int(m_alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, elided);
        }
    }
}
