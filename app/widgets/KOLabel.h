#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

// Label factories and text helpers of the pages.
class KOLabel {
public:
    // A new label with the text, the colour and the system font of that size.
    static QLabel* labelWithText(const QString& text, const QColor& textColor, double fontSize);
    static QLabel* kp_labelWithText(const QString& text, const QString& textColorHexStr, double fontSize);
    static QLabel* kp_labelWithText(const QString& text, const QString& textColorHexStr,
                                    const QString& fontName, double fontSize);
    static QLabel* kp_labelWithText(const QString& text, const QString& textColorHexStr,
                                    const QString& fontName, double fontSize, double borderWidth,
                                    const QColor& borderColor);

    static void setTextColor(QLabel* label, const QColor& color);

    // Spreads the text from the left edge to the right edge by letter spacing. Texts of fewer
    // than two characters have no gap to spread and are left as they are.
    static void changeAlignmentRightandLeft(QLabel* label);
    // Justified text with the given line spacing.
    static void kp_textAlignmentLeftRightWithlineSpacing(QLabel* label, double lineSpacing);
    // The text struck through with a single line.
    static void kp_textMiddleLine(QLabel* label);
    // The text with the given line spacing, cut with an ellipsis at the end when too long.
    static void setParagraphWithSpace(QLabel* label, double lineSpacing);

    // The label's text without markup (what the user reads).
    static QString plainText(const QLabel* label);
};
