#include "platform/core/conversions.h"

#include "platform/core/error.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace platform {
namespace {


TEST(SingleToText, SevenSignificantDigitsTrailingZerosDropped) {
    const struct { float value; const char* text; } cases[] = {
        {640.0f, "640"},       {3200.0f / 15.0f, "213.3333"}, {1212.0f / 15.0f, "80.8"},
        {179.0f, "179"},       {0.0f, "0"},                   {2235.0f / 15.0f, "149"},
        {1676.25f / 15.0f, "111.75"},
    };
    for (const auto& c : cases) EXPECT_EQ(SingleToText(c.value).replace(QLocale::system().decimalPoint(), "."), c.text) << c.value;
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    const struct { double value; std::int64_t rounded; } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {40960.0, 40960}, {0.4999, 0}, {0.5001, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
}

TEST(ToInt16, RangeAndRounding) {
    EXPECT_EQ(ToInt16(32767.4), 32767);
    EXPECT_EQ(ToInt16(-32768.0), -32768);
    EXPECT_EQ(ToInt16(32766.5), 32766);
    EXPECT_THROW(ToInt16(32767.5), Error);  // rounds to 32768
    EXPECT_THROW(ToInt16(-32768.6), Error);
    EXPECT_THROW(ToInt16(1e300 * 10), Error);
}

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
