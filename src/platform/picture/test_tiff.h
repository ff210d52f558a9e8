#pragma once

#include <QByteArray>

#include <cstdint>
#include <functional>

// TIFF files for the tests, through libtiff's own writer.
namespace test_tiff {

struct TiffDesign {
    int width = 8;
    int height = 8;
    int samples = 3;
    int bits = 8;
    int photometric = 2;   // PHOTOMETRIC_RGB
    int compression = 1;   // COMPRESSION_NONE
    int alpha = 0;         // 0 none, else the EXTRASAMPLE kind of the last sample
    bool planar = false;   // one plane per sample
    int tileSide = 0;      // tiles of this side (a multiple of 16), else strips
    int rowsPerStrip = 0;  // 0: libtiff's default
    bool bigTiff = false;
    int orientation = 1;
    int jpegQuality = 90;
    // The sample of channel `c` of pixel (x, y), of `bits` bits.
    std::function<std::uint32_t(int x, int y, int c)> sample;
};

QByteArray WriteTiff(const TiffDesign& design);

// A classic little-endian TIFF with this tag of its first directory made a
// LONG of this value (a header that lies).
QByteArray WithTag(const QByteArray& tiff, int tag, std::uint32_t value);

}  // namespace test_tiff
