#include <gtest/gtest.h>

#include "KTLocalization.h"
#include "KTUserDefaults.h"

TEST(LocalizationTest, ChosenLanguageTableWithFallBackToTheKey) {
    KTLocalization::setTableOverride("en_US", {{"确定", "OK"}});
    KTLocalization::setLanguage("en_US");
    EXPECT_EQ(KTUserDefaults::standard().string("KOLanguage"), "en_US");
    EXPECT_EQ(KOLocalized("确定"), "OK");
    EXPECT_EQ(KOLocalized("没有翻译"), QStringLiteral("没有翻译"));
    EXPECT_EQ(KOLocalized(""), "");
    KTLocalization::setLanguage("xx_XX"); // no table at all: keys show as they are
    EXPECT_EQ(KOLocalized("确定"), QStringLiteral("确定"));
    KTLocalization::clearOverrides();
    KTUserDefaults::standard().removeObject("KOLanguage");
}

TEST(FormatTest, FillsPrintfStyleTextsAndNeverCrashesOnBadInput) {
    struct Case {
        const char* format;
        QVariantList args;
        const char* expected;
    };
    const Case cases[] = {
        {"%@ 的烤箱", {"小明"}, "小明 的烤箱"},
        {"%d℃", {180}, "180℃"},
        {"%ld条", {qint64(1) << 40}, "1099511627776条"},
        {"%02d:%02d", {5, 7}, "05:07"},
        {"%02d", {-5}, "-5"},
        {"%.0f%%", {99.6}, "100%"},
        {"%.1f", {"2.5"}, "2.5"},
        {"%d", {"12"}, "12"},
        {"%d", {"abc"}, "0"},
        {"%d and %@", {1}, "1 and "}, // missing argument
        {"%@", {}, ""},               // none at all
        {"100%", {}, "100%"},         // dangling percent
        {"%y %d", {3}, "%y 3"},       // unknown directive copied
        {"%5d|%-4d|", {42, 7}, "   42|7   |"},
        {"%s-%@", {"a", QVariant()}, "a-"},
        {"no directives", {1, 2}, "no directives"},
        // By position, so a language can put the values in its own order.
        {"%2$@ (%1$@)", {"Medio", "Gratinar"}, "Gratinar (Medio)"},
        {"%1$@ %2$@", {"Medium", "Broil"}, "Medium Broil"},
        {"%2$d/%1$02d", {5, 7}, "7/05"},
        {"%3$@|%1$@", {"a", "b"}, "|a"}, // a position past the values
        {"%0$@", {"a"}, "%0$@"},         // no position 0: copied as written
        {"12$%1$@", {"x"}, "12$x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KTFormat::string(QString::fromUtf8(c.format), c.args), QString::fromUtf8(c.expected))
            << c.format;
}
