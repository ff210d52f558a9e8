#include "platform/picture/test_pixels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace test_pixels {

QImage RenderOnDirtyHeap(const platform::Picture& picture, QSize size) {
    std::vector<void*> blocks;
    for (std::size_t bytes = 16; bytes <= 256 * 1024; bytes *= 2) {
        for (int i = 0; i < 8; ++i) {
            void* block = std::malloc(bytes);
            std::memset(block, 0xA5, bytes);
            blocks.push_back(block);
        }
    }
    for (void* block : blocks) std::free(block);
    return picture.render(size, {});
}

void ExpectPixels(const QImage& image, const std::function<QRgb(int x, int y)>& want) {
    int wrong = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb got = image.pixel(x, y);
            const QRgb expected = want(x, y);
            const bool same = qAlpha(expected) == 0 ? qAlpha(got) == 0 : got == expected;
            if (!same && ++wrong <= 3)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got << " instead of " << expected;
        }
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace test_pixels
