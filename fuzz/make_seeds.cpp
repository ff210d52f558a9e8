// make_seeds FOLDER
// Writes the fuzzers' seed corpora, FOLDER/<target>/<name>, with the tests'
// own file writers: one small file of each variant the decoders know, so the
// fuzzers start from every branch instead of finding each header by chance.

#include "platform/metafile/gdi_constants.h"
#include "platform/metafile/test_writer.h"
#include "platform/picture/test_bitmaps.h"
#include "platform/picture/test_kinds.h"
#include "platform/picture/test_png.h"
#include "platform/picture/test_tiff.h"
#include "platform/registry/hive_format.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>

#include <cstdio>
#include <map>

namespace {

using metafile::testing::EmfWriter;
using metafile::testing::Fields;
using metafile::testing::WmfWriter;
using test_bitmaps::BitmapDesign;

using Seeds = std::map<QString, QByteArray>;

// Each function ending in Seeds returns a map from file name to file bytes, built in memory by the
// test writers from a few shared pictures and kPalette. Main creates the GUI application first, as
// fonts, painting and Qt's image plugins need it, then builds all the corpora and hands them one
// by one to WriteSeeds. PictureSeeds is made last in kind, from the other functions: it takes one
// file from several of them, chosen by name order.
const std::vector<QRgb> kPalette = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};

// Gives the raw stored value of a pixel, not a colour: a palette index up to 8 bits, a 5-5-5 word
// at 16 bits, and a 0xRRGGBB number above that. In the last two cases even squares are red and odd
// ones blue, and the top byte of a 32-bit pixel stays 0.
quint32 Checker(int x, int y, int bitCount) {
    const quint32 even = (x + y) % 2 == 0;
    if (bitCount <= 8) return even ? 1 : 2;
    if (bitCount == 16) return even ? 0x7C00 : 0x001F;
    return even ? 0xFF0000 : 0x0000FF;
}

// A 5 by 3 picture: five pixels take 5 bytes at 8 bits and 15 at 24, neither a multiple of four,
// so the rows need the padding BMP prescribes. Other designs start from this one and change
// fields.
BitmapDesign Plain(int bitCount, int headerSize = 40, bool topDown = false) {
    BitmapDesign s;
    s.headerSize = headerSize;
    s.width = 5;
    // A negative height is how BMP marks rows stored from the top down. The same flag goes to
    // PackRows below, so the header and the row order agree.
    s.height = topDown ? -3 : 3;
    s.bitCount = bitCount;
    if (bitCount <= 8) {
        s.palette = kPalette;
        // States that four colours follow; with 0 here, an 8-bit bitmap would be taken to have the
        // full 256.
        s.colorsUsed = static_cast<std::uint32_t>(kPalette.size());
    }
    s.pixels =
        test_bitmaps::PackRows(5, 3, bitCount, topDown, [bitCount](int x, int y) { return Checker(x, y, bitCount); });
    return s;
}

// Compression 1 is RLE8 and takes 8-bit pixels; the other value used here, 2, is RLE4 and takes
// 4-bit ones. Both share one byte stream but read it differently: the literal of three pixels
// takes the bytes 2, 3, 1 and a padding 0 in RLE8, while in RLE4 it fits in 2 and 3, leaving 1, 0
// as a run of one.
BitmapDesign Rle(int compression) {
    BitmapDesign s;
    s.width = 6;
    s.height = 3;
    s.bitCount = compression == 1 ? 8 : 4;
    s.compression = compression;
    s.palette = kPalette;
    s.colorsUsed = static_cast<std::uint32_t>(kPalette.size());
    // A run, a literal, a delta, end of line, a run, end of bitmap.
    const char stream[] = {4, 1, 0, 3, 2, 3, 1, 0, 0, 2, 1, 1, 0, 0, 6, 2, 0, 1};
    // The delta moves one row on and the end of line another, so the run of six fills the third
    // and last row and the second is never written. The length comes from sizeof, as the stream
    // contains zero bytes.
    s.pixels = QByteArray(stream, sizeof stream);
    return s;
}

// The masks reinterpret the pixels Plain has packed rather than repacking them. With 5-6-5 masks,
// the even value 0x7C00 reads as red 15 of 31 and green 32 of 63, no longer pure red.
BitmapDesign Bitfields(int bitCount, std::vector<quint32> masks, int headerSize = 40) {
    BitmapDesign s = Plain(bitCount, headerSize);
    // Compression 6 announces four masks after a 40-byte header, 3 the usual three; larger headers
    // have room for the alpha mask in themselves and keep 3. The count must be read before the
    // masks are moved away on the next line.
    s.compression = masks.size() == 4 && headerSize == 40 ? 6 : 3;
    s.masks = std::move(masks);
    return s;
}

Seeds BitmapSeeds() {
    Seeds seeds;
    for (int bits : {1, 4, 8, 24, 32}) seeds[QString("plain-%1.bmp").arg(bits)] = WriteBitmap(Plain(bits));
    seeds["plain-16.bmp"] = WriteBitmap(Plain(16));
    // The second argument picks the header generation by its size: 12 for the core header, 64 for
    // OS/2, 108 for V4 and 124 for V5, against the usual 40.
    seeds["core-8.bmp"] = WriteBitmap(Plain(8, 12));
    seeds["os2-4.bmp"] = WriteBitmap(Plain(4, 64));
    seeds["v4-24.bmp"] = WriteBitmap(Plain(24, 108));
    seeds["v5-top-down-8.bmp"] = WriteBitmap(Plain(8, 124, true));
    seeds["rle8.bmp"] = WriteBitmap(Rle(1));
    seeds["rle4.bmp"] = WriteBitmap(Rle(2));
    seeds["bitfields-565.bmp"] = WriteBitmap(Bitfields(16, {0xF800, 0x07E0, 0x001F}));
    seeds["bitfields-alpha-32.bmp"] = WriteBitmap(Bitfields(32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}));
    seeds["bitfields-in-v5-header.bmp"] = WriteBitmap(Bitfields(32, {0xFF000000, 0xFF0000, 0xFF00, 0xFF}, 124));
    BitmapDesign dib = Plain(8);
    // Without the "BM" file header the bitmap fuzzer passes false to LoadBitmapPicture, so these
    // two seeds reach the path for bare DIBs.
    dib.fileHeader = false;
    seeds["headerless-8.dib"] = WriteBitmap(dib);
    BitmapDesign rleDib = Rle(1);
    rleDib.fileHeader = false;
    seeds["headerless-rle8.rle"] = WriteBitmap(rleDib);
    return seeds;
}

Seeds IconSeeds() {
    using test_bitmaps::IconDib;
    using test_bitmaps::IconPng;
    using test_bitmaps::WriteIcon;
    // The leading number is the directory's type, 1 for icons and 2 for cursors. The three entries
    // of depths.ico share one size, so size alone cannot decide between them.
    return {
        {"dib-and-png.ico", WriteIcon(1, {IconDib(8, kPalette[0]), IconPng(16, kPalette[1])})},
        {"depths.ico", WriteIcon(1, {IconDib(8, kPalette[2], 4), IconDib(8, kPalette[3], 8), IconDib(8, kPalette[0])})},
        {"cursor.cur", WriteIcon(2, {IconDib(8, kPalette[1], 1)})},
    };
}

// Six tiles of 4 by 4 cover the whole picture, so nothing of the uninitialised image shows. The
// index follows the diagonal: the first row uses colours 0, 1, 2 and the second 1, 2, 3, so all
// four appear.
QImage Checkerboard() {
    QImage image(12, 8, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int y = 0; y < 8; y += 4)
        for (int x = 0; x < 12; x += 4)
            painter.fillRect(x, y, 4, 4, QColor(kPalette[static_cast<std::size_t>((x + y) / 4 % 4)]));
    return image;
}

// WMF stores many arguments in reverse, which the field lists here follow: a rectangle is bottom,
// right, top, left, and the text's position is y then x, so "Hello" stands at x 10, y 40.
QByteArray FontAndTextWmf() {
    WmfWriter w;
    w.window(0, 0, 200, 100);
    // The record holds five 16-bit numbers from height to weight, eight single-byte settings and a
    // face name of exactly 32 bytes, hence the padding. The first of the eight bytes turns on
    // italics.
    w.record(metafile::wmf::kCreateFontIndirect, Fields()
                                                     .i16s({-20, 0, 0, 0, 700})
                                                     .bytes(QByteArray("\x01\x00\x00\x00\x00\x00\x00\x00", 8))
                                                     .bytes(QByteArray("Sans").leftJustified(32, '\0')));
    w.select(0);
    w.record(metafile::wmf::kSetTextColor, Fields().color(Qt::blue));
    // The string is padded to an even length because WMF records are counted in 16-bit words; the
    // 5 before it counts the characters without the padding.
    w.record(metafile::wmf::kTextOut, Fields().u16(5).bytes("Hello").pad(2).i16s({40, 10}));
    w.record(metafile::wmf::kSaveDc).record(metafile::wmf::kIntersectClipRect, Fields().i16s({90, 190, 10, 10}));
    // The ellipse is drawn while the clip is in force; -1 then restores the state saved last,
    // which lifts it.
    w.record(metafile::wmf::kEllipse, Fields().i16s({90, 190, 10, 10}))
        .record(metafile::wmf::kRestoreDc, Fields().i16(-1));
    return w.plain();
}

QByteArray ShapesWmf() {
    WmfWriter w;
    // WMF objects have no handles of their own: they take the lowest free slot as they are
    // created, so the brush is 0 and the pen 1. Creating another object before these would shift
    // both numbers.
    w.window(0, 0, 100, 100).brush(Qt::blue).pen(Qt::red, 3).select(0).select(1);
    w.record(metafile::wmf::kPolygon, Fields().u16(3).i16s({10, 10, 90, 10, 50, 90}));
    // Two polygons: their number, then the point count of each, then all six points in one list as
    // x, y pairs.
    w.record(metafile::wmf::kPolyPolygon,
             Fields().u16(2).u16(3).u16(3).i16s({0, 0, 20, 0, 10, 20, 50, 50, 70, 50, 60, 70}));
    w.record(metafile::wmf::kMoveTo, Fields().i16s({5, 5})).record(metafile::wmf::kLineTo, Fields().i16s({95, 95}));
    // The first four numbers are the two radial points, each y before x, followed by the bounding
    // box from 10 to 90.
    w.record(metafile::wmf::kPie, Fields().i16s({0, 100, 50, 0, 90, 90, 10, 10}));
    w.record(metafile::wmf::kRoundRect, Fields().i16s({10, 10, 80, 80, 20, 20}));
    w.record(metafile::wmf::kDeleteObject, Fields().u16(0));
    return w.placeable(QRect(0, 0, 100, 100), 96);
}

QByteArray BitmapWmf() {
    WmfWriter w;
    w.window(0, 0, 100, 100);
    // The two bitmap records differ in layout: this one has a 16-bit colour usage word between the
    // raster operation and the source size, and the next has none. Both then give height before
    // width and y before x, source first.
    w.record(metafile::wmf::kStretchDib,
             Fields()
                 .u32(0x00CC0020)
                 .u16(0)
                 .i16s({2, 2, 0, 0, 40, 40, 10, 10})
                 .bytes(metafile::testing::Dib(24, {{Qt::red, Qt::green}, {Qt::blue, Qt::white}})));
    w.record(metafile::wmf::kDibStretchBlt,
             Fields()
                 .u32(0x00CC0020)
                 .i16s({2, 2, 0, 0, 50, 50, 40, 40})
                 .bytes(metafile::testing::Dib(1, {{Qt::black, Qt::white}}, {Qt::black, Qt::white})));
    // With 1440 units to the inch a unit is one twip, so this picture is far smaller than the
    // shapes one, where 100 units at 96 to the inch make 1500 twips.
    return w.placeable(QRect(0, 0, 100, 100), 1440);
}

Seeds WmfSeeds() {
    return {{"shapes-placeable.wmf", ShapesWmf()},
            {"font-and-text-plain.wmf", FontAndTextWmf()},
            {"bitmaps.wmf", BitmapWmf()}};
}

// Gives two bytes for each UTF-16 unit, in the machine's byte order and without a terminator. The
// constructor copies them, so the result may outlive the text.
QByteArray Utf16(const QString& text) {
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

QByteArray TextEmf() {
    EmfWriter w;
    w.record(metafile::emf::kExtCreateFontIndirectW, Fields()
                                                         .u32(1)
                                                         .i32s({-24, 0, 0, 0, 400})
                                                         .bytes(QByteArray("\x00\x01\x00\x00\x00\x00\x00\x00", 8))
                                                         .bytes(Utf16("Sans").leftJustified(64, '\0')));
    // EMF object numbers are chosen by the file and start at 1, since 0 stands for the metafile
    // itself.
    w.select(1);
    const QString text = "Hi EMF";
    Fields dx;
    // One advance for each character, as the record requires: six times 14 units here.
    for (int i = 0; i < text.size(); ++i) dx.i32(14);
    // The two offsets, 76 and 76 + 12, count from the start of the record, including its 8 bytes
    // of type and size. The fixed fields end at 76, where the text begins; its six characters take
    // 12 bytes, so the advances start at 88. A longer or shorter text needs the second offset
    // changed, and an odd length needs padding to keep the advances on a multiple of four.
    w.record(metafile::emf::kExtTextOutW, Fields()
                                              .i32s({0, 0, 0, 0})
                                              .u32(1)
                                              .f32(1)
                                              .f32(1)
                                              .i32s({20, 40})
                                              .u32(text.size())
                                              .u32(76)
                                              .u32(0)
                                              .i32s({0, 0, 0, 0})
                                              .u32(76 + 12)
                                              .bytes(Utf16(text))
                                              .bytes(dx));
    // EMF frames are in hundredths of a millimetre, so 5292 by 2646 is about 200 by 100 pixels at
    // 96 dpi. The two-point QRect gives exactly these edges; the width and height form would end
    // one unit short.
    return w.file(QRect(QPoint(0, 0), QPoint(5292, 2646)));
}

QByteArray ShapesEmf() {
    EmfWriter w;
    w.brush(1, Qt::green).select(1).pen(2, Qt::black, 2).select(2);
    // The path has to be opened, closed and ended in this order before it can be painted: the
    // drawing records in between add to the path instead of showing.
    w.record(metafile::emf::kBeginPath).record(metafile::emf::kMoveToEx, Fields().i32s({10, 10}));
    w.record(metafile::emf::kLineTo, Fields().i32s({90, 50})).record(metafile::emf::kCloseFigure);
    w.record(metafile::emf::kEndPath).record(metafile::emf::kStrokeAndFillPath, Fields().i32s({0, 0, 0, 0}));
    w.record(metafile::emf::kPolygon, Fields().i32s({0, 0, 0, 0}).u32(3).i32s({10, 90, 50, 10, 90, 90}));
    w.record(metafile::emf::kPolyBezier16, Fields().i32s({0, 0, 0, 0}).u32(4).i16s({0, 0, 30, 90, 60, -20, 90, 60}));
    // The matrix halves and then shifts by 10, so the rectangle from 10 to 90 below lands at 15 to
    // 55. Mode 2 multiplies it with the current transform instead of replacing that, and the
    // restore undoes it.
    w.record(metafile::emf::kSaveDc)
        .record(metafile::emf::kModifyWorldTransform,
                Fields().f32(0.5f).f32(0).f32(0).f32(0.5f).f32(10).f32(10).u32(2));
    w.rect(10, 10, 90, 90).record(metafile::emf::kRestoreDc, Fields().i32(-1));
    return w.file(QRect(QPoint(0, 0), QPoint(2646, 2646)));
}

QByteArray BitmapEmf() {
    EmfWriter w;
    const QByteArray dib = metafile::testing::Dib(8, {{Qt::red, Qt::blue}}, {Qt::red, Qt::blue});
    w.record(metafile::emf::kStretchDiBits, metafile::testing::StretchDiBitsFields({10, 10, 30, 30}, {2, 1}, dib));
    return w.file(QRect(QPoint(0, 0), QPoint(2646, 2646)));
}

Seeds EmfSeeds() {
    return {{"shapes.emf", ShapesEmf()}, {"font-and-text.emf", TextEmf()}, {"bitmap.emf", BitmapEmf()}};
}

// Twice as wide as high, so a quarter turn shows in the size: 16 by 8 becomes 8 by 16.
QImage Quarters() { return test_bitmaps::Quadrants(QSize(16, 8)); }

Seeds HeifSeeds() {
    using test_kinds::HeifCodec;
    using test_kinds::HeifDesign;
    HeifDesign rotated;
    rotated.orientation = 6;
    HeifDesign av1;
    av1.codec = HeifCodec::Av1;
    av1.orientation = 5;
    HeifDesign withThumbnail;
    withThumbnail.thumbnail = test_bitmaps::Quadrants(QSize(8, 4));
    HeifDesign tagged;
    tagged.iccProfile = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    tagged.otherImages = {Quarters()};
    return {{"rotated.heic", test_kinds::WriteHeif(Quarters(), rotated)},
            {"transposed.avif", test_kinds::WriteHeif(Quarters(), av1)},
            {"thumbnail.heic", test_kinds::WriteHeif(test_bitmaps::Quadrants(QSize(32, 16)), withThumbnail)},
            {"display-p3-two-images.heic", test_kinds::WriteHeif(Quarters(), tagged)},
            {"grid-of-100-tiles.heic", test_kinds::HeifOfManyParts(100, 2)}};
}

Seeds AvifSeeds() {
    using test_kinds::AvifDesign;
    AvifDesign turned;
    turned.depth = 10;
    turned.irot = 1;
    turned.imir = 0;
    AvifDesign cropped;
    cropped.crop = QRect(4, 2, 8, 4);
    AvifDesign hdr;
    hdr.depth = 12;
    hdr.primaries = 9;
    hdr.transfer = 16;
    QImage fading = Quarters().convertToFormat(QImage::Format_ARGB32);
    for (int x = 0; x < fading.width(); ++x) fading.setPixel(x, 0, qRgba(200, 60, 40, x * 16));
    return {{"plain.avif", test_kinds::WriteAvif({Quarters()})},
            {"turned-mirrored-10-bits.avif", test_kinds::WriteAvif({Quarters()}, turned)},
            {"cropped.avif", test_kinds::WriteAvif({Quarters()}, cropped)},
            {"bt2020-pq-12-bits.avif", test_kinds::WriteAvif({Quarters()}, hdr)},
            {"with-alpha.avif", test_kinds::WriteAvif({fading})},
            {"sequence.avis", test_kinds::WriteAvif({Quarters(), Checkerboard().scaled(16, 8)})},
            {"largest-crop-box.avif", test_kinds::AvifWithLargestCropBox(false)},
            {"largest-crop-box.heif", test_kinds::AvifWithLargestCropBox(true)}};
}

Seeds JxlSeeds() {
    return {{"plain.jxl", test_kinds::WriteJxl({Quarters()})},
            {"rotated.jxl", test_kinds::WriteJxl({Quarters()}, 8)},
            {"display-p3.jxl", test_kinds::WriteJxl({Quarters()}, 1, QColorSpace(QColorSpace::DisplayP3).iccProfile())},
            {"two-frames.jxl", test_kinds::WriteJxl({Quarters(), Checkerboard().scaled(16, 8)})},
            {"upsampled-layers.jxl",
             test_kinds::WriteJxlLayers({Quarters().scaled(256, 128), Checkerboard().scaled(256, 128)}, 2, 8)}};
}

test_tiff::TiffDesign Tiff(int samples, int bits, int compression,
                           const std::function<void(test_tiff::TiffDesign&)>& set = {}) {
    test_tiff::TiffDesign design;
    design.width = 16;
    design.height = 16;
    design.samples = samples;
    design.bits = bits;
    design.photometric = samples == 1 ? 1 : 2;  // grey or RGB
    design.compression = compression;
    design.rowsPerStrip = 4;
    design.sample = [bits](int x, int y, int c) {
        return static_cast<std::uint32_t>((x * 5 + y * 3 + c) % (1 << bits));
    };
    if (set) set(design);
    return design;
}

Seeds TiffSeeds() {
    using test_tiff::TiffDesign;
    using test_tiff::WriteTiff;
    return {
        {"qt-rotated.tif", test_kinds::EncodeWithQt(Quarters(), "tiff", 6)},
        {"two-pages.tif", test_kinds::WriteTiffPages({Quarters(), Checkerboard()})},
        {"rgba-16-planar.tif", WriteTiff(Tiff(4, 16, 1, [](TiffDesign& d) { d.planar = true, d.alpha = 2; }))},
        {"rgb-16-tiles-deflate.tif", WriteTiff(Tiff(3, 16, 8, [](TiffDesign& d) { d.tileSide = 16; }))},
        {"rgb-lzw-bigtiff.tif", WriteTiff(Tiff(3, 8, 5, [](TiffDesign& d) { d.bigTiff = true; }))},
        {"fax-g4.tif", WriteTiff(Tiff(1, 1, 4, [](TiffDesign& d) { d.photometric = 0; }))},
        {"grey-4.tif", WriteTiff(Tiff(1, 4, 32773))},  // PackBits
        {"jpeg-ycbcr.tif", WriteTiff(Tiff(3, 8, 7, [](TiffDesign& d) { d.photometric = 6, d.rowsPerStrip = 16; }))}};
}

test_png::PngDesign Png(int colourType, int bitDepth, const std::function<void(test_png::PngDesign&)>& set = {}) {
    test_png::PngDesign design;
    design.colourType = colourType;
    design.bitDepth = bitDepth;
    design.sample = [bitDepth](int x, int y, int c) {
        return static_cast<std::uint32_t>((x * 5 + y * 3 + c) % (1 << bitDepth));
    };
    if (set) set(design);
    return design;
}

Seeds PngSeeds() {
    using test_bitmaps::PngChunk;
    using test_png::PngDesign;
    using test_png::WritePng;
    const QByteArray exif("MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 26);
    return {
        {"grey-1.png", WritePng(Png(0, 1))},
        {"rgb-16-keyed.png", WritePng(Png(2, 16, [](PngDesign& d) { d.transparency = QByteArray(6, '\1'); }))},
        {"palette-2-transparent.png", WritePng(Png(3, 2,
                                                   [](PngDesign& d) {
                                                       d.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
                                                       d.transparency = QByteArray("\xFF\x00", 2);
                                                   }))},
        {"rgba-16-interlaced.png", WritePng(Png(6, 16, [](PngDesign& d) { d.interlaced = true; }))},
        {"grey-alpha-cicp-exif.png",
         WritePng(Png(4, 8,
                      [&](PngDesign& d) {
                          d.extraChunks = {PngChunk("cICP", QByteArray("\x09\x10\x00\x01", 4)), PngChunk("eXIf", exif)};
                      }))},
        {"rgb-gamma-chromaticities.png", WritePng(Png(2, 8,
                                                      [](PngDesign& d) {
                                                          d.extraChunks = {
                                                              PngChunk("gAMA", QByteArray("\0\0\xB1\x8F", 4)),
                                                              PngChunk("cHRM", QByteArray(32, '\x10'))};
                                                      }))},
    };
}

Seeds WebpSeeds() {
    QImage fading = Quarters().convertToFormat(QImage::Format_ARGB32);
    // Alpha falls by 15 a column, from 255 at the left to 30 at column 15. A picture wider than 18
    // columns would take it below zero and spoil the shifted value. The format is not
    // premultiplied, so the colours can stay as they are.
    for (int x = 0; x < fading.width(); ++x)
        for (int y = 0; y < fading.height(); ++y)
            fading.setPixel(x, y, (fading.pixel(x, y) & 0xFFFFFF) | (255 - x * 15) << 24);
    QImage tagged = Quarters();
    tagged.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    return {{"lossy.webp", test_kinds::EncodeWithQt(Quarters(), "webp")},
            {"lossy-with-alpha.webp", test_kinds::EncodeWithQt(fading, "webp")},
            {"lossless-with-alpha.webp", test_kinds::LosslessWebp(fading)},
            {"animated-first-frame-inside.webp",
             test_kinds::AnimatedWebp({fading, Checkerboard()}, QSize(24, 16), QPoint(4, 2))},
            {"rotated.webp", test_kinds::WithWebpOrientation(test_kinds::EncodeWithQt(Quarters(), "webp"), 6)},
            {"display-p3.webp", test_kinds::EncodeWithQt(tagged, "webp")}};
}

Seeds GifSeeds() {
    using test_bitmaps::GifBlock;
    // The index is captured by value, since the block keeps the function after this call has
    // returned.
    const auto fill = [](QRect rect, int index, int disposal = 0, int delay = 0) {
        return GifBlock{rect, [index](int, int) { return index; }, disposal, delay};
    };
    // Index 3 is the transparent one, and the pattern gives it to a quarter of the pixels in a
    // row's repeat, so holes are spread over the block.
    GifBlock seeThrough{QRect(3, 2, 10, 9), [](int x, int y) { return (x * 3 + y) % 4; }};
    seeThrough.transparent = 3;
    seeThrough.interlaced = true;
    const GifBlock scattered{QRect(0, 0, 40, 30), [](int x, int y) { return (x * x + 7 * y + x * y / 3) % 4; }};
    return {{"two-frames.gif", test_bitmaps::WriteGif(QSize(6, 4), {kPalette[0], kPalette[2]}, {0, 1})},
            {"interlaced-see-through.gif",
             test_bitmaps::WriteGifBlocks(QSize(20, 12), kPalette, {fill({0, 0, 20, 12}, 0), seeThrough})},
            {"tiles-cleared-and-restored.gif",
             test_bitmaps::WriteGifBlocks(QSize(16, 8), kPalette,
                                          {fill({0, 0, 8, 8}, 1), fill({8, 0, 8, 8}, 2, 2), fill({4, 2, 6, 4}, 3, 3),
                                           fill({0, 0, 3, 3}, 0, 0, 10), fill({0, 0, 16, 8}, 1)})},
            {"scattered.gif", test_bitmaps::WriteGifBlocks(QSize(40, 30), kPalette, {scattered})},
            {"large-screen-small-block.gif",
             test_bitmaps::WriteGifBlocks(QSize(3000, 2000), kPalette, {fill({1000, 700, 30, 20}, 2)})}};
}

Seeds PictureSeeds() {
    Seeds seeds = {
        {"checker.jpg", test_bitmaps::Encode(Checkerboard(), "JPEG")},
        {"checker-progressive.jpg", test_bitmaps::Encode(Checkerboard(), "JPEG", true)},
    };
    seeds["quarters.png"] = test_kinds::EncodeWithQt(Quarters(), "png");
    seeds["interlaced.png"] = PngSeeds()["rgba-16-interlaced.png"];
    seeds["rotated.webp"] = test_kinds::WithWebpOrientation(test_kinds::EncodeWithQt(Quarters(), "webp"), 6);
    for (const Seeds& kind : {BitmapSeeds(), IconSeeds(), GifSeeds(), WmfSeeds(), EmfSeeds(), HeifSeeds(), AvifSeeds(),
                              JxlSeeds(), TiffSeeds()}) {
        const auto first = kind.begin();
        seeds[first->first] = first->second;
    }
    seeds["headerless-8.dib"] = BitmapSeeds()["headerless-8.dib"];
    return seeds;
}

// The first hive holds ordinary settings. The second holds the awkward cases: a key without
// values, a value at the root, quotes and a percent sign in a name, bytes that cannot stand in
// readable text, and one key written in two letter cases.
Seeds HiveSeeds() {
    platform::Hive settings;
    settings.setValue("Software\\Quorvane Preview", "Toolbar", 1, "1");
    settings.setValue("Software\\Quorvane Preview", "Speed", 1, "700");
    settings.setValue("Software\\Quorvane Preview", "CopyPath", 1, "C:\\Pictures");
    platform::Hive odd;
    odd.createKey("Empty\\Key");
    odd.setValue("", "Root value", 4, QByteArray("\x01\x00\x00\x00", 4));
    // The length is given because the data contains a zero byte, at which a plain C string would
    // end.
    odd.setValue("Text\\Ümlaut", "\"quoted\" %", 3, QByteArray("\xFF\xFE\x00\n\r\x7F", 6));
    odd.setValue("TEXT\\ümlaut", "Second", 1, "same key, other case");
    return {{"settings.hive", settings.serialize()}, {"escapes-and-cases.hive", odd.serialize()}};
}

// Returns false at the first folder or file that fails and leaves what is already written. Files
// of the same name are replaced, while others in the folder, such as a fuzzer's own finds, stay.
bool WriteSeeds(const QString& folder, const Seeds& seeds) {
    if (!QDir().mkpath(folder)) return false;
    for (const auto& [name, bytes] : seeds) {
        QFile file(folder + "/" + name);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QString root = QString::fromLocal8Bit(argv[1]);
    const std::pair<const char*, Seeds> corpora[] = {
        {"bitmap", BitmapSeeds()}, {"icon", IconSeeds()}, {"picture", PictureSeeds()}, {"wmf", WmfSeeds()},
        {"emf", EmfSeeds()},       {"hive", HiveSeeds()}, {"heif", HeifSeeds()},       {"avif", AvifSeeds()},
        {"jxl", JxlSeeds()},       {"tiff", TiffSeeds()}, {"png", PngSeeds()},         {"gif", GifSeeds()},
        {"webp", WebpSeeds()},
    };
    for (const auto& [target, seeds] : corpora) {
        if (!WriteSeeds(root + "/" + target, seeds)) {
            std::fprintf(stderr, "cannot write the seeds of %s\n", target);
            return 1;
        }
    }
    return 0;
}
