#pragma once

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <vector>

// PNG files for the tests, through libspng's encoder, and chunk surgery on them.
namespace test_png {

struct PngDesign {
    int width = 8;
    int height = 8;
    int bitDepth = 8;
    int colourType = 2;  // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    bool interlaced = false;
    // The sample of channel `c` of pixel (x, y), of bitDepth bits (an index for a palette).
    std::function<std::uint32_t(int x, int y, int c)> sample;
    std::vector<std::uint8_t> palette;  // RGB triples
    // tRNS's data as the PNG stores it (alpha per palette entry, or the
    // transparent grey or RGB in 16-bit fields); empty for none.
    QByteArray transparency;
    // Whole chunks (test_bitmaps::PngChunk) written just before the pixels, after tRNS.
    std::vector<QByteArray> extraChunks;
};

QByteArray WritePng(const PngDesign& design);

// The PNG with its chunk of this type moved to just before the chunk of type `before`.
QByteArray MoveChunkBefore(QByteArray png, const char* type, const char* before);

// The offset of the first chunk of this type (its length field); -1 when none.
qsizetype ChunkOffset(const QByteArray& png, const char* type);

// An eXIf chunk's data: a TIFF header and a directory of the one orientation
// tag, then `padding` bytes of nothing.
QByteArray ExifOrientation(int value, int padding = 0);

}  // namespace test_png
