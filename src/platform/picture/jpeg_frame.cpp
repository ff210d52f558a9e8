#include "platform/picture/jpeg_frame.h"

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

int U16be(ByteView b, std::int64_t at) { return b.u8(at) << 8 | b.u8(at + 1); }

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

std::vector<Sampling> ReadComponents(ByteView b, std::int64_t at, int count) {
    std::vector<Sampling> components;
    for (int i = 0; i < count; ++i) {
        const int factors = b.u8(at + 3 * i + 1);
        const Sampling s{factors >> 4, factors & 15};
        if (s.horizontal < 1 || s.horizontal > 4 || s.vertical < 1 || s.vertical > 4)
            throw Error("The JPEG's sampling factors are not valid");
        components.push_back(s);
    }
    return components;
}

}  // namespace

JpegFrame ReadJpegFrame(ByteView b) {
    JpegFrame frame;
    std::vector<Sampling> components;
    bool wholeImage = false;
    // Entropy-coded data between markers is stepped over byte by byte.
    for (std::int64_t pos = 2; b.has(pos, 4) && !wholeImage;) {
        const int marker = b.u8(pos + 1);
        if (b.u8(pos) != 0xFF || marker == 0xFF || StandsAlone(marker)) {
            pos += b.u8(pos) == 0xFF && marker != 0xFF ? 2 : 1;
            continue;
        }
        if (marker == kEndOfImage) break;
        const std::int64_t segment = pos + 4;
        if (IsFrameMarker(marker) && components.empty()) {
            frame.height = U16be(b, segment + 1);
            frame.width = U16be(b, segment + 3);
            components = ReadComponents(b, segment + 6, b.u8(segment + 5));
            if (components.empty()) throw Error("The JPEG's frame has no components");
            wholeImage = IsProgressive(marker);
        } else if (marker == kStartOfScan && !components.empty() && b.has(segment, 1)) {
            wholeImage = b.u8(segment) < static_cast<int>(components.size());
        }
        pos += 2 + U16be(b, pos + 2);
    }
    if (components.empty()) throw Error("The JPEG has no frame header");
    if (wholeImage) frame.wholeImageBytes = CoefficientBytes(frame.width, frame.height, components);
    return frame;
}

}  // namespace platform
