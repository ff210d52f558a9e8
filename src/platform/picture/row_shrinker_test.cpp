/*
 * Checks RowShrinker on small pictures whose red values can be averaged by hand, once with real
 * shrinking and once with factors of 1.
 */
#include "platform/picture/row_shrinker.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

// Rows of a 5 x 3 picture whose pixel (x, y) has red 10x + 100y.
std::vector<QRgb> Row(int y) {
    std::vector<QRgb> row;
    for (int x = 0; x < 5; ++x) row.push_back(qRgb(10 * x + 100 * y, 0, 0));
    return row;
}

// The last column holds 40, 140 and 240, whose mean is 140; dividing by a full box of six would
// give 70.
TEST(RowShrinker, AveragesWholeBoxesAndThePartOfTheLastOne) {
    RowShrinker shrinker(QSize(5, 3), QSize(2, 1), QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y) shrinker.addRow(Row(y).data());
    const QImage& image = shrinker.result();
    ASSERT_EQ(image.size(), QSize(3, 1)) << "factors 2 and 3: never less than the target, under twice it";
    EXPECT_EQ(qRed(image.pixel(0, 0)), 105);  // x 0..1, y 0..2
    EXPECT_EQ(qRed(image.pixel(1, 0)), 125);  // x 2..3
    EXPECT_EQ(qRed(image.pixel(2, 0)), 140);  // x 4 alone
}

// 5 / 8 and 2 / 8 round down to 0 and are raised to 1. The third row would be a result row 2,
// which the image lacks.
TEST(RowShrinker, AtTheTargetOrBelowItPassesPixelsThroughAndIgnoresExtraRows) {
    RowShrinker shrinker(QSize(5, 2), QSize(8, 8), QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y) shrinker.addRow(Row(y).data());
    const QImage& image = shrinker.result();
    ASSERT_EQ(image.size(), QSize(5, 2));
    EXPECT_EQ(image.pixel(3, 1), qRgb(130, 0, 0));
}

}  // namespace
}  // namespace platform
