/*
 * Reads bitmap headers out of record bytes and decodes the pixels later, at the size a caller asks
 * for. ReadDib and ReadPackedDib parse a header, attach the pixel bytes and pass both through
 * Complete, which turns away plain bitmaps with too few bytes. A platform::Error ends here as an
 * empty optional or a null QImage.
 */
#include "platform/metafile/bitmaps.h"

#include "platform/core/error.h"

#include <algorithm>
#include <limits>

namespace metafile {
namespace {

constexpr std::int64_t kMaxTileSide = 1024;
constexpr std::int64_t kMaxSide = std::numeric_limits<int>::max();

// Records give a bitmap's pixels their own size, so rows that are not all
// there mean a damaged record: it is left out, not drawn half black.
std::optional<DibBits> Complete(DibBits dib) {
    const platform::DibLayout& l = dib.layout;
    const bool plain = l.encoding == platform::DibEncoding::Plain;
    // Dividing by the height avoids the overflow that stride times height could cause, but needs a
    // nonzero height. With 10 bytes and 3 rows the quotient is 3, so a stride of 4 is refused.
    if (plain && l.stride() > static_cast<std::int64_t>(dib.pixels.size()) / l.height) return std::nullopt;
    return dib;
}

}  // namespace

QSize DibBits::size() const {
    return {static_cast<int>(std::min(layout.width, kMaxSide)), static_cast<int>(std::min(layout.height, kMaxSide))};
}

QImage DibBits::decode(QSize size, const std::stop_token& stop) const {
    try {
        return platform::DecodeDib(layout, pixels, size, alpha, stop);
    } catch (const platform::Error&) { return {}; }
}

std::optional<DibBits> ReadDib(Bytes info, Bytes bits, platform::DibAlpha alpha) {
    try {
        return Complete(DibBits{platform::ParseDibInfo(info), bits, alpha});
    } catch (const platform::Error&) { return std::nullopt; }
}

std::optional<DibBits> ReadPackedDib(Bytes dib) {
    try {
        const platform::DibLayout layout = platform::ParseHeaderlessDib(dib);
        return Complete(DibBits{layout, platform::Slice(dib, static_cast<std::uint64_t>(layout.pixelOffset))});
    } catch (const platform::Error&) { return std::nullopt; }
}

QSize PatternTileSize(const DibBits& dib) {
    // Each side is clamped on its own, so 3000 by 20 becomes 1024 by 20.
    const auto side = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, 1, kMaxTileSide)); };
    return {side(dib.layout.width), side(dib.layout.height)};
}

QImage PatternTile(const std::optional<DibBits>& dib, const std::stop_token& stop) {
    if (!dib) return {};
    return dib->decode(PatternTileSize(*dib), stop);
}

}  // namespace metafile
