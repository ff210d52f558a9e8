#include "main_window/shown_picture.h"

#include "main_window/form1_test_support.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

namespace main_window {
namespace {

// 153 pixels at 15 twips each; a picture larger than this is fitted to 2235 twips, 149 pixels.
const QSizeF kBox(2295, 2295);

TEST(ShownPixels, AsThePreviewDrawsTheFittedPicture) {
    const struct {
        QSizeF natural;
        qreal ratio;
        QSize pixels;
    } cases[] = {
        {{1500, 1200}, 1, {100, 80}},     // fits: natural size
        {{9600, 7200}, 1, {149, 112}},    // 2235 x 1676.25 twips
        {{9600, 7200}, 2, {298, 224}},    // at twice the density
        {{4500, 9000}, 1.5, {113, 224}},  // 1117.5 x 2235 twips: 74.5 -> 75 pixels, then 112.5 -> 113
        {{2295, 2295}, 1, {153, 153}},
        {{245880, 240}, 1, {149, 1}},  // 16392 x 16 pixels: a side under a pixel still shows one
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShownPixels(c.natural, kBox, c.ratio), c.pixels) << c.natural.width() << " @" << c.ratio;
    }
}

TEST(LoadShownPicture, DrawsAtTheShownSizeOrFailsAsTheLoaderDoes) {
    const test_support::TempDir dir;
    const ShownPicture shown = LoadShownPicture({dir.write("wide.bmp", testing::Bmp(640, 480)), kBox, 1});
    ASSERT_FALSE(shown.Failed());
    EXPECT_EQ(shown.picture->naturalTwips(), QSizeF(9600, 7200));
    EXPECT_EQ(shown.picture->render(QSize(149, 112), {}).size(), QSize(149, 112));
    const QByteArray cut = testing::Bmp(640, 480).left(60);
    EXPECT_TRUE(LoadShownPicture({dir.write("cut.bmp", cut), kBox, 1}).Failed())
        << "the header reads, not one row of the pixels";
    EXPECT_TRUE(LoadShownPicture({dir.file("missing.bmp"), kBox, 1}).Failed());
    EXPECT_TRUE(ShownPicture{}.Failed()) << "what work that throws gives";
}

}  // namespace
}  // namespace main_window
