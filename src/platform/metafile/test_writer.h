#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <vector>

// Builders of small WMF and EMF files for the tests.
namespace metafile::testing {

// Little-endian fields appended in order.
class Fields {
public:
    Fields& i16(int v);
    Fields& i16s(std::initializer_list<int> values);
    Fields& u16(unsigned v) { return i16(static_cast<int>(v)); }
    Fields& i32(std::int64_t v);
    Fields& i32s(std::initializer_list<std::int64_t> values);
    Fields& u32(std::uint32_t v) { return i32(v); }
    Fields& f32(float v);
    Fields& color(QColor c) { return u32(qRed(c.rgb()) | (qGreen(c.rgb()) << 8) | (qBlue(c.rgb()) << 16)); }
    Fields& bytes(const QByteArray& b) {
        data_ += b;
        return *this;
    }
    Fields& pad(int multiple);
    const QByteArray& data() const { return data_; }
    int size() const { return static_cast<int>(data_.size()); }
    operator const QByteArray&() const { return data_; }

private:
    QByteArray data_;
};

class WmfWriter {
public:
    WmfWriter& record(std::uint16_t type, const QByteArray& params = {});
    // Bytes of a record whose size field is given as is.
    WmfWriter& rawRecord(std::uint32_t sizeWords, std::uint16_t type, const QByteArray& params = {});
    QByteArray placeable(QRect box, std::uint16_t unitsPerInch) const;  // box left, top, right, bottom
    QByteArray plain() const;

    // Common records, with the coordinates in reading order.
    WmfWriter& brush(QColor c, std::uint16_t style = 0, std::uint16_t hatch = 0);
    WmfWriter& pen(QColor c, int width, std::uint16_t style = 0);
    WmfWriter& select(int index) { return record(0x012D, Fields().u16(index)); }
    WmfWriter& rect(int left, int top, int right, int bottom) {
        return record(0x041B, Fields().i16s({bottom, right, top, left}));
    }
    WmfWriter& window(int x, int y, int w, int h);

private:
    QByteArray records_;
    int maxWords_ = 0;
};

class EmfWriter {
public:
    EmfWriter& record(std::uint32_t type, const QByteArray& params = {});
    EmfWriter& rawRecord(std::uint32_t type, std::uint32_t size, const QByteArray& params = {});
    // frame in 0.01 mm; the reference device is 96 dpi unless told otherwise.
    QByteArray file(QRect frame, QRect bounds = {}, QSize devicePixels = {1000, 1000},
                    QSize deviceMm = {264, 264}) const;
    // A description in the header, right after its first 88 bytes, as many
    // programs write it: the header then has none of its later fields.
    EmfWriter& description(const QString& text) {
        description_ = text;
        return *this;
    }

    EmfWriter& brush(std::uint32_t index, QColor c, std::uint32_t style = 0, std::uint32_t hatch = 0);
    EmfWriter& pen(std::uint32_t index, QColor c, int width, std::uint32_t style = 0);
    EmfWriter& select(std::uint32_t index) { return record(37, Fields().u32(index)); }
    EmfWriter& rect(int left, int top, int right, int bottom) {
        return record(43, Fields().i32s({left, top, right, bottom}));
    }

private:
    QByteArray records_;
    QString description_;
};

// A WMF region object as the format lays it out, a scan for each rectangle
// (its edges as QRect(QPoint(left, top), QPoint(right, bottom)) gives them).
Fields WmfRegion(const std::vector<QRect>& rects);

// Pixel rows of a DIB from top to bottom; `bits` 1, 4, 8 (palette of the
// colours given, in order), 16 (5-5-5), 24 or 32.
QByteArray Dib(int bits, const std::vector<std::vector<QColor>>& rows, const std::vector<QColor>& palette = {},
               bool topDown = false);
// A DIB with 16 or 32 bits and bit-field masks (the masks follow the 40-byte header).
QByteArray BitfieldDib(int bits, const std::vector<std::vector<QColor>>& rows, std::uint32_t r, std::uint32_t g,
                       std::uint32_t b);
// The size of the header and colour table of such a DIB.
int DibHeaderSize(const QByteArray& dib);
// The fields of an EMF StretchDIBits record that copies the `source` pixels
// of `dib` (header and pixels together, both after the record's 80 bytes)
// onto `destination`.
Fields StretchDiBitsFields(const QRect& destination, QSize source, const QByteArray& dib);

// The file loaded and drawn at this size (raises like LoadMetafile).
QImage Render(const QByteArray& file, QSize size);
// Whether the work budget stops, or cuts short, the file's play at this size.
bool BudgetStopsPlay(const QByteArray& file, QSize size);
// Whether a pixel is this colour, give or take a little antialiasing.
bool Near(QRgb pixel, QColor expected, int tolerance = 40);
// The bounding box of the pixels that are not white.
QRect InkBox(const QImage& image);
// A WMF whose 100 x 100 logical units fill a 100 x 100 pixel image.
QByteArray Wmf(const WmfWriter& w);
// An EMF whose reference device has 4 pixels per mm and whose frame is 25 mm:
// one logical unit of MM_TEXT is one pixel of a 100 x 100 image.
QByteArray Emf(const EmfWriter& w);

struct Probe {
    QPoint at;
    QColor color;
};

struct Case {
    const char* name;
    QByteArray file;
    std::vector<Probe> probes;
};

struct FontSample {
    QString face;
    int weight = 400;
    bool italic = false;
};

// An EMF (as `Emf` makes) that writes a letter in each of these fonts, 30
// units high, on a grid of 4 x 4 cells of 25 units.
QByteArray EmfOfFonts(const std::vector<FontSample>& fonts);

// Such an EMF of this many fonts, a face and weight apiece, none of them
// installed, as a font sampler would.
QByteArray EmfOfManyFonts(int fonts);

// An EMF of 1000 x 1000 logical units that frames in blue a region of this
// many small squares spread evenly over it.
QByteArray EmfFramingARegionOf(int squares);

// An EMF of 1000 x 1000 logical units filled blue, then clipped by a path of
// this many curves, each looping far outside the picture and back.
QByteArray EmfClippedByCurves(int curves);

// An EMF (as `Emf` makes) of one record shading this many rectangles, all
// the same speck of 2 x 2 units at (10, 10), from red to blue.
QByteArray EmfOfShadedRects(int rects);

// An EMF (as `Emf` makes) that paints a blue square, then makes this many
// pattern brushes of 1024 x 1024 pixels (each an RLE bitmap that ends at
// once) and uses none.
QByteArray EmfMakingPatternBrushes(int brushes);

// An EMF (as `Emf` makes) of one record drawing this many separate lines of
// two points each, in black, scattered over the picture.
QByteArray EmfOfSeparateLines(int lines);

// A WMF of 30000 x 30000 logical units that paints a blue square, then makes
// a region of this many rectangles, one a row, and selects it as the clip
// `selects` times.
QByteArray WmfSelectingOneRegion(int rects, int selects);

// An EMF of 1000 x 1000 logical units that paints a blue square, clips to a
// grid of 5184 small squares and moves that clip back and forth this many times.
QByteArray EmfMovingAClipOfManySquares(int moves);
// The same grid, then this many red pixels set under it.
QByteArray EmfOfPixelsUnderAClipOfManySquares(int pixels);

// An EMF of 1000 x 1000 logical units drawing this many lines across it with
// a blue pen of the user's style, dashes and gaps of one unit.
QByteArray EmfOfFinelyDashedLines(int lines);

// An EMF (as `Emf` makes) that paints a blue square, then this many text
// records of no text whose opaque rectangle covers the whole picture in white.
QByteArray EmfOfOpaqueEmptyTexts(int texts);

// Renders each case at `size` and checks the colour at each probe.
void ExpectPixels(const std::vector<Case>& cases, QSize size = {100, 100});

// Saves a rendered test picture beside the test binary for looking at.
void SaveForViewing(const QImage& image, const QString& name);

}  // namespace metafile::testing
