/*
 * Cuts a string at the last grapheme boundary that fits a UTF-16 limit, then pulls a cursor back
 * inside what is left.
 */
#include "KTTextLimit.h"

#include <QTextBoundaryFinder>

QString KTTextLimit::truncated(const QString& text, int maxLength) {
    if (maxLength <= 0 || text.size() <= maxLength)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(maxLength);
    // With a limit of 3, "ab" and a two-unit emoji put position 3 inside the emoji, so the cut
    // moves back to 2.
    if (!finder.isAtBoundary())
        finder.toPreviousBoundary();
    const qsizetype cut = std::max<qsizetype>(0, finder.position());
    return text.left(cut);
}

bool KTTextLimit::apply(QString* text, int* cursor, int maxLength) {
    if (!exceeds(*text, maxLength))
        return false;
    *text = truncated(*text, maxLength);
    *cursor = std::min(*cursor, int(text->size()));
    return true;
}
