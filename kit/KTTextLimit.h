#pragma once

#include <QString>

// Cutting text to a maximum length without splitting a character: the length is counted in
// UTF-16 units (as the phone counted string lengths), and the cut falls on the last whole
// character (grapheme cluster) that fits, so an emoji or an accented letter is kept whole or
// dropped whole.
class KTTextLimit {
public:
    static QString truncated(const QString& text, int maxLength);
    static bool exceeds(const QString& text, int maxLength) {
        return maxLength > 0 && text.size() > maxLength;
    }
    // Cuts *text in place when it is too long and keeps *cursor inside it; true when it cut.
    static bool apply(QString* text, int* cursor, int maxLength);
};
