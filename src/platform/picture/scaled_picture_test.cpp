#include "platform/picture/image_picture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace platform {
namespace {

// A white picture crossed by one black line a pixel thick.
QImage Lined(QSize size, bool vertical, int at) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int i = 0; i < (vertical ? size.height() : size.width()); ++i)
        image.setPixel(vertical ? at : i, vertical ? i : at, qRgb(0, 0, 0));
    return image;
}

int DarkestGrey(const QImage& image) {
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

// Shrinking averages what each shown pixel covers, so a thin line shows faint
// wherever it falls instead of vanishing between the pixels kept.
TEST(Shrinking, AThinLineStaysVisibleWhereverItFalls) {
    for (int at : {0, 503, 777, 1499}) {
        for (bool vertical : {true, false}) {
            const QImage shown = PictureFromImage(Lined(QSize(1500, 1500), vertical, at))->render(QSize(149, 149), {});
            const int grey = DarkestGrey(shown);
            EXPECT_LT(grey, 250) << at << (vertical ? " vertical" : " horizontal");
            EXPECT_GT(grey, 200) << "a line averaged over ten pixels is faint, not black";
        }
    }
}

}  // namespace
}  // namespace platform
