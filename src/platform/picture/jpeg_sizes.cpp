#include "platform/core/error.h"
#include "platform/picture/jpeg_decoder.h"
#include "platform/picture_type/picture.h"

#include <unistd.h>

#include <algorithm>

namespace platform {
namespace {

// A whole-image decode holds its coefficients whatever the file's size up to
// half the memory bound, as the rest of the decode needs room beside them;
// beyond, only when the file is at least this fraction of them. Real photos
// are a tenth or more (a smooth one at low quality a thirtieth); a flat
// picture padded with junk to pass can be far less, and held a 2 MB file's
// frame of 512 MiB at a looser fraction.
constexpr std::int64_t kFreeCoefficientBytes = kMaxDecodedBytes / 2;
constexpr std::int64_t kMaxCoefficientsPerFileByte = 64;
// Blocks any frame may claim however little data the file has: a small
// picture coded to almost nothing is no threat.
constexpr std::int64_t kFreeFrameBlocks = 1 << 19;

}  // namespace

QSize JpegScaledSize(QSize natural, unsigned eighths) {
    const auto scaled = [&](int side) { return static_cast<int>((std::int64_t{side} * eighths + 7) / 8); };
    return {scaled(natural.width()), scaled(natural.height())};
}

std::int64_t JpegMemoryBound() {
    static const std::int64_t bound = [] {
        const long pages = ::sysconf(_SC_PHYS_PAGES);
        const long pageSize = ::sysconf(_SC_PAGE_SIZE);
        const std::int64_t share = pages > 0 && pageSize > 0 ? std::int64_t{pages} * pageSize / 8 : 0;
        return std::max(share, kMaxDecodedBytes);
    }();
    return bound;
}

void CheckJpegPlausible(const JpegHeader& header, std::int64_t memoryBound) {
    if (header.dataBytes * 8 + kFreeFrameBlocks < header.blocks)
        throw Error("The JPEG's data is far too short for its picture");
    if (header.wholeImageBytes <= kFreeCoefficientBytes) return;
    if (header.wholeImageBytes > memoryBound || header.wholeImageBytes > header.dataBytes * kMaxCoefficientsPerFileByte)
        throw TooLargeError(header.pixels.width(), header.pixels.height(), memoryBound);
}

}  // namespace platform
