/*
 * Checks the conversions with tables of values and expected results. Locales are named wherever
 * the result depends on them, or the decimal sign is normalised, so the tests do not hang on the
 * settings of the machine.
 */
#include "platform/core/conversions.h"

#include "platform/core/error.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace platform {
namespace {

// The divisions by 15 turn twips into pixels, as in 1676.25 / 15 = 111.75. 3200 / 15 has no finite
// decimal form and shows the cut at seven digits.
TEST(SingleToText, SevenSignificantDigitsTrailingZerosDropped) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {640.0f, "640"}, {3200.0f / 15.0f, "213.3333"}, {1212.0f / 15.0f, "80.8"},    {179.0f, "179"},
        {0.0f, "0"},     {2235.0f / 15.0f, "149"},      {1676.25f / 15.0f, "111.75"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SingleToText(c.value).replace(QLocale::system().decimalPoint(), "."), c.text) << c.value;
}

TEST(SingleToText, WritesDecimalWithTheLocalesDecimalSignAndAsciiDigits) {
    const struct {
        float value;
        const char* text;
    } numbers[] = {
        {1234.533f, "1234.533"},
        {1073741824.0f, "1073742000"},
        {1.5e10f, "15000000000"},
        {0.00001f, "0.00001"},
        {0.000123456789f, "0.0001234568"},
        {9999999.6f, "10000000"},
        {65535.0f / 15.0f, "4369"},
        {0.5f, "0.5"},
        {-2.25f, "-2.25"},
    };
    for (const char* name : {"en_US", "de_DE", "fr_FR", "ar_EG"}) {
        const QLocale locale(QString::fromLatin1(name));
        for (const auto& c : numbers) {
            const QString expected = QString::fromLatin1(c.text).replace('.', locale.decimalPoint());
            EXPECT_EQ(SingleToText(c.value, locale), expected) << name << " " << c.value;
        }
    }
    EXPECT_EQ(SingleToText(1234.533f, QLocale("de_DE")), "1234,533");
}

// For ar_EG only the year and "06:07" are looked for, so the test does not depend on that locale's
// order of day and month or its way of writing the hour.
TEST(DateTimeText, ShortDateWithAFourDigitYearAndSecondsInAsciiDigits) {
    const QDateTime when(QDate(2021, 3, 4), QTime(17, 6, 7));
    const struct {
        const char* locale;
        const char* date;
        const char* time;
    } cases[] = {
        {"en_US", "3/4/2021", "5:06:07"},
        {"de_DE", "04.03.2021", "17:06:07"},
        {"fr_FR", "04/03/2021", "17:06:07"},
        {"ar_EG", "2021", "06:07"},
    };
    for (const auto& c : cases) {
        const QString text = DateTimeText(when, QLocale(QString::fromLatin1(c.locale)));
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.date))) << c.locale << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.time))) << c.locale << ": " << text.toStdString();
        // isDigit() accepts the decimal digits of every script, so a digit above 127 is one that
        // was not converted.
        for (QChar ch : text)
            EXPECT_FALSE(ch.isDigit() && ch.unicode() > 127) << c.locale << ": " << text.toStdString();
    }
}

// 0.4999 and 0.5001 lie just beside the tie and go to the nearer number, so only exact halves
// follow the even rule.
TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    const struct {
        double value;
        std::int64_t rounded;
    } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {40960.0, 40960}, {0.4999, 0}, {0.5001, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
}

// 32766.5 is a tie and goes down to the even 32766, while -32768.6 rounds to -32769 and is out of
// range. 1e300 * 10 is still finite, so it is the range check that rejects it.
TEST(ToInt16, RangeAndRounding) {
    EXPECT_EQ(ToInt16(32767.4), 32767);
    EXPECT_EQ(ToInt16(-32768.0), -32768);
    EXPECT_EQ(ToInt16(32766.5), 32766);
    EXPECT_THROW(ToInt16(32767.5), Error);  // rounds to 32768
    EXPECT_THROW(ToInt16(-32768.6), Error);
    EXPECT_THROW(ToInt16(1e300 * 10), Error);
}

// Text with a number at its start, such as "12ms", is refused as a whole and not read as 12. Empty
// text gives no value, which callers can tell from a zero.
TEST(TextToNumber, AcceptsNumbersOnly) {
    EXPECT_EQ(TextToNumber("1500"), 1500.0);
    EXPECT_EQ(TextToNumber(" 700 "), 700.0);
    EXPECT_EQ(TextToNumber("1500.0"), 1500.0);
    EXPECT_FALSE(TextToNumber(""));
    EXPECT_FALSE(TextToNumber("fast"));
    EXPECT_FALSE(TextToNumber("12ms"));
}

}  // namespace
}  // namespace platform
