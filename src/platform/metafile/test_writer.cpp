#include "platform/metafile/test_writer.h"

#include "platform/dib/test_dib.h"
#include "platform/metafile/metafile.h"
#include "platform/metafile/players.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace metafile::testing {

// Low byte first. Bits above the sixteenth are dropped, so -1 and 0xFFFF both store FF FF.
Fields& Fields::i16(int v) {
    data_.append(static_cast<char>(v & 0xFF));
    data_.append(static_cast<char>((v >> 8) & 0xFF));
    return *this;
}

Fields& Fields::i16s(std::initializer_list<int> values) {
    for (int v : values) i16(v);
    return *this;
}

// The 64-bit parameter takes signed values and unsigned ones above 0x7FFFFFFF alike; the low 32
// bits are stored, so 0x9AC6CDD7 becomes D7 CD C6 9A.
Fields& Fields::i32(std::int64_t v) {
    for (int i = 0; i < 4; ++i) data_.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    return *this;
}

Fields& Fields::i32s(std::initializer_list<std::int64_t> values) {
    for (std::int64_t v : values) i32(v);
    return *this;
}

// Stores the float's bit pattern, not its rounded value: 1.0 is 0x3F800000, hence the bytes 00 00
// 80 3F.
Fields& Fields::f32(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return u32(bits);
}

// Alignment counts from the start of these fields, not of the file. A length that already fits
// gains nothing, and the multiple must not be zero.
Fields& Fields::pad(int multiple) {
    while (data_.size() % multiple) data_.append('\0');
    return *this;
}

// WMF sizes count 16-bit words and include the three words of size and type. Five parameter bytes
// are padded to six, which gives a size of 3 + 3 = 6 words.
WmfWriter& WmfWriter::record(std::uint16_t type, const QByteArray& params) {
    QByteArray p = params;
    if (p.size() % 2) p.append('\0');
    return rawRecord(static_cast<std::uint32_t>(3 + p.size() / 2), type, p);
}

// The stated size is written unchecked, so a test can make a record that disagrees with its bytes
// and that RecordWalk reports as damaged. The largest-record figure for the header comes from the
// real length instead.
WmfWriter& WmfWriter::rawRecord(std::uint32_t sizeWords, std::uint16_t type, const QByteArray& params) {
    records_ += Fields().u32(sizeWords).u16(type).bytes(params).data();
    maxWords_ = std::max(maxWords_, static_cast<int>(3 + params.size() / 2));
    return *this;
}

// The size field counts words over header, records and end record: with no records it is (18 + 6)
// / 2 = 12. Nothing is consumed, so more records can be added and the file built again.
QByteArray WmfWriter::plain() const {
    const QByteArray eof = Fields().u32(3).u16(0);
    const int words = static_cast<int>((18 + records_.size() + eof.size()) / 2);
    return Fields().u16(1).u16(9).u16(0x0300).u32(words).u16(16).u32(maxWords_).u16(0).data() + records_ + eof;
}

// Edges are stored as given, and QRect's right() is one less than left plus width when built from
// a size. Callers therefore pass two corner points, which keeps a right edge of 100 at 100.
QByteArray WmfWriter::placeable(QRect box, std::uint16_t unitsPerInch) const {
    Fields header;
    header.u32(0x9AC6CDD7).u16(0).i16s({box.left(), box.top(), box.right(), box.bottom()}).u16(unitsPerInch).u32(0);
    // The checksum is the XOR of the ten 16-bit words before it; with it the placeable header
    // reaches the 22 bytes that ParseWmf skips.
    std::uint16_t sum = 0;
    for (int i = 0; i < header.size(); i += 2)
        sum ^= static_cast<std::uint8_t>(header.data()[i]) | (static_cast<std::uint8_t>(header.data()[i + 1]) << 8);
    return header.u16(sum).data() + plain();
}

// Creates the brush without selecting it. A WMF object has no index of its own but takes the
// lowest free slot, so the order of creation decides the number to select.
WmfWriter& WmfWriter::brush(QColor c, std::uint16_t style, std::uint16_t hatch) {
    return record(0x02FC, Fields().u16(style).color(c).u16(hatch));
}

// The width is stored as a point whose y part is unused, hence the extra zero.
WmfWriter& WmfWriter::pen(QColor c, int width, std::uint16_t style) {
    return record(0x02FA, Fields().u16(style).i16(width).i16(0).color(c));
}

// Both records store y before x, the order in which WindowFromRecords reads them back.
WmfWriter& WmfWriter::window(int x, int y, int w, int h) {
    record(0x020B, Fields().i16s({y, x}));
    return record(0x020C, Fields().i16s({h, w}));
}

// EMF sizes count bytes, include the eight bytes of type and size, and must be multiples of four
// or RecordWalk calls the record damaged. Five parameter bytes become eight, so the size is 16.
EmfWriter& EmfWriter::record(std::uint32_t type, const QByteArray& params) {
    QByteArray p = params;
    while (p.size() % 4) p.append('\0');
    return rawRecord(type, static_cast<std::uint32_t>(8 + p.size()), p);
}

// Writes the size as told, even where it contradicts the parameters, for tests of damaged files.
EmfWriter& EmfWriter::rawRecord(std::uint32_t type, std::uint32_t size, const QByteArray& params) {
    records_ += Fields().u32(type).u32(size).bytes(params).data();
    return *this;
}

// The frame is in hundredths of a millimetre and the bounds are in device pixels. A default QRect
// as bounds is stored with right and bottom at -1, which ParseEmf measures as zero wide and high,
// so the frame alone sets the picture's size.
QByteArray EmfWriter::file(QRect frame, QRect bounds, QSize devicePixels, QSize deviceMm) const {
    const QByteArray eof = Fields().u32(14).u32(20).u32(0).u32(0).u32(20);
    Fields text;
    for (QChar c : description_) text.u16(c.unicode());
    text.pad(4);
    // A description starts at byte 88 and takes the place of the later header fields. Three
    // characters take six bytes, padded to eight, for a header of 96; without a description the
    // header is the full 108 bytes.
    const int headerSize = description_.isEmpty() ? 108 : 88 + text.size();
    Fields h;
    h.u32(1).u32(headerSize);
    h.i32s({bounds.left(), bounds.top(), bounds.right(), bounds.bottom()});
    h.i32s({frame.left(), frame.top(), frame.right(), frame.bottom()});
    h.u32(0x464D4520).u32(0x10000).u32(headerSize + records_.size() + eof.size()).u32(0).u16(64).u16(0);
    // The count is in characters and leaves out the padding; offset 88 is what tells ParseEmf not
    // to read the description as header fields.
    h.u32(description_.size()).u32(description_.isEmpty() ? 0 : 88).u32(0);
    h.i32s({devicePixels.width(), devicePixels.height(), deviceMm.width(), deviceMm.height()});
    if (!description_.isEmpty()) return h.data() + text.data() + records_ + eof;
    // These three fields fill bytes 88 to 99, so that the device size in micrometres lands at byte
    // 100, where ParseEmf looks for it. It repeats the millimetres times 1000, so both give the
    // same resolution.
    h.u32(0).u32(0).u32(0);
    h.i32s({deviceMm.width() * 1000, deviceMm.height() * 1000});
    return h.data() + records_ + eof;
}

// Unlike in WMF, the record names its own handle. Handle 0 stands for the metafile itself, so
// usable ones start at 1.
EmfWriter& EmfWriter::brush(std::uint32_t index, QColor c, std::uint32_t style, std::uint32_t hatch) {
    return record(39, Fields().u32(index).u32(style).color(c).u32(hatch));
}

EmfWriter& EmfWriter::pen(std::uint32_t index, QColor c, int width, std::uint32_t style) {
    return record(38, Fields().u32(index).u32(style).i32(width).i32(0).color(c));
}

namespace {

// A 0-255 channel value scaled into a bit-field mask.
std::uint32_t Pack(int value, std::uint32_t mask) {
    // An empty mask has no set bit for the loop below to stop at.
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    // This is the channel's largest value only if the mask's bits are contiguous. For mask 0x07E0
    // the shift is 5 and the maximum 63, so a value of 128 becomes 31 and is stored as 0x03E0.
    const std::uint32_t max = mask >> shift;
    return ((static_cast<std::uint32_t>(value) * max / 255) << shift) & mask;
}

// A colour missing from the palette yields index 0, and among duplicates the last one wins because
// the loop does not stop at a match.
int PaletteIndex(const std::vector<QColor>& palette, const QColor& c) {
    int index = 0;
    for (std::size_t k = 0; k < palette.size(); ++k)
        if (palette[k] == c) index = static_cast<int>(k);
    return index;
}

// The stored value of one pixel: a palette index, or the colour packed into
// the masks (5-5-5 for 16 bits and blue-green-red bytes for more without them).
quint32 PixelValue(const QColor& c, int bits, const std::vector<QColor>& palette, const std::vector<quint32>& masks) {
    // Depth is tested before the masks, so an indexed bitmap ignores them.
    if (bits <= 8) return static_cast<quint32>(PaletteIndex(palette, c));
    if (!masks.empty()) return Pack(c.red(), masks[0]) | Pack(c.green(), masks[1]) | Pack(c.blue(), masks[2]);
    // Keeps the top five bits of each channel: pure red is 31 << 10 = 0x7C00.
    if (bits == 16) return ((c.red() >> 3) << 10) | ((c.green() >> 3) << 5) | (c.blue() >> 3);
    return static_cast<quint32>(c.blue() | (c.green() << 8) | (c.red() << 16));
}

// Needs at least one row, and no row shorter than the first, whose length sets the width. The
// result starts directly with the info header, as bitmaps inside metafile records do.
QByteArray WriteDib(int bits, const std::vector<std::vector<QColor>>& rows, const std::vector<QColor>& palette,
                    bool topDown, const std::vector<quint32>& masks) {
    const int width = static_cast<int>(rows.front().size());
    const int height = static_cast<int>(rows.size());
    test_bitmaps::BitmapDesign s;
    s.width = width;
    // A negative height is how a DIB says that its rows run from the top down.
    s.height = topDown ? -height : height;
    s.bitCount = bits;
    s.fileHeader = false;
    s.masks = masks;
    // Compression 3 is BI_BITFIELDS, which announces the three colour masks after the info header.
    if (!masks.empty()) s.compression = 3;
    if (bits <= 8) {
        for (const QColor& c : palette) s.palette.push_back(c.rgb());
        s.colorsUsed = static_cast<std::uint32_t>(palette.size());
    }
    s.pixels = test_bitmaps::PackRows(width, height, bits, topDown, [&](int x, int y) {
        return PixelValue(rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)], bits, palette, masks);
    });
    return test_bitmaps::WriteBitmap(s);
}

}  // namespace

QByteArray Dib(int bits, const std::vector<std::vector<QColor>>& rows, const std::vector<QColor>& palette,
               bool topDown) {
    return WriteDib(bits, rows, palette, topDown, {});
}

// Rows are stored bottom-up and there is no palette, so the depth should be above 8 for the masks
// to count.
QByteArray BitfieldDib(int bits, const std::vector<std::vector<QColor>>& rows, std::uint32_t r, std::uint32_t g,
                       std::uint32_t b) {
    return WriteDib(bits, rows, {}, false, {r, g, b});
}

// Finds where the pixels start: 40 bytes of info header, 12 for masks if present, and four per
// palette colour. It relies on the colour count that WriteDib fills in; a 1-bit bitmap with two
// colours gives 40 + 8 = 48, a 16-bit one with masks 52.
int DibHeaderSize(const QByteArray& dib) {
    const auto byte = [&](int i) { return static_cast<std::uint8_t>(dib[i]); };
    const int bits = byte(14) | (byte(15) << 8);
    const int compression = byte(16);
    const int colors = byte(32) | (byte(33) << 8);
    return 40 + (compression == 3 ? 12 : 0) + (bits <= 8 ? 4 * colors : 0);
}

Fields StretchDiBitsFields(const QRect& destination, QSize source, const QByteArray& dib) {
    // Offsets in the record count from its very start, so the eight bytes of type and size come on
    // top of the 72 bytes of fields below. With a 48-byte bitmap header the pixels are at 128.
    // Adding or removing a field means changing the 72.
    const std::uint32_t info = 8 + 72;
    const auto header = static_cast<std::uint32_t>(DibHeaderSize(dib));
    return Fields()
        .i32s({0, 0, 0, 0, destination.x(), destination.y(), 0, 0, source.width(), source.height()})
        .u32(info)
        .u32(header)
        .u32(info + header)
        .u32(static_cast<std::uint32_t>(dib.size()) - header)
        .u32(0)
        .u32(0x00CC0020)
        .i32s({destination.width(), destination.height()})
        .bytes(dib);
}

QImage Render(const QByteArray& file, QSize size) { return platform::LoadMetafile(file)->render(size, {}); }

bool BudgetStopsPlay(const QByteArray& file, QSize size) {
    const Bytes bytes = platform::BytesOf(file);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    const PlayOutcome outcome = Sniff(bytes) == Format::Wmf ? PlayWmf(ParseWmf(bytes), painter, size, {})
                                                            : PlayEmf(ParseEmf(bytes), painter, size, {});
    return outcome.budgetStopped;
}

// Each channel must be within the tolerance by itself; alpha is not compared.
bool Near(QRgb pixel, QColor expected, int tolerance) {
    return std::abs(qRed(pixel) - expected.red()) <= tolerance &&
           std::abs(qGreen(pixel) - expected.green()) <= tolerance &&
           std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

// Pixels within 60 of white in every channel count as paper, which leaves out faint antialiased
// edges: grey 195 is paper, grey 194 is ink. A blank image gives a null rectangle.
QRect InkBox(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!Near(image.pixel(x, y), Qt::white, 60)) box |= QRect(x, y, 1, 1);
    return box;
}

Fields WmfRegion(const std::vector<QRect>& rects) {
    constexpr int kRegionObject = 6, kHeaderBytes = 20, kScanBytes = 12;
    QRect bounds;
    for (const QRect& r : rects) bounds |= r;
    Fields region;
    region.u16(0).u16(kRegionObject).u16(0);
    region.u16(static_cast<unsigned>(kHeaderBytes + kScanBytes * rects.size()) & 0xFFFF);
    region.u16(static_cast<unsigned>(rects.size())).u16(2);
    region.i16s({bounds.left(), bounds.top(), bounds.right(), bounds.bottom()});
    for (const QRect& r : rects) region.u16(2).i16s({r.top(), r.bottom(), r.left(), r.right()}).u16(2);
    return region;
}

// At 96 units to the inch the 100-unit box is 1500 twips wide.
QByteArray Wmf(const WmfWriter& w) { return w.placeable(QRect(QPoint(0, 0), QPoint(100, 100)), 96); }

// The frame is 25 mm wide and the device has 4 pixels to the millimetre, so the picture covers
// device coordinates 0 to 100, the range the records should draw in.
QByteArray Emf(const EmfWriter& w) {
    return w.file(QRect(QPoint(0, 0), QPoint(2500, 2500)), {}, QSize(1000, 1000), QSize(250, 250));
}

QByteArray EmfOfFonts(const std::vector<FontSample>& fonts) {
    constexpr std::uint32_t kExtCreateFontIndirectW = 82, kExtTextOutW = 84;
    constexpr int kTextFields = 76;  // the record's fields before its text
    EmfWriter w;
    for (int i = 0; i < static_cast<int>(fonts.size()); ++i) {
        const FontSample& font = fonts[static_cast<std::size_t>(i)];
        QByteArray face;
        for (const QChar c : font.face) face += Fields().u16(c.unicode()).data();
        face.resize(64, '\0');
        w.record(kExtCreateFontIndirectW,
                 Fields().u32(1).i32s({-30, 0, 0, 0, font.weight}).u32(font.italic ? 1 : 0).u32(0).bytes(face))
            .select(1);
        w.record(kExtTextOutW, Fields()
                                   .i32s({0, 0, 0, 0})
                                   .u32(1)
                                   .f32(1)
                                   .f32(1)
                                   .i32s({i % 4 * 25, i / 4 % 4 * 25 + 25})  // the baseline's left end
                                   .u32(1)
                                   .u32(kTextFields)
                                   .u32(0)
                                   .i32s({0, 0, 0, 0})
                                   .u32(0)
                                   .u16('W'));
    }
    return Emf(w);
}

QByteArray EmfOfManyFonts(int fonts) {
    std::vector<FontSample> samples;
    for (int i = 0; i < fonts; ++i) samples.push_back({QStringLiteral("Sample %1").arg(i), 1 + i % 1000, false});
    return EmfOfFonts(samples);
}

// Lays the squares out in a grid with gaps, so they stay separate rectangles: 100 squares make 10
// per row at a pitch of 100, each 50 wide. The count must be positive, as it ends up as a divisor.
// Above 500 per row the pitch is 1 and the gaps vanish.
QByteArray EmfFramingARegionOf(int squares) {
    constexpr std::uint32_t kFrameRgn = 72;
    constexpr int kSide = 1000;
    const int perRow = static_cast<int>(std::ceil(std::sqrt(double(squares))));
    const int pitch = std::max(1, kSide / perRow);
    Fields region;
    // The region header gives its own size of 32, the rectangle type, the count and the byte
    // length at 16 per rectangle.
    region.u32(32).u32(1).u32(static_cast<std::uint32_t>(squares)).u32(static_cast<std::uint32_t>(16 * squares));
    region.i32s({0, 0, kSide, kSide});
    for (int i = 0; i < squares; ++i) {
        const int x = i % perRow * pitch, y = i / perRow * pitch;
        region.i32s({x, y, x + std::max(1, pitch / 2), y + std::max(1, pitch / 2)});
    }
    EmfWriter w;
    w.brush(1, Qt::blue);
    // The record names brush handle 1 itself, so no select is needed before it.
    w.record(kFrameRgn, Fields()
                            .i32s({0, 0, kSide, kSide})
                            .u32(static_cast<std::uint32_t>(region.size()))
                            .u32(1)
                            .i32s({1, 1})
                            .bytes(region));
    return w.file(QRect(QPoint(0, 0), QPoint(25000, 25000)), {}, QSize(kSide, kSide), QSize(250, 250));
}

// Paints a blue square, makes a clip of a path of curves and paints the same square red, so red
// can appear only inside the clip and blue remains elsewhere.
QByteArray EmfClippedByCurves(int curves) {
    constexpr std::uint32_t kMoveToEx = 27, kBeginPath = 59, kEndPath = 60, kSelectClipPath = 67, kPolyBezierTo16 = 88,
                            kRgnCopy = 5;
    constexpr int kSide = 1000;
    Fields points;
    // Each curve takes two control points and an end point. The controls lie far outside the
    // picture, yet fit 16 bits, while the ends stay within 0 to 999, so the curves sweep across it
    // and cross one another.
    for (int i = 0; i < curves; ++i) points.i16s({30000, -30000, -30000, 30000, i * 7 % kSide, i * 13 % kSide});
    EmfWriter w;
    w.brush(1, Qt::blue).select(1).rect(0, 0, kSide, kSide);
    w.record(kBeginPath).record(kMoveToEx, Fields().i32s({0, 0}));
    w.record(kPolyBezierTo16,
             Fields().i32s({0, 0, kSide, kSide}).u32(static_cast<std::uint32_t>(3 * curves)).bytes(points));
    // The path has to be closed off by its end record before it can become the clip.
    w.record(kEndPath).record(kSelectClipPath, Fields().u32(kRgnCopy));
    w.brush(2, Qt::red).select(2).rect(0, 0, kSide, kSide);
    return w.file(QRect(QPoint(0, 0), QPoint(25000, 25000)), {}, QSize(kSide, kSide), QSize(250, 250));
}

// All rectangles share the same two corner vertices, so each further one costs just the eight
// bytes of its index pair and paints the same 2-unit square again.
QByteArray EmfOfShadedRects(int rects) {
    constexpr std::uint32_t kGradientFill = 118, kGradientRectH = 0;
    Fields f;
    f.i32s({0, 0, 100, 100}).u32(2).u32(static_cast<std::uint32_t>(rects)).u32(kGradientRectH);
    // Colour channels are 16 bits wide here, with 0xFF00 as full strength: red at the first
    // corner, blue at the second.
    f.i32s({10, 10}).u16(0xFF00).u16(0).u16(0).u16(0);  // the corners, each with its colour
    f.i32s({12, 12}).u16(0).u16(0).u16(0xFF00).u16(0);
    for (int i = 0; i < rects; ++i) f.u32(0).u32(1);
    EmfWriter w;
    w.record(kGradientFill, f);
    return Emf(w);
}

// Each brush's bitmap claims 1024 by 1024 pixels, half a megabyte at 4 bits, while its run-length
// data is two bytes. The brushes are never selected, so the blue square drawn first is the only
// drawing.
QByteArray EmfMakingPatternBrushes(int brushes) {
    constexpr std::uint32_t kCreateDibPatternBrushPt = 94, kBiRle4 = 2;
    constexpr int kFields = 32;  // the record's fields before the bitmap's header
    Fields info;
    info.u32(40).i32s({1024, 1024}).u16(1).u16(4).u32(kBiRle4).u32(2).i32s({0, 0}).u32(16).u32(0);
    for (int i = 0; i < 16; ++i) info.color(Qt::red).pad(4);
    // The length must be given, because the data begins with a zero byte that would otherwise end
    // the string at once.
    const QByteArray bits("\0\1", 2);  // the end of the bitmap
    EmfWriter w;
    w.brush(1, Qt::blue).select(1).rect(10, 10, 90, 90);
    // Handles start at 2, since 1 holds the selected blue brush.
    for (int i = 0; i < brushes; ++i) {
        w.record(kCreateDibPatternBrushPt, Fields()
                                               .u32(static_cast<std::uint32_t>(2 + i))
                                               .u32(0)
                                               .u32(kFields)
                                               .u32(static_cast<std::uint32_t>(info.size()))
                                               .u32(static_cast<std::uint32_t>(kFields + info.size()))
                                               .u32(2)
                                               .bytes(info)
                                               .bytes(bits));
    }
    return Emf(w);
}

QByteArray EmfOfSeparateLines(int lines) {
    constexpr std::uint32_t kPolyPolyline16 = 90;
    Fields f;
    f.i32s({0, 0, 100, 100}).u32(static_cast<std::uint32_t>(lines)).u32(static_cast<std::uint32_t>(2 * lines));
    for (int i = 0; i < lines; ++i) f.u32(2);
    for (int i = 0; i < 2 * lines; ++i) f.i16s({i * 37 % 100, i * 91 % 100});
    EmfWriter w;
    w.record(kPolyPolyline16, f);
    return Emf(w);
}

QByteArray WmfSelectingOneRegion(int rects, int selects) {
    constexpr std::uint16_t kCreateRegion = 0x06FF, kSelectClipRegion = 0x012C;
    constexpr int kSide = 30000;
    std::vector<QRect> rows;
    for (int i = 0; i < rects; ++i) {
        const int top = i % kSide, left = i * 37 % (kSide - 500);
        rows.emplace_back(QPoint(left, top), QPoint(left + 500, top + 1));
    }
    const Fields region = WmfRegion(rows);
    WmfWriter w;
    w.brush(Qt::blue).select(0).rect(1000, 1000, 29000, 29000);
    w.record(kCreateRegion, region);
    for (int i = 0; i < selects; ++i) w.record(kSelectClipRegion, Fields().u16(1));
    return w.placeable(QRect(QPoint(0, 0), QPoint(kSide, kSide)), 1000);
}

namespace {

constexpr int kGridSide = 1000;

// A blue square painted, then the clip set to a grid of 5184 small squares.
EmfWriter ClippedToAGridOfSquares() {
    constexpr std::uint32_t kExtSelectClipRgn = 75, kRgnCopy = 5;
    constexpr int kPitch = 14;
    // Rounded up to match the number of steps in the loops below: (1000 + 13) / 14 = 72, and 72 *
    // 72 = 5184. The counts in the region header depend on it.
    constexpr int kPerSide = (kGridSide + kPitch - 1) / kPitch;
    Fields region;
    region.u32(32).u32(1).u32(kPerSide * kPerSide).u32(16 * kPerSide * kPerSide).i32s({0, 0, kGridSide, kGridSide});
    for (int y = 0; y < kGridSide; y += kPitch)
        for (int x = 0; x < kGridSide; x += kPitch) region.i32s({x, y, x + kPitch / 2, y + kPitch / 2});
    EmfWriter w;
    w.brush(1, Qt::blue).select(1).rect(100, 100, 900, 900);
    w.record(kExtSelectClipRgn, Fields().u32(static_cast<std::uint32_t>(region.size())).u32(kRgnCopy).bytes(region));
    return w;
}

// A frame of 250 mm at 4 pixels to the millimetre makes the picture 1000 device units wide, the
// same as the grid.
QByteArray GridFile(const EmfWriter& w) {
    return w.file(QRect(QPoint(0, 0), QPoint(25000, 25000)), {}, QSize(kGridSide, kGridSide), QSize(250, 250));
}

}  // namespace

// The texts have no characters, but the opaque flag makes each one fill its rectangle, here the
// whole picture, with the background colour. White therefore covers the blue square.
QByteArray EmfOfOpaqueEmptyTexts(int texts) {
    constexpr std::uint32_t kExtTextOutW = 84, kSetBkColor = 25, kEtoOpaque = 2;
    constexpr int kTextFields = 76;  // the record's fields before its text
    EmfWriter w;
    w.brush(1, Qt::blue).select(1).rect(10, 10, 90, 90).record(kSetBkColor, Fields().color(Qt::white));
    for (int i = 0; i < texts; ++i) {
        w.record(kExtTextOutW, Fields()
                                   .i32s({0, 0, 0, 0})
                                   .u32(1)
                                   .f32(1)
                                   .f32(1)
                                   .i32s({10, 50})
                                   .u32(0)
                                   .u32(kTextFields)
                                   .u32(kEtoOpaque)
                                   .i32s({0, 0, 100, 100})
                                   .u32(0));
    }
    return Emf(w);
}

QByteArray EmfOfFinelyDashedLines(int lines) {
    constexpr std::uint32_t kMoveToEx = 27, kLineTo = 54, kExtCreatePen = 95, kPsUserStyle = 7;
    EmfWriter w;
    // The pen has a user-defined style with two entries, one unit on and one off, so a line of
    // 1000 units breaks into about 500 dashes.
    w.record(kExtCreatePen, Fields()
                                .u32(1)
                                .u32(0)
                                .u32(0)
                                .u32(0)
                                .u32(0)
                                .u32(kPsUserStyle)
                                .u32(0)
                                .u32(0)
                                .color(Qt::blue)
                                .u32(0)
                                .u32(2)
                                .u32(1)
                                .u32(1));
    w.select(1);
    for (int i = 0; i < lines; ++i) {
        const int y = i * 7 % kGridSide;
        w.record(kMoveToEx, Fields().i32s({0, y})).record(kLineTo, Fields().i32s({kGridSide, (y + 500) % kGridSide}));
    }
    return GridFile(w);
}

QByteArray EmfMovingAClipOfManySquares(int moves) {
    constexpr std::uint32_t kOffsetClipRgn = 26;
    EmfWriter w = ClippedToAGridOfSquares();
    // Even moves shift the clip by 10 and odd ones shift it back, so it never drifts out of the
    // picture.
    for (int i = 0; i < moves; ++i) w.record(kOffsetClipRgn, Fields().i32s({i % 2 ? -10 : 10, i % 2 ? -10 : 10}));
    return GridFile(w);
}

// Pixels are scattered by the two multipliers, and those landing in the gaps between the squares
// are clipped away. Setting a pixel carries its own colour and needs no brush.
QByteArray EmfOfPixelsUnderAClipOfManySquares(int pixels) {
    constexpr std::uint32_t kSetPixelV = 15;
    EmfWriter w = ClippedToAGridOfSquares();
    for (int i = 0; i < pixels; ++i)
        w.record(kSetPixelV, Fields().i32s({i * 37 % kGridSide, i * 91 % kGridSide}).color(Qt::red));
    return GridFile(w);
}

// Each file is rendered once for all its probes, which must lie inside the given size. A mismatch
// is recorded without stopping, so one run reports every wrong pixel with its case name.
void ExpectPixels(const std::vector<Case>& cases, QSize size) {
    for (const Case& c : cases) {
        const QImage image = Render(c.file, size);
        for (const Probe& p : c.probes) {
            const QRgb got = image.pixel(p.at);
            EXPECT_TRUE(Near(got, p.color))
                << c.name << " at " << p.at.x() << "," << p.at.y() << ": got " << QColor(got).name().toStdString()
                << ", want " << p.color.name().toStdString();
        }
    }
}

// The picture goes to the working directory as a PNG, replacing an earlier one of the same name.
void SaveForViewing(const QImage& image, const QString& name) {
    image.save(QDir::current().filePath(name + QStringLiteral(".png")));
}

}  // namespace metafile::testing
