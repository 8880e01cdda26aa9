#include "widgets/KOLabel.h"

#include <QFontMetricsF>
#include <QTextDocument>

#include "KTFont.h"
#include "widgets/KOColor.h"

namespace {

const char* kPlainProperty = "ko_plainText";

void setMarkup(QLabel* label, const QString& plain, const QString& html) {
    label->setProperty(kPlainProperty, plain);
    label->setTextFormat(Qt::RichText);
    label->setText(html);
}

QString lineHeightStyle(const QLabel* label, double lineSpacing) {
    const double lh = QFontMetricsF(label->font()).lineSpacing() + qMax(0.0, lineSpacing);
    return QStringLiteral("line-height:%1px;").arg(lh, 0, 'f', 1);
}

QString escapedLines(const QString& plain) {
    return plain.toHtmlEscaped().replace(u'\n', QStringLiteral("<br/>"));
}

} // namespace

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
    if (label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()))) {
        QTextDocument doc;
        doc.setHtml(label->text());
        return doc.toPlainText();
    }
    return label->text();
}

void KOLabel::changeAlignmentRightandLeft(QLabel* label) {
    const QString text = plainText(label);
    if (text.size() < 2 || text.contains(u'\n'))
        return;
    const double measured = QFontMetricsF(label->font()).horizontalAdvance(text);
    const double k = (label->width() - measured) / double(text.size() - 1);
    // Every character but the last gets the kern, so the text runs edge to edge.
    const QString head = text.left(text.size() - 1).toHtmlEscaped();
    const QString tail = text.right(1).toHtmlEscaped();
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
}
