/*
 * Checks how design font names, labels, attributed text and buttons turn their settings into what
 * is shown. The tests share no objects: each builds its own and reads the result back through
 * getters. The font tests go from a design name to the face Qt really uses, so they depend on the
 * fonts of the machine. The button tests follow one lookup, a state's own value first and then a
 * fallback.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"

#include "KTAttributedString.h"
#include "KTButton.h"
#include "KTFont.h"
#include "KTLabel.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include "TestSupport.h"

namespace {

TEST(Font, DesignNamesMapToOneSetOfFaces) {
    EXPECT_EQ(KTFont::familyFor(QStringLiteral("PingFangSC-Medium")), QStringLiteral("Noto Sans CJK SC"));
    EXPECT_EQ(KTFont::familyFor(QStringLiteral("PingFangTC-Regular")), QStringLiteral("Noto Sans CJK TC"));
    ASSERT_TRUE(KTFont::registerFontFile(KTTestSupport::sourceDir() +
                                         QStringLiteral("/resources/fonts/Karla-Variable.ttf")));
    EXPECT_EQ(KTFont::familyFor(QStringLiteral("Rubik-Medium")), QStringLiteral("Karla"));
    const QFont medium = KTFont::font(QStringLiteral("PingFangSC-Medium"), 16);
    EXPECT_EQ(medium.pixelSize(), 16);
    EXPECT_EQ(medium.weight(), QFont::Medium);
    EXPECT_EQ(KTFont::font(QStringLiteral("PingFangSC-Semibold"), 18).weight(), QFont::DemiBold);
    const QFont din = KTFont::font(QStringLiteral("DINNextLTPro-MediumCond"), 20);
    EXPECT_EQ(din.stretch(), int(QFont::Condensed));
    // The CJK face is really there (not silently substituted).
    EXPECT_EQ(QFontInfo(medium).family(), QStringLiteral("Noto Sans CJK SC"));
}

// An emoji in a text of the app's faces is drawn by the colour emoji face, the rest by the
// face itself; every letter has a glyph.
TEST(Font, EmojiFallBackToTheColourEmojiFace) {
    ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("Noto Color Emoji")))
        << "no colour emoji face: scripts/setup.sh installs it";
    for (const char* design : {"PingFangSC-Regular", "PingFangTC-Medium", "DINNextLTPro-MediumCond"}) {
        QTextLayout layout(QStringLiteral("烤箱🔥Oven🍕"), KTFont::font(QString::fromLatin1(design), 17));
        layout.beginLayout();
        // The line gets no width, so ending the layout lets it take the whole text.
        layout.createLine();
        layout.endLayout();
        QStringList families;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            families << run.rawFont().familyName();
            // Glyph index 0 is a font's missing glyph, so a zero means the chosen face cannot draw
            // that letter.
            for (const quint32 glyph : run.glyphIndexes())
                EXPECT_NE(glyph, 0u) << design << ": a letter without a glyph in "
                                     << run.rawFont().familyName().toStdString();
        }
        EXPECT_TRUE(families.contains(QStringLiteral("Noto Color Emoji")))
            << design << families.join(',').toStdString();
        EXPECT_GE(families.size(), 2) << design;
    }
}

TEST(Label, WrapsToItsLineLimitAndReportsHeightForWidth) {
    KTLabel label;
    label.setTextFont(KTFont::regular(14));
    label.setNumberOfLines(0);
    label.setText(QStringLiteral("预热完成后请将食物放入烤箱，关闭烤箱门，然后按下开始键继续烹饪。"));
    // The 32 full-width characters at about 14 each take 448: one line at 600, but four at 120,
    // where eight fit on a line.
    const int wide = label.heightForWidth(600);
    const int narrow = label.heightForWidth(120);
    EXPECT_GT(narrow, wide * 2);
    // The line count and the truncation are asked without a width, so the label needs its size
    // first.
    label.resize(120, narrow);
    EXPECT_GT(label.visibleLineCount(), 2);
    EXPECT_FALSE(label.isTruncated());

    label.setNumberOfLines(2);
    // The new limit holds without another resize: two of the four lines are left, so the text
    // counts as truncated.
    EXPECT_EQ(label.visibleLineCount(), 2);
    EXPECT_TRUE(label.isTruncated());
    EXPECT_LT(label.heightForWidth(120), narrow);
    EXPECT_FALSE(label.grab().isNull());
}

TEST(AttributedString, RunsCarryTheirAttributes) {
    KTAttributedString s(QStringLiteral("原价 ¥99 现价 ¥59"), {.color = QColor(0x8A, 0x8A, 0x8A)});
    s.addAttributesToOccurrences(QStringLiteral("¥99"), {.strikethrough = true});
    s.addAttributes({.color = QColor(0xFF, 0x7A, 0x2F), .kerning = 1.5}, 11, 3);
    s.setLineSpacing(6);
    // Position 4 is the first 9 of ¥99, which starts at 3.
    EXPECT_TRUE(s.attributesAt(4).strikethrough.value_or(false));
    // The strikethrough was added without a colour, so the grey of the whole text must still be
    // there.
    EXPECT_EQ(s.attributesAt(4).color, QColor(0x8A, 0x8A, 0x8A));
    // Unset is not the same as false: text outside the match has no strikethrough value.
    EXPECT_FALSE(s.attributesAt(0).strikethrough.has_value());
    EXPECT_EQ(s.attributesAt(12).color, QColor(0xFF, 0x7A, 0x2F));
    EXPECT_EQ(s.attributesAt(12).kerning, 1.5);
    KTLabel label;
    label.setAttributedText(s);
    EXPECT_EQ(label.text(), s.text());
    EXPECT_GT(label.sizeHint().width(), 50);
}

TEST(Button, StatesFallBackToNormalAndLayoutFollowsInsets) {
    KTButton button(QStringLiteral("返回"));
    button.setTitleColor(Qt::black);
    button.setTitleColor(QColor(229, 229, 229), KTButton::StateDisabled);
    button.setTitleFont(KTFont::medium(24));
    button.resize(330, 55);
    // The title was given for the normal state alone, so the highlighted state has to borrow it.
    EXPECT_EQ(button.title(KTButton::StateHighlighted), QStringLiteral("返回"));
    EXPECT_EQ(button.currentState(), KTButton::StateNormal);
    button.setEnabled(false);
    EXPECT_EQ(button.currentState(), KTButton::StateDisabled);
    EXPECT_EQ(button.titleColor(button.currentState()), QColor(229, 229, 229));
    button.setEnabled(true);

    button.setContentAlignment(KTButton::ContentLeft);
    button.setTitleInsets({5, 0, 0, 0});
    EXPECT_EQ(button.titleRect().left(), 5);
    button.setContentAlignment(KTButton::ContentRight);
    button.setTitleInsets({0, 0, 16, 0});
    // QRect::right() is left + width - 1, so an inset of 16 in a width of 330 puts the last title
    // pixel at 313.
    EXPECT_EQ(button.titleRect().right(), 330 - 1 - 16);
}

TEST(Button, APressedSelectedButtonKeepsItsSelectedLookAndAPressedPlainTitleDims) {
    KTButton button(QStringLiteral("全选"));
    button.setTitleColor(Qt::black);
    button.setImageName(QStringLiteral("mine_records_select_n"));
    button.setImageName(QStringLiteral("mine_records_select_s"), KTButton::StateSelected);
    button.setTitleColor(QColor(255, 63, 0), KTButton::StateSelected);
    button.setBackgroundColor(Qt::white);

    button.setDown(true);
    EXPECT_EQ(button.currentState(), KTButton::StateHighlighted);
    EXPECT_EQ(button.currentImageName(), QStringLiteral("mine_records_select_n"));
    // No highlighted colour is set, so the pressed title is the normal black at half opacity;
    // rgb() leaves the alpha out of the next comparison.
    EXPECT_NEAR(button.currentTitleColor().alphaF(), 0.5, 0.01);
    EXPECT_EQ(button.currentTitleColor().rgb(), QColor(Qt::black).rgb());

    button.setSelected(true);
    // The button is still down. Selected values now come before the normal ones and the colour is
    // not dimmed; the background has no selected value and stays the normal white.
    EXPECT_EQ(button.currentImageName(), QStringLiteral("mine_records_select_s"));
    EXPECT_EQ(button.currentTitleColor(), QColor(255, 63, 0));
    EXPECT_EQ(button.currentBackgroundColor(), QColor(Qt::white));
    EXPECT_EQ(button.currentTitle(), QStringLiteral("全选"));

    // An own highlighted value wins over the selected one.
    button.setImageName(QStringLiteral("mine_records_select_n"), KTButton::StateHighlighted);
    EXPECT_EQ(button.currentImageName(), QStringLiteral("mine_records_select_n"));
    button.setDown(false);
    EXPECT_EQ(button.currentImageName(), QStringLiteral("mine_records_select_s"));
}

} // namespace
