#include "platform/picture/jpeg_frame.h"

#include "platform/core/error.h"

#include <algorithm>
#include <vector>

namespace platform {
namespace {

constexpr int kStartOfScan = 0xDA;
constexpr int kEndOfImage = 0xD9;
constexpr std::int64_t kBlockBytes = 64 * 2;  // one 8 x 8 block of 16-bit coefficients

struct Sampling {
    int horizontal = 0;
    int vertical = 0;
};

bool IsFrameMarker(int marker) { return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC; }
bool IsProgressive(int marker) { return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE; }
// Markers without a length: stuffed zeros, restarts and TEM.
bool StandsAlone(int marker) { return marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

// Fields at offsets the segment lengths gave; one past the end leaves the frame unreadable.
int U8(Bytes b, std::int64_t at) {
    ByteReader r(b, static_cast<std::size_t>(at));
    const int value = r.u8();
    if (!r.ok()) throw Error("The picture's data ends too early");
    return value;
}

int U16be(Bytes b, std::int64_t at) { return U8(b, at) << 8 | U8(b, at + 1); }

bool Has(Bytes b, std::int64_t at, std::int64_t length) { return at + length <= static_cast<std::int64_t>(b.size()); }

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return (a + b - 1) / b; }

// As the decoder sizes its coefficient arrays: each component in blocks,
// rounded up to whole sampling units.
std::int64_t CoefficientBytes(std::int64_t width, std::int64_t height, const std::vector<Sampling>& components) {
    int maxH = 1, maxV = 1;
    for (const Sampling& s : components) {
        maxH = std::max(maxH, s.horizontal);
        maxV = std::max(maxV, s.vertical);
    }
    std::int64_t bytes = 0;
    for (const Sampling& s : components) {
        const std::int64_t blocksWide = CeilDiv(CeilDiv(width * s.horizontal, maxH * 8), s.horizontal) * s.horizontal;
        const std::int64_t blocksHigh = CeilDiv(CeilDiv(height * s.vertical, maxV * 8), s.vertical) * s.vertical;
        bytes += blocksWide * blocksHigh * kBlockBytes;
    }
    return bytes;
}

std::vector<Sampling> ReadComponents(Bytes b, std::int64_t at, int count) {
    std::vector<Sampling> components;
    for (int i = 0; i < count; ++i) {
        const int factors = U8(b, at + 3 * i + 1);
        const Sampling s{factors >> 4, factors & 15};
        if (s.horizontal < 1 || s.horizontal > 4 || s.vertical < 1 || s.vertical > 4)
            throw Error("The JPEG's sampling factors are not valid");
        components.push_back(s);
    }
    return components;
}

}  // namespace

JpegFrame ReadJpegFrame(Bytes b) {
    JpegFrame frame;
    std::vector<Sampling> components;
    bool wholeImage = false;
    // Entropy-coded data between markers is stepped over byte by byte.
    for (std::int64_t pos = 2; Has(b, pos, 4) && !wholeImage;) {
        const int marker = U8(b, pos + 1);
        if (U8(b, pos) != 0xFF || marker == 0xFF || StandsAlone(marker)) {
            pos += U8(b, pos) == 0xFF && marker != 0xFF ? 2 : 1;
            continue;
        }
        if (marker == kEndOfImage) break;
        const std::int64_t segment = pos + 4;
        if (IsFrameMarker(marker) && components.empty()) {
            frame.height = U16be(b, segment + 1);
            frame.width = U16be(b, segment + 3);
            components = ReadComponents(b, segment + 6, U8(b, segment + 5));
            if (components.empty()) throw Error("The JPEG's frame has no components");
            wholeImage = IsProgressive(marker);
        } else if (marker == kStartOfScan && !components.empty() && Has(b, segment, 1)) {
            wholeImage = U8(b, segment) < static_cast<int>(components.size());
        }
        pos += 2 + U16be(b, pos + 2);
    }
    if (components.empty()) throw Error("The JPEG has no frame header");
    if (wholeImage) frame.wholeImageBytes = CoefficientBytes(frame.width, frame.height, components);
    return frame;
}

}  // namespace platform
