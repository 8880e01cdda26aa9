/*
 * Stores text with a list of attribute runs that may overlap, and resolves them only when asked.
 * New attributes are appended as runs, so list order is precedence: attributesAt() walks the list
 * and lets later values overwrite earlier ones field by field. fillDocument() groups neighbouring
 * positions with equal results into pieces and inserts them into a QTextDocument.
 */
#include "KTAttributedString.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

KTAttributedString::KTAttributedString(const QString& text, const Attributes& attributes) : m_text(text) {
    addAttributes(attributes);
}

KTAttributedString& KTAttributedString::addAttributes(const Attributes& attributes, int start, int length) {
    start = std::clamp(start, 0, int(m_text.size()));
    // A negative or too long length reaches to the end: in 10 characters, start 8 with length 5
    // becomes length 2.
    if (length < 0 || start + length > m_text.size())
        length = int(m_text.size()) - start;
    if (length > 0)
        m_runs.append({start, length, attributes});
    return *this;
}

KTAttributedString& KTAttributedString::append(const QString& text, const Attributes& attributes) {
    const int start = int(m_text.size());
    m_text += text;
    return addAttributes(attributes, start, int(text.size()));
}

KTAttributedString& KTAttributedString::append(const KTAttributedString& other) {
    const int offset = int(m_text.size());
    m_text += other.m_text;
    for (Run run : other.m_runs) {
        // Runs count from the start of their own text: one at 2, appended to 5 characters, moves
        // to 7.
        run.start += offset;
        m_runs.append(run);
    }
    return *this;
}

KTAttributedString& KTAttributedString::addAttributesToOccurrences(const QString& needle,
                                                                   const Attributes& attributes) {
    // An empty needle would match without advancing, and the loop below would not end.
    if (needle.isEmpty())
        return *this;
    // Resumes after each match, so matches do not overlap: "aa" in "aaaa" is found at 0 and 2.
    for (qsizetype at = m_text.indexOf(needle); at >= 0; at = m_text.indexOf(needle, at + needle.size()))
        addAttributes(attributes, int(at), int(needle.size()));
    return *this;
}

KTAttributedString::Attributes KTAttributedString::attributesAt(int position) const {
    Attributes out;
    for (const Run& run : m_runs) {
        if (position < run.start || position >= run.start + run.length)
            continue;
        const Attributes& a = run.attributes;
        // Only set fields overwrite, so a later run with just a colour keeps the earlier font.
        if (a.font)
            out.font = a.font;
        if (a.color)
            out.color = a.color;
        if (a.kerning)
            out.kerning = a.kerning;
        if (a.strikethrough)
            out.strikethrough = a.strikethrough;
        if (a.underline)
            out.underline = a.underline;
    }
    return out;
}

void KTAttributedString::fillDocument(QTextDocument* doc, const QFont& defaultFont,
                                      const QColor& defaultColor) const {
    doc->clear();
    doc->setDocumentMargin(0);
    doc->setDefaultFont(defaultFont);
    QTextCursor cursor(doc);
    QTextBlockFormat block;
    block.setAlignment(m_alignment);
    if (m_lineSpacing > 0)
        block.setLineHeight(m_lineSpacing, QTextBlockFormat::LineDistanceHeight);
    cursor.setBlockFormat(block);
    // Insert the text in pieces of equal attributes.
    int i = 0;
    const int n = int(m_text.size());
    while (i < n) {
        const Attributes a = attributesAt(i);
        int j = i + 1;
        while (j < n) {
            const Attributes b = attributesAt(j);
            if (b.font != a.font || b.color != a.color || b.kerning != a.kerning ||
                b.strikethrough != a.strikethrough || b.underline != a.underline)
                break;
            ++j;
        }
        QTextCharFormat f;
        // Must come first: it sets every font property, letter spacing included, and would
        // overwrite the values below.
        f.setFont(a.font.value_or(defaultFont));
        f.setForeground(a.color.value_or(defaultColor));
        if (a.kerning) {
            f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            f.setFontLetterSpacing(*a.kerning);
        }
        // Unset means off, even if the font itself has it on.
        f.setFontStrikeOut(a.strikethrough.value_or(false));
        f.setFontUnderline(a.underline.value_or(false));
        QString piece = m_text.mid(i, j - i);
        // New lines become paragraph breaks, each with the same paragraph settings.
        const QStringList lines = piece.split(QLatin1Char('\n'));
        for (int k = 0; k < lines.size(); ++k) {
            // The first line continues the current paragraph, so "a\nb" makes one break.
            if (k > 0)
                cursor.insertBlock(block);
            cursor.insertText(lines[k], f);
        }
        i = j;
    }
}
