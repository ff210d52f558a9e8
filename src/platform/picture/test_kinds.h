#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

// Writers of small PNG, WebP, TIFF, HEIF, AVIF and JPEG XL files for the tests,
// through Qt's writers and the libraries' own encoders. Orientations are the
// EXIF values 1 to 8.
namespace test_kinds {

// The JPEG with an EXIF segment holding this orientation after its SOI marker.
QByteArray WithJpegOrientation(const QByteArray& jpeg, int orientation);

// A WebP turned extended, with an EXIF chunk holding this orientation.
QByteArray WithWebpOrientation(const QByteArray& webp, int orientation);

// Through Qt's writer of this format; a TIFF's orientation goes into its tag.
QByteArray EncodeWithQt(const QImage& image, const char* format, int orientation = 1);

// A lossless WebP (a VP8L bitstream).
QByteArray LosslessWebp(const QImage& image);

// A lossless WebP of 16 x 16 pixels whose header claims 16384 x 16384 (14 bits each, less one).
QByteArray HugeLosslessWebp();

// An animated WebP of lossless frames on a canvas of `canvas` pixels (by
// default the first frame's size): the first at `firstAt` (even
// coordinates), the others at the top left.
QByteArray AnimatedWebp(const std::vector<QImage>& frames, QSize canvas = {}, QPoint firstAt = {});

// An uncompressed RGB TIFF of these pages; `claimed` replaces the first page's
// stated size when valid (a header that lies).
QByteArray WriteTiffPages(const std::vector<QImage>& pages, QSize claimed = {});

enum class HeifCodec { Hevc, Av1 };

struct HeifDesign {
    HeifCodec codec = HeifCodec::Hevc;
    int orientation = 1;
    QByteArray iccProfile;
    QImage thumbnail;                 // encoded as the primary image's thumbnail
    std::vector<QImage> otherImages;  // top-level images before the primary one
};

QByteArray WriteHeif(const QImage& image, const HeifDesign& design = {});

// An HEVC HEIF whose primary image is a grid of tiles of this size, as
// phones store their photos. The image's sides are multiples of the tile's,
// which are at least 64 (libheif stores a smaller picture as a grid itself).
QByteArray WriteHeifGrid(const QImage& image, QSize tile);

// An AVIF through libavif's encoder (aom), as cameras and converters write
// them: the RGB kept losslessly (identity matrix, 4:4:4) at `depth` bits,
// tagged with the CICP code points, turned by irot (quarter turns
// anticlockwise) and imir (0 top and bottom, 1 left and right; -1 none),
// cropped by clap to `crop` when valid. More than one frame makes a
// sequence without a still image.
struct AvifDesign {
    int depth = 8;
    int primaries = 1, transfer = 13;
    int irot = 0, imir = -1;
    QRect crop;
};
QByteArray WriteAvif(const std::vector<QImage>& frames, const AvifDesign& design = {});

// A 64 x 32 AVIF whose crop box claims 2^31 - 1 pixels a side (a fuzzing
// find); branded as a plain HEIF, libheif reads it instead of libavif.
QByteArray AvifWithLargestCropBox(bool asHeif);

// A lossless JPEG XL; more than one frame makes an animation (alpha when the
// first frame has it).
QByteArray WriteJxl(const std::vector<QImage>& frames, int orientation = 1, const QByteArray& iccProfile = {});
// A lossy JPEG XL (VarDCT) at this distance (1 is visually lossless).
QByteArray WriteLossyJxl(const QImage& image, float distance);
// A lossless JPEG XL whose colour is an encoding of code points (libjxl's
// numbers are H.273's: primaries 1, 9 or 11 with a D65 white; transfer 13,
// 16 PQ or 18 HLG...).
QByteArray WriteCodedJxl(const QImage& image, int primaries, int transfer);

// A JPEG XL of one picture made of these layers, the later drawn over the
// earlier (one smaller than the first at its QImage::offset()), each coded at 1/resampling of its size each way (then
// upsampled back). An alpha channel when the first layer has one.
QByteArray WriteJxlLayers(const std::vector<QImage>& layers, float distance, int resampling = 1);

// The first bytes of a JPEG XL codestream that states this size and nothing more.
QByteArray JxlHeaderClaiming(int side);

// A HEIC written box by box: a primary image that is a grid of `parts`
// tiles of 64 x 64 (as square as it goes), or an overlay of them on a canvas
// of `side` x `side` (no parts: the tile alone), with `thumbnails` thumbnail
// items; every tile and thumbnail is the one HEVC image of the quadrants.
QByteArray HeifOfManyParts(int parts, int thumbnails, int side = 64, bool overlay = false);

// The HEIF with the size its 'ispe' boxes state replaced.
QByteArray WithHeifSize(QByteArray heif, int width, int height);

}  // namespace test_kinds
