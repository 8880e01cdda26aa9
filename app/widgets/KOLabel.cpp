/*
 * Builds labels and restyles their text by setting generated HTML. setMarkup keeps the unformatted
 * text in a property beside the HTML, and plainText reads that property first, so helpers applied
 * one after another start from the same plain text and the last one's formatting replaces the
 * earlier. setParagraphWithSpace also attaches one event filter to the label, which takes over
 * painting when the text does not fit.
 */
#include "widgets/KOLabel.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <limits>

#include "KTFont.h"
#include "widgets/KOColor.h"

namespace {

const char* kPlainProperty = "ko_plainText";
const char* kTruncationName = "ko_tailTruncation";

void setMarkup(QLabel* label, const QString& plain, const QString& html) {
    label->setProperty(kPlainProperty, plain);
    label->setTextFormat(Qt::RichText);
    label->setText(html);
}

// A fixed height in pixels: the font's own line spacing plus the extra, a negative extra counting
// as 0. A font spacing of 17 with 5 extra gives "line-height:22.0px;".
QString lineHeightStyle(const QLabel* label, double lineSpacing) {
    const double lh = QFontMetricsF(label->font()).lineSpacing() + qMax(0.0, lineSpacing);
    return QStringLiteral("line-height:%1px;").arg(lh, 0, 'f', 1);
}

// Escaping comes first; in the other order the inserted break tags would be escaped too and appear
// as text.
QString escapedLines(const QString& plain) {
    return plain.toHtmlEscaped().replace(u'\n', QStringLiteral("<br/>"));
}

// Line-spaced text that does not fit its label ends in "…" on the last line that fits (the
// label's own sizes still measure the whole text, so a layout can grow it to show everything).
class KOTailTruncation : public QObject {
public:
    // The label becomes the parent and so deletes the filter with itself; the object name is how
    // setParagraphWithSpace finds it again.
    explicit KOTailTruncation(QLabel* label) : QObject(label) {
        setObjectName(QLatin1String(kTruncationName));
    }
    double lineSpacing = 0;
    QString markup; // what the helper set; other text is drawn by the label as it is

    // Returning true suppresses the label's own painting, so that happens only after the shortened
    // text has been drawn here.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || watched != parent())
            return false;
        auto* label = static_cast<QLabel*>(watched);
        if (label->textFormat() != Qt::RichText || label->text() != markup)
            return false;
        const QRect area = label->contentsRect();
        const QString plain = KOLabel::plainText(label);
        QTextDocument doc;
        layOut(doc, label, plain, area.width());
        // The half pixel absorbs rounding in the layout. The width test matters without word wrap,
        // where a line can run past the edge while the height still fits.
        if (doc.size().height() <= area.height() + 0.5 && doc.idealWidth() <= area.width() + 0.5)
            return false;
        // truncated() reads the full layout while the arguments are evaluated, before layOut
        // replaces the document's content with the shortened text.
        layOut(doc, label, truncated(doc, label, plain, area), area.width());
        QPainter p(label);
        double top = area.top();
        if (label->alignment() & Qt::AlignVCenter)
            top += (area.height() - doc.size().height()) / 2;
        else if (label->alignment() & Qt::AlignBottom)
            top += area.height() - doc.size().height();
        p.translate(area.left(), top);
        // The clip is given in the shifted coordinates. With an area 60 high and centred text 40
        // high, top lies 10 below the area's top, so the clip starts at -10 and still covers the
        // whole area.
        p.setClipRect(QRectF(0, area.top() - top, area.width(), area.height()));
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = label->palette();
        // The document layout draws with the palette's Text colour, while a label takes its colour
        // from its foreground role, so the latter is copied over.
        context.palette.setColor(QPalette::Text, label->palette().color(label->foregroundRole()));
        doc.documentLayout()->draw(&p, context);
        return true;
    }

private:
    void layOut(QTextDocument& doc, const QLabel* label, const QString& plain, int width) const {
        doc.setDocumentMargin(0);
        doc.setDefaultFont(label->font());
        QTextOption option = doc.defaultTextOption();
        option.setAlignment(label->alignment() & Qt::AlignHorizontal_Mask);
        option.setWrapMode(label->wordWrap() ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                             : QTextOption::NoWrap);
        doc.setDefaultTextOption(option);
        doc.setHtml(QStringLiteral("<p style=\"%1\">%2</p>")
                        .arg(lineHeightStyle(label, lineSpacing), escapedLines(plain)));
        // A width of -1 sets no limit, so unwrapped lines keep their full length and idealWidth
        // can show that they are too wide.
        doc.setTextWidth(label->wordWrap() ? width : -1);
    }

    // The text up to the last line that fits the area, that line cut with "…" at the width.
    static QString truncated(const QTextDocument& doc, const QLabel* label, const QString& plain,
                             const QRect& area) {
        int lastStart = 0;
        bool any = false;
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            const QRectF blockRect = doc.documentLayout()->blockBoundingRect(block);
            const QTextLayout* layout = block.layout();
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                if (any && blockRect.top() + line.y() + line.height() > area.height() + 0.5)
                    return head(plain, lastStart) + tail(label, plain.mid(lastStart), area.width());
                any = true;
                lastStart = block.position() + line.textStart();
            }
        }
        // Reached when no line after the first passes the bottom, for instance when the text is
        // only too wide; the last line is then the one cut.
        return head(plain, lastStart) + tail(label, plain.mid(lastStart), area.width());
    }
    static QString head(const QString& plain, int length) { return plain.left(length); }
    // The rest of the text from the last shown line, on one line, cut with "…" at the width.
    static QString tail(const QLabel* label, QString rest, int width) {
        // Only the part before the next newline can stay on this line, and "more" records that
        // something was dropped. elidedText adds "…" only to text that is too wide, so for "one",
        // newline, "two" it returns "one" unchanged; the second call then elides "one…" instead.
        // The last test appends the mark if the result still lacks it.
        const int end = rest.indexOf(u'\n');
        const bool more = end >= 0;
        if (more)
            rest.truncate(end);
        const QFontMetricsF metrics(label->font());
        QString cut = metrics.elidedText(rest, Qt::ElideRight, width);
        if (more && !cut.endsWith(QChar(0x2026)))
            cut = metrics.elidedText(rest + QChar(0x2026), Qt::ElideRight, width);
        if (more && !cut.endsWith(QChar(0x2026)))
            cut += QChar(0x2026);
        return cut;
    }
};

} // namespace

// The label has no parent, so it belongs to the caller until it is placed in a widget. The plain
// text format keeps characters such as "<" from being read as markup.
QLabel* KOLabel::labelWithText(const QString& text, const QColor& textColor, double fontSize) {
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setFont(KTFont::regular(fontSize));
    setTextColor(l, textColor);
    return l;
}

QLabel* KOLabel::kp_labelWithText(const QString& text, const QString& hex, double fontSize) {
    return labelWithText(text, KOColor::colorWithHexString(hex), fontSize);
}

QLabel* KOLabel::kp_labelWithText(const QString& text, const QString& hex, const QString& fontName,
                                  double fontSize) {
    QLabel* l = kp_labelWithText(text, hex, fontSize);
    l->setFont(KTFont::font(fontName, fontSize));
    return l;
}

QLabel* KOLabel::kp_labelWithText(const QString& text, const QString& hex, const QString& fontName,
                                  double fontSize, double borderWidth, const QColor& borderColor) {
    QLabel* l = kp_labelWithText(text, hex, fontName, fontSize);
    l->setFrameShape(QFrame::NoFrame);
    // HexArgb writes the alpha into the colour name, so a translucent border stays translucent.
    l->setStyleSheet(QStringLiteral("QLabel { border: %1px solid %2; }")
                         .arg(borderWidth)
                         .arg(borderColor.name(QColor::HexArgb)));
    return l;
}

void KOLabel::setTextColor(QLabel* label, const QColor& color) {
    if (!color.isValid())
        return;
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}

QString KOLabel::plainText(const QLabel* label) {
    const QVariant stored = label->property(kPlainProperty);
    if (stored.isValid())
        return stored.toString();
    // For AutoText the same test decides that QLabel uses to choose between markup and plain text.
    if (label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()))) {
        QTextDocument doc;
        doc.setHtml(label->text());
        return doc.toPlainText();
    }
    return label->text();
}

// The spacing is worked out once from the label's present width and font, so call this after the
// label has its final size, and again when either changes. Text with line breaks is left as it is.
void KOLabel::changeAlignmentRightandLeft(QLabel* label) {
    const QString text = plainText(label);
    if (text.size() < 2 || text.contains(u'\n'))
        return;
    // Measured wrapped at the label's width, as it is drawn: a text longer than the label spreads
    // its widest line, it is not squeezed onto one.
    const QRectF box(0, 0, label->width(), std::numeric_limits<float>::max());
    const double measured = QFontMetricsF(label->font()).boundingRect(box, Qt::TextWordWrap, text).width();
    // The spare width is shared among the gaps: five characters measuring 60 in a label 100 wide
    // get (100 - 60) / 4 = 10 pixels each.
    const double k = (label->width() - measured) / double(text.size() - 1);
    // Every character but the last gets the kern, so the text runs edge to edge.
    const QString head = text.left(text.size() - 1).toHtmlEscaped();
    const QString tail = text.right(1).toHtmlEscaped();
    // Head and tail go in through a single arg call, so a "%3" inside the text is not taken for a
    // placeholder.
    setMarkup(
        label, text,
        QStringLiteral("<span style=\"letter-spacing:%1px;\">%2</span>%3").arg(float(k)).arg(head, tail));
}

void KOLabel::kp_textAlignmentLeftRightWithlineSpacing(QLabel* label, double lineSpacing) {
    const QString text = plainText(label);
    setMarkup(label, text,
              QStringLiteral("<p style=\"%1 text-align:justify; text-decoration:none;\">%2</p>")
                  .arg(lineHeightStyle(label, lineSpacing), escapedLines(text)));
}

void KOLabel::kp_textMiddleLine(QLabel* label) {
    const QString text = plainText(label);
    if (text.isEmpty())
        return;
    setMarkup(label, text, QStringLiteral("<s>%1</s>").arg(escapedLines(text)));
}

void KOLabel::setParagraphWithSpace(QLabel* label, double lineSpacing) {
    const QString text = plainText(label);
    if (text.isEmpty())
        return;
    setMarkup(label, text,
              QStringLiteral("<p style=\"%1\">%2</p>")
                  .arg(lineHeightStyle(label, lineSpacing), escapedLines(text)));
    // KOTailTruncation has no Q_OBJECT, so it cannot be looked up by type; the cast relies on no
    // other direct child bearing this name. Reusing the filter keeps repeated calls from
    // installing several.
    auto* truncation = static_cast<KOTailTruncation*>(
        label->findChild<QObject*>(QLatin1String(kTruncationName), Qt::FindDirectChildrenOnly));
    if (!truncation) {
        truncation = new KOTailTruncation(label);
        label->installEventFilter(truncation);
    }
    truncation->lineSpacing = lineSpacing;
    // eventFilter compares this with the label's text, so once another helper or caller sets
    // different text, truncation rests until this method runs again.
    truncation->markup = label->text();
}
