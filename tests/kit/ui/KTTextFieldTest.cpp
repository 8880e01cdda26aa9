/*
 * Checks that a length limit never splits a character, first in KTTextLimit::truncated alone and
 * then through KTTextField and KTTextView. Lengths count UTF-16 units, so one emoji may use two or
 * more of them.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"

#include "KTTextField.h"
#include "KTTextLimit.h"
#include "KTTextView.h"

#include <QInputMethodEvent>
#include <QSignalSpy>

namespace {

TEST(TextLimit, CutsOnWholeCharactersOnly) {
    const QString family =
        QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"); // one grapheme, 8 units
    struct Case {
        QString text;
        int max;
        QString expected;
    };
    // In the family case the limit of 5 falls inside the 8 units that follow "x", so the whole
    // family goes.
    const Case cases[] = {
        {QStringLiteral("abcdef"), 4, QStringLiteral("abcd")},
        {QStringLiteral("烤箱菜谱"), 3, QStringLiteral("烤箱菜")},
        {QStringLiteral("ab\U0001F525"), 3, QStringLiteral("ab")},           // the emoji would be split
        {QStringLiteral("ab\U0001F525"), 4, QStringLiteral("ab\U0001F525")}, // it fits
        {QStringLiteral("cafe\u0301!"), 4, QStringLiteral("caf")},           // e + accent stay together
        {QStringLiteral("x") + family, 5, QStringLiteral("x")},
        {QStringLiteral("short"), 0, QStringLiteral("short")}, // no limit
    };
    for (const auto& c : cases)
        EXPECT_EQ(KTTextLimit::truncated(c.text, c.max), c.expected)
            << c.text.toStdString() << " / " << c.max;
}

TEST(TextField, LimitLeavesCompositionAloneAndCutsWhatIsCommitted) {
    KTTextField field;
    field.setMaximumLength(4);
    field.setPlaceholder(QStringLiteral("请输入"));
    EXPECT_EQ(field.placeholderText(), QStringLiteral("请输入"));
    // Created after the limit and placeholder are set, so the first signal counted is the one from
    // setText.
    QSignalSpy changes(&field, &KTTextField::textDidChange);
    field.setText(QStringLiteral("烤箱"));
    ASSERT_EQ(changes.count(), 1);

    // Composing "caipu" with an input method: nothing is cut, nothing reported.
    QInputMethodEvent composing(QStringLiteral("caipu"), {});
    QApplication::sendEvent(&field, &composing);
    EXPECT_TRUE(field.isComposing());
    EXPECT_EQ(field.text(), QStringLiteral("烤箱"));
    EXPECT_EQ(changes.count(), 1);

    // Committing three characters: only two fit.
    QInputMethodEvent commit;
    // Two characters are already in, so the limit of 4 leaves room for two, and the signal carries
    // the shortened text.
    commit.setCommitString(QStringLiteral("菜谱书"));
    QApplication::sendEvent(&field, &commit);
    EXPECT_FALSE(field.isComposing());
    EXPECT_EQ(field.text(), QStringLiteral("烤箱菜谱"));
    EXPECT_EQ(changes.last().first().toString(), QStringLiteral("烤箱菜谱"));

    // A pasted emoji that would straddle the limit is dropped whole.
    field.setText(QStringLiteral("abc\U0001F525"));
    EXPECT_EQ(field.text(), QStringLiteral("abc"));
}

TEST(TextView, PlaceholderAndLimit) {
    KTTextView view;
    view.setPlaceholder(QStringLiteral("写点什么"));
    view.setMaximumLength(5);
    // Six units against a limit of 5: the emoji goes and four remain.
    view.setText(QStringLiteral("1234\U0001F525"));
    EXPECT_EQ(view.text(), QStringLiteral("1234"));
    EXPECT_EQ(view.placeholderText(), QStringLiteral("写点什么"));
}

} // namespace
