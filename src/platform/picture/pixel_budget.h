#pragma once

#include <cstdint>

namespace platform {

// Whether a picture whose decoder visits every pixel, whatever the size shown
// (PNG, TIFF), claims far more pixels than its file could justify. Any
// picture may have 16 M, which decode in about the time a 24 MP JPEG's
// preview takes; beyond, each pixel needs a 32nd of a byte of file. Deflate
// packs up to a thousand bytes into one, so a bomb or a header that lies is
// refused at once, where decoding it would cost seconds; a photo takes a
// byte or more a pixel.
inline bool ClaimsFarMorePixelsThanItsBytes(std::int64_t pixels, std::int64_t fileBytes) {
    constexpr std::int64_t kFreePixels = std::int64_t{16} << 20;
    constexpr std::int64_t kPixelsPerFileByte = 32;
    return pixels > kFreePixels + kPixelsPerFileByte * fileBytes;
}

}  // namespace platform
