#include <gtest/gtest.h>

#include "KTJson.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <limits>
#include <optional>

namespace {

// A value as it arrives: parsed from JSON text, so integers keep all their digits.
QJsonValue parsed(const char* json) {
    return QJsonDocument::fromJson(QByteArray("{\"v\":") + json + "}").object().value(QStringLiteral("v"));
}

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

} // namespace

TEST(JsonIntegerTest, OneRuleForNumbersTextsAndJunk) {
    struct Case {
        const char* json;
        std::optional<qint64> integer;
        std::optional<qint64> whole;
    } cases[] = {
        {"180", 180, 180},
        {"180.0", 180, 180},
        {"-0.9", 0, std::nullopt},
        {"2.7", 2, std::nullopt},
        {"9007199254740993", 9007199254740993LL, 9007199254740993LL}, // 2^53 + 1: beyond a double
        {"9223372036854775807", kMax, kMax},
        {"-9223372036854775808", kMin, kMin},
        {"1e300", std::nullopt, std::nullopt},
        {"true", 1, std::nullopt},
        {"false", 0, std::nullopt},
        {"null", std::nullopt, std::nullopt},
        {"[1]", std::nullopt, std::nullopt},
        {"{}", std::nullopt, std::nullopt},
        {"\"42\"", 42, std::nullopt},
        {"\" -7\"", -7, std::nullopt},
        {"\"+7x\"", 7, std::nullopt},
        {"\"3abc\"", 3, std::nullopt},
        {"\"7.9\"", 7, std::nullopt},
        {"\"abc\"", std::nullopt, std::nullopt},
        {"\"\"", std::nullopt, std::nullopt},
        {"\"-\"", std::nullopt, std::nullopt},
        {"\"99999999999999999999\"", kMax, std::nullopt},
        {"\"-99999999999999999999\"", kMin, std::nullopt},
    };
    for (const Case& c : cases) {
        const QJsonValue v = parsed(c.json);
        EXPECT_EQ(KTJson::integer(v), c.integer) << c.json;
        EXPECT_EQ(KTJson::wholeNumber(v), c.whole) << c.json;
        EXPECT_EQ(KTJson::integer(v, -1), c.integer.value_or(-1)) << c.json;
        // The same value as a variant reads the same.
        EXPECT_EQ(KTJson::integer(v.toVariant()), c.integer) << c.json;
    }
}

TEST(JsonIntegerTest, VariantsOfEveryIntegerTypeAndBytes) {
    EXPECT_EQ(KTJson::integer(QVariant(int(-5))), -5);
    EXPECT_EQ(KTJson::integer(QVariant(quint64(kMax) + 1)), std::nullopt) << "beyond 64 signed bits";
    EXPECT_EQ(KTJson::integer(QVariant(QByteArray(" 12ab"))), 12);
    EXPECT_EQ(KTJson::integer(QVariant()), std::nullopt);
    EXPECT_EQ(KTJson::integer(QVariant(QStringList{QStringLiteral("1")})), std::nullopt);
}
