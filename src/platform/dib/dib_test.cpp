#include "platform/core/error.h"
#include "platform/loader/picture_loader.h"
#include "platform/picture/test_bitmaps.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace platform {
namespace {

using test_bitmaps::BitmapDesign;
using test_bitmaps::PackRows;
using test_bitmaps::Put32;
using test_bitmaps::WriteBitmap;

// qRgb sets alpha to 255, so a comparison with this also requires the black to be opaque.
const QRgb kBlack = qRgb(0, 0, 0);

// Each file is kept, under a name of its own, for its picture reads it again at each render.
PicturePtr LoadBytes(const QByteArray& bytes, const QString& name = "picture.bmp") {
    // Static, so one folder serves all calls and lives until the program exits, past any picture a
    // test holds. The count runs on across tests: the second call writes 2-picture.bmp.
    static const test_support::TempDir dir;
    static int count = 0;
    return LoadPicture(dir.write(QString::number(++count) + "-" + name, bytes));
}

// Asks for one output pixel per bitmap pixel, at 15 twips to the pixel (1440 to the inch, 96
// pixels to the inch): 195 twips give 13 pixels. Nothing is averaged at that size, so tests can
// compare pixels exactly.
QImage RenderNatural(const Picture& picture) {
    const QSizeF twips = picture.naturalTwips();
    return picture.render(QSize(static_cast<int>(twips.width() / 15), static_cast<int>(twips.height() / 15)), {});
}

// Sixteen colours, none black, so a pixel left black by mistake shows.
std::vector<QRgb> TestPalette() {
    std::vector<QRgb> palette;
    // Red rises by 15 a step, so no two entries are equal and a wrong index shows as a wrong
    // colour. Entry 15 is (245, 55, 210); a seventeenth would push red past 255.
    for (int i = 0; i < 16; ++i) palette.push_back(qRgb(20 + 15 * i, 250 - 13 * i, (i % 4) * 60 + 30));
    return palette;
}

// The eight colours whose channels are all-on or all-off: exact at any mask width.
QRgb Corner(int k) { return qRgb(k & 4 ? 255 : 0, k & 2 ? 255 : 0, k & 1 ? 255 : 0); }

// One layout to test. Masks are given only with compression 3 or 6, where the file stores them;
// for the others Fixture supplies the fixed layout. The name becomes part of the test's name, so
// it has to be unique and made of letters, digits and underscores.
struct Variant {
    const char* name;
    int headerSize;
    int bitCount;
    int compression;
    std::vector<quint32> masks;  // red, green, blue[, alpha] as the file holds them
    bool topDown = false;
    bool fileHeader = true;
};

// Works in colour numbers that hold for any layout: palette indices up to 8 bits, Corner() numbers
// above. A test picks a number per pixel, file() stores it through raw(), and expected() tells how
// it has to look. All of them split at the same bit count, so a change to one must be made in the
// others.
class Fixture {
public:
    explicit Fixture(const Variant& v) : v_(v) {}

    // One bit addresses 2 palette entries and four bits 16; at 8 bits the test palette fills 16 of
    // 256 slots, and deeper pixels have the 8 corners. Numbers given to expected() or stored by
    // file() must stay below this.
    int colours() const { return v_.bitCount <= 8 ? std::min(1 << v_.bitCount, 16) : 8; }

    QRgb expected(int k) const { return v_.bitCount <= 8 ? TestPalette()[static_cast<std::size_t>(k)] : Corner(k); }

    QByteArray file(int width, int height, const std::function<int(int, int)>& colourAt) const {
        BitmapDesign s;
        s.headerSize = v_.headerSize;
        s.width = width;
        // The sign in the header and the flag passed to PackRows below describe the same row
        // order; if they disagreed, the image would come out upside down.
        s.height = v_.topDown ? -height : height;
        s.bitCount = v_.bitCount;
        s.compression = v_.compression;
        s.masks = v_.masks;
        s.fileHeader = v_.fileHeader;
        if (v_.bitCount <= 8) {
            s.palette = TestPalette();
            s.palette.resize(static_cast<std::size_t>(colours()));
            // At 8 bits only 16 of 256 entries are written. Without the count, the pixels of a
            // headerless bitmap would be looked for behind a full palette. The 12-byte header has
            // no field for it.
            if (v_.headerSize != 12 && colours() < (1 << v_.bitCount)) s.colorsUsed = static_cast<quint32>(colours());
        }
        s.pixels = PackRows(width, height, v_.bitCount, v_.topDown, [&](int x, int y) { return raw(colourAt(x, y)); });
        return WriteBitmap(s);
    }

private:
    // The pixel value that stores colour number k. With 5-6-5 masks, number 5 (red and blue) gives
    // 0xF800 | 0x001F = 0xF81F. Alpha bits, where there are any, are all set, so the pixel is
    // opaque and matches Corner().
    quint32 raw(int k) const {
        if (v_.bitCount <= 8) return static_cast<quint32>(k);
        const std::vector<quint32> m = masks();
        return (k & 4 ? m[0] : 0) | (k & 2 ? m[1] : 0) | (k & 1 ? m[2] : 0) | (m.size() > 3 ? m[3] : 0);
    }

    // The masks in force, whether or not the file holds them. Without bitfields a 16-bit pixel is
    // 5-5-5 with its top bit unused, and a 24- or 32-bit one has red in bits 16 to 23.
    std::vector<quint32> masks() const {
        if (v_.compression == 3 || v_.compression == 6) return v_.masks;
        if (v_.bitCount == 16) return {0x7C00, 0x03E0, 0x001F};
        return {0xFF0000, 0x00FF00, 0x0000FF};
    }

    Variant v_;
};

const std::vector<quint32> k565 = {0xF800, 0x07E0, 0x001F};
// Pixels are stored low byte first, so in the file this reads unused, red, green, blue: an order
// that fails if the masks are ignored.
const std::vector<quint32> kBgrx = {0x0000FF00, 0x00FF0000, 0xFF000000};
const std::vector<quint32> kRgba = {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF};

// Bitfields at 40 bytes have their masks behind the header, those at 52 and more inside it, and
// both must give the same picture. The last four layouts lack the file header, so the start of
// their pixels has to be worked out from the header, masks and palette.
std::vector<Variant> Variants() {
    return {
        {"core_1bit", 12, 1, 0, {}},
        {"core_4bit", 12, 4, 0, {}},
        {"core_8bit", 12, 8, 0, {}},
        {"core_24bit", 12, 24, 0, {}},
        {"info_1bit", 40, 1, 0, {}},
        {"info_4bit", 40, 4, 0, {}},
        {"info_8bit_short_palette", 40, 8, 0, {}},
        {"info_16bit_555", 40, 16, 0, {}},
        {"info_24bit", 40, 24, 0, {}},
        {"info_32bit", 40, 32, 0, {}},
        {"info_16bit_bitfields_565", 40, 16, 3, k565},
        {"info_32bit_bitfields_bgrx", 40, 32, 3, kBgrx},
        {"info_32bit_alphabitfields", 40, 32, 6, kRgba},
        {"info_24bit_top_down", 40, 24, 0, {}, true},
        {"info_4bit_top_down", 40, 4, 0, {}, true},
        {"v2_52_bitfields_565", 52, 16, 3, k565},
        {"v3_56_alpha_in_header", 56, 32, 3, kRgba},
        {"os2_64_8bit", 64, 8, 0, {}},
        {"os2_64_24bit", 64, 24, 0, {}},
        {"v4_16bit_bitfields", 108, 16, 3, {0xF800, 0x07E0, 0x001F, 0}},
        {"v4_24bit", 108, 24, 0, {}},
        {"v5_32bit_alpha_mask", 124, 32, 3, kRgba},
        {"headerless_core_4bit", 12, 4, 0, {}, false, false},
        {"headerless_8bit", 40, 8, 0, {}, false, false},
        {"headerless_bitfields", 40, 16, 3, k565, false, false},
        {"headerless_v5_1bit_top_down", 124, 1, 0, {}, true, false},
    };
}

class BitmapVariants : public ::testing::TestWithParam<Variant> {};

// Every pixel differs from its neighbours and the odd width exercises row
// padding and pixels that straddle bytes.
TEST_P(BitmapVariants, DecodesEveryPixelAtNaturalSize) {
    const Fixture f(GetParam());
    // Thirteen pixels take 39 bytes at 24 bits, plus one of padding, and six and a half of 8 bytes
    // at 4 bits. The shift of 3 per row makes a flipped or misplaced row show.
    const auto colourAt = [&](int x, int y) { return (x + 3 * y) % f.colours(); };
    const PicturePtr picture = LoadBytes(f.file(13, 7, colourAt));
    EXPECT_EQ(picture->naturalTwips(), QSizeF(13 * 15, 7 * 15));
    const QImage image = RenderNatural(*picture);
    ASSERT_EQ(image.size(), QSize(13, 7));
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x) ASSERT_EQ(image.pixel(x, y), f.expected(colourAt(x, y))) << x << "," << y;
}

TEST_P(BitmapVariants, KeepsQuadrantsWhenRenderedSmaller) {
    const Fixture f(GetParam());
    // Each output pixel covers 8 by 8 source pixels, and the borders at 32 and 24 fall between
    // output pixels 3 and 4 across, 2 and 3 down. The samples therefore lie inside one quadrant
    // and stay exact under averaging. With two colours, quadrants 2 and 3 repeat 0 and 1.
    const auto quadrant = [&](int x, int y) { return ((x >= 32) + 2 * (y >= 24)) % f.colours(); };
    const QImage image = LoadBytes(f.file(64, 48, quadrant))->render(QSize(8, 6), {});
    ASSERT_EQ(image.size(), QSize(8, 6));
    EXPECT_EQ(image.pixel(1, 1), f.expected(quadrant(0, 0)));
    EXPECT_EQ(image.pixel(6, 1), f.expected(quadrant(63, 0)));
    EXPECT_EQ(image.pixel(1, 4), f.expected(quadrant(0, 47)));
    EXPECT_EQ(image.pixel(6, 4), f.expected(quadrant(63, 47)));
}

INSTANTIATE_TEST_SUITE_P(Layouts, BitmapVariants, ::testing::ValuesIn(Variants()),
                         [](const auto& test) { return std::string(test.param.name); });

// A single pixel given as its raw stored value, for the channel levels between off and full that
// Corner() leaves out, and for partial alpha.
struct ChannelCase {
    const char* name;
    int headerSize;
    int bitCount;
    int compression;
    std::vector<quint32> masks;
    quint32 raw;
    QRgb expected;
};

class BitmapChannels : public ::testing::TestWithParam<ChannelCase> {};

TEST_P(BitmapChannels, ScalesEachChannelToEightBits) {
    const ChannelCase& c = GetParam();
    BitmapDesign s;
    s.headerSize = c.headerSize;
    s.bitCount = c.bitCount;
    s.compression = c.compression;
    s.masks = c.masks;
    s.pixels = PackRows(1, 1, c.bitCount, false, [&](int, int) { return c.raw; });
    const QImage image = LoadBytes(WriteBitmap(s))->render(QSize(1, 1), {});
    // The conversion yields straight alpha whatever format the render returned, so
    // half-transparent red compares as (255, 0, 0, 0x80) and not as channels already multiplied by
    // alpha.
    EXPECT_EQ(image.convertToFormat(QImage::Format_ARGB32).pixel(0, 0), c.expected);
}

// Levels scale by 255 over the channel's maximum and round down: level 16 of 31 gives 131, level
// 32 of 63 gives 129, and level 8 of 15 gives exactly 136. The last two cases have compression 0
// with masks in the header: the colour masks are ignored, yet a nonzero alpha mask still counts.
INSTANTIATE_TEST_SUITE_P(
    Masks, BitmapChannels,
    ::testing::Values(
        ChannelCase{"rgb555_white", 40, 16, 0, {}, 0x7FFF, qRgb(255, 255, 255)},
        ChannelCase{"rgb555_mid_grey", 40, 16, 0, {}, 0x4210, qRgb(131, 131, 131)},
        ChannelCase{"rgb555_top_bit_ignored", 40, 16, 0, {}, 0x8000, kBlack},
        ChannelCase{"bitfields565_mid_green", 40, 16, 3, k565, 0x0400, qRgb(0, 129, 0)},
        ChannelCase{"bitfields444", 40, 16, 3, {0xF00, 0x0F0, 0x00F}, 0x0F80, qRgb(255, 136, 0)},
        ChannelCase{"rgb32_alpha_byte_ignored", 40, 32, 0, {}, 0x00123456, qRgb(0x12, 0x34, 0x56)},
        ChannelCase{"bitfields32_swapped", 40, 32, 3, {0xFF, 0xFF00, 0xFF0000}, 0x563412, qRgb(0x12, 0x34, 0x56)},
        ChannelCase{
            "v5_alpha_mask", 124, 32, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 0x80FF0000, qRgba(255, 0, 0, 0x80)},
        ChannelCase{
            "alphabitfields", 40, 32, 6, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 0x40FF0000, qRgba(255, 0, 0, 0x40)},
        ChannelCase{
            "v4_rgb_ignores_header_masks", 108, 32, 0, {0xFF, 0xFF00, 0xFF0000, 0}, 0x00FF0000, qRgb(255, 0, 0)},
        ChannelCase{"v5_rgb_with_alpha_mask_uses_alpha",
                    124,
                    32,
                    0,
                    {0xFF, 0xFF00, 0xFF0000, 0xFF000000},
                    0x80FF0000,
                    qRgba(255, 0, 0, 0x80)}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(BitmapPalette, IndicesBeyondThePaletteAreBlack) {
    BitmapDesign s;
    s.bitCount = 8;
    s.width = 4;
    s.palette = {qRgb(1, 2, 3), qRgb(4, 5, 6)};
    s.colorsUsed = 2;
    // Index 2 is the first one past the palette and 255 the highest a byte can hold, so both ends
    // of the uncovered range are tried.
    s.pixels = PackRows(4, 1, 8, false, [](int x, int) { return static_cast<quint32>(x == 3 ? 255 : x); });
    const QImage image = LoadBytes(WriteBitmap(s))->render(QSize(4, 1), {});
    EXPECT_EQ(image.pixel(0, 0), qRgb(1, 2, 3));
    EXPECT_EQ(image.pixel(1, 0), qRgb(4, 5, 6));
    EXPECT_EQ(image.pixel(2, 0), kBlack);
    EXPECT_EQ(image.pixel(3, 0), kBlack);
}

TEST(BitmapPalette, PaletteCutShortByThePixelOffsetReadsOnlyWhatFits) {
    // The header promises 256 colours, but the pixels start after two.
    BitmapDesign s;
    s.bitCount = 8;
    s.width = 3;
    // colorsUsed stays 0, which means all 256 at this depth. The offset written is 14 + 40 + 8 =
    // 62, leaving room for two four-byte entries; reading on would turn pixel bytes into colours.
    s.palette = {qRgb(9, 9, 9), qRgb(7, 7, 7)};
    s.pixels = PackRows(3, 1, 8, false, [](int x, int) { return static_cast<quint32>(x); });
    const QImage image = LoadBytes(WriteBitmap(s))->render(QSize(3, 1), {});
    EXPECT_EQ(image.pixel(0, 0), qRgb(9, 9, 9));
    EXPECT_EQ(image.pixel(1, 0), qRgb(7, 7, 7));
    EXPECT_EQ(image.pixel(2, 0), kBlack);
}

TEST(BitmapOffsets, DeclaredPixelOffsetIsHonouredAndABadOneRecomputed) {
    BitmapDesign s;
    s.width = 2;
    // Were the offset ignored, pixel 1 would be read from the bytes 11 00 00, a dark blue, and not
    // from 00 00 FF, which is red.
    s.pixels = QByteArray(4, '\x11') + PackRows(2, 1, 24, false, [](int, int) { return 0xFF0000u; });
    s.pixelOffset = 14 + 40 + 4;  // skips four bytes of padding
    EXPECT_EQ(LoadBytes(WriteBitmap(s))->render(QSize(2, 1), {}).pixel(1, 0), qRgb(255, 0, 0));

    // The padding is gone here, so the recomputed offset has to be 14 + 40 = 54.
    s.pixels = PackRows(2, 1, 24, false, [](int, int) { return 0x00FF00u; });
    s.pixelOffset = 3;  // inside the header: the true offset follows the header
    EXPECT_EQ(LoadBytes(WriteBitmap(s))->render(QSize(2, 1), {}).pixel(1, 0), qRgb(0, 255, 0));
}

struct RleCase {
    const char* name;
    int compression;  // 1: RLE8, 2: RLE4
    int width;
    int height;  // negative: top-down
    QByteArray stream;
    std::vector<const char*> rows;  // top row first; a hex digit is a palette index, '.' black
};

class RleStreams : public ::testing::TestWithParam<RleCase> {};

// An RLE bitmap (compression 1: RLE8, 2: RLE4) of the test palette.
PicturePtr LoadRle(int compression, int width, int height, const QByteArray& stream) {
    BitmapDesign s;
    s.width = width;
    s.height = height;
    // RLE8 codes go with 8-bit pixels and RLE4 with 4-bit ones. Either way the palette has 16
    // entries, so an RLE8 stream can name indices beyond it.
    s.bitCount = compression == 1 ? 8 : 4;
    s.compression = compression;
    s.palette = TestPalette();
    s.colorsUsed = 16;
    s.pixels = stream;
    return LoadBytes(WriteBitmap(s), "picture.rle");
}

TEST_P(RleStreams, DecodesToTheExpectedIndices) {
    const RleCase& c = GetParam();
    const PicturePtr picture = LoadRle(c.compression, c.width, c.height, c.stream);
    const QImage image = RenderNatural(*picture);
    // Stops before a taller image could index past the rows. Nothing checks the width in the same
    // way, so each row string needs at least as many characters as the image has pixels across.
    ASSERT_EQ(image.height(), static_cast<int>(c.rows.size()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const char ch = c.rows[static_cast<std::size_t>(y)][x];
            const QRgb want = ch == '.' ? kBlack : TestPalette()[std::stoul(std::string(1, ch), nullptr, 16)];
            EXPECT_EQ(image.pixel(x, y), want) << x << "," << y;
        }
}

// Takes ints so that a list can hold values such as 200 or 0xA0, which a braced list of signed
// char would reject as narrowing.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) out.append(static_cast<char>(v));
    return out;
}

// A pair is a count and a value; after a zero count, 0 ends the row, 1 ends the bitmap, 2 moves by
// the next two bytes, and 3 or more copies that many indices, padded to an even byte count. In the
// RLE8 delta case, 1 1 draws at x = 0, 0 2 2 1 moves from x = 1 to x = 3 one row up, and 1 2 draws
// there. Streams run bottom-up, so the first row coded is the last one listed, except in the
// top-down case.
INSTANTIATE_TEST_SUITE_P(
    Streams, RleStreams,
    ::testing::Values(
        RleCase{"rle8_runs_and_line_ends",
                1,
                4,
                3,
                Bytes({4, 1, 0, 0, 2, 2, 2, 3, 0, 0, 4, 4, 0, 1}),
                {"4444", "2233", "1111"}},
        RleCase{"rle8_absolute_odd_length_padded",
                1,
                4,
                2,
                Bytes({0, 3, 5, 6, 7, 0, 1, 8, 0, 0, 4, 9, 0, 1}),
                {"9999", "5678"}},
        RleCase{
            "rle8_delta_moves_right_and_up", 1, 4, 3, Bytes({1, 1, 0, 2, 2, 1, 1, 2, 0, 1}), {"....", "...2", "1..."}},
        RleCase{"rle8_end_of_bitmap_leaves_black", 1, 4, 2, Bytes({2, 3, 0, 1, 4, 4}), {"....", "33.."}},
        RleCase{"rle8_runs_past_width_clipped", 1, 4, 2, Bytes({6, 9, 0, 0, 5, 10, 0, 1}), {"AAAA", "9999"}},
        RleCase{"rle8_truncated_stream_keeps_start", 1, 4, 2, Bytes({4, 1, 0, 0, 2}), {"....", "1111"}},
        RleCase{"rle8_absolute_cut_by_end_of_data", 1, 4, 1, Bytes({0, 4, 1, 2}), {"12.."}},
        RleCase{"rle8_index_beyond_palette_black", 1, 4, 1, Bytes({2, 200, 2, 1, 0, 1}), {"..11"}},
        RleCase{"rle8_top_down", 1, 4, -3, Bytes({4, 1, 0, 0, 2, 2, 2, 3, 0, 0, 4, 4, 0, 1}), {"1111", "2233", "4444"}},
        RleCase{"rle8_rows_beyond_height_ignored", 1, 2, 1, Bytes({2, 1, 0, 0, 2, 2, 0, 0, 0, 2, 0, 9, 2, 3}), {"11"}},
        RleCase{"rle4_run_alternates_nibbles", 2, 5, 2, Bytes({5, 0x12, 0, 0, 3, 0x34, 0, 1}), {"343..", "12121"}},
        RleCase{"rle4_absolute_odd_count",
                2,
                5,
                2,
                Bytes({0, 3, 0x56, 0x70, 0, 0, 0, 5, 0x12, 0x34, 0x50, 0, 0, 1}),
                {"12345", "567.."}},
        RleCase{"rle4_delta", 2, 5, 2, Bytes({1, 0xA0, 0, 2, 3, 1, 1, 0xB0, 0, 1}), {"....B", "A...."}}),
    [](const auto& test) { return std::string(test.param.name); });

// A stream that runs out before its end code and before its last row is a
// file cut short: it shows the rows it gave, the rest transparent, and fails
// only when it ends in its first row.
TEST(RleStreamsCutShort, ShowTheRowsTheyGave) {
    const struct {
        const char* name;
        int compression;
        int height;
        QByteArray stream;
    } shown[] = {
        {"rle8 cut after its first row", 1, 3, Bytes({4, 1, 0, 0, 2})},
        {"rle4 cut after its first row", 2, 3, Bytes({4, 0x11, 0, 0})},
    };
    for (const auto& c : shown) {
        const QImage image = RenderNatural(*LoadRle(c.compression, 4, c.height, c.stream));
        ASSERT_EQ(image.size(), QSize(4, c.height)) << c.name;
        EXPECT_EQ(image.pixel(3, c.height - 1), TestPalette()[1]) << c.name;  // stored bottom row first
        for (int y = 0; y < c.height - 1; ++y) EXPECT_EQ(qAlpha(image.pixel(0, y)), 0) << c.name << " row " << y;
    }
    const struct {
        const char* name;
        int compression;
        QByteArray stream;
    } failed[] = {
        {"rle8 cut inside an absolute run of its first row", 1, Bytes({0, 4, 1, 2})},
        {"rle8 cut inside a delta in its first row", 1, Bytes({2, 1, 0, 2})},
    };
    for (const auto& c : failed) EXPECT_THROW(RenderNatural(*LoadRle(c.compression, 4, 2, c.stream)), Error) << c.name;
}

// Runs of one colour per quadrant, each at most 250 long.
QByteArray QuadrantRle(int width, int height) {
    QByteArray out;
    for (int row = 0; row < height; ++row) {
        for (int half = 0; half < 2; ++half) {
            const int colour = half + (row < height / 2 ? 2 : 0);  // stored bottom-up
            // A run's count must fit in one byte, so a half row is split: 10000 pixels become 40
            // runs of 250. Both halves are width / 2 long, so the width has to be even for the
            // runs to fill the row.
            for (int left = width / 2; left > 0; left -= 250) out.append(Bytes({std::min(left, 250), colour}));
        }
        out.append(Bytes({0, 0}));
    }
    return out + Bytes({0, 1});
}

TEST(BitmapScaling, HugeRleRendersSmallWithoutAFullDecode) {
    BitmapDesign s;
    s.width = 20000;
    s.height = 15000;  // 300 megapixels: over the memory bound at full size
    s.bitCount = 8;
    s.compression = 1;
    s.palette = TestPalette();
    s.colorsUsed = 16;
    s.pixels = QuadrantRle(s.width, s.height);
    const PicturePtr picture = LoadBytes(WriteBitmap(s), "big.rle");
    // Each output pixel stands for 2500 by 2500 bitmap pixels. The same picture refuses its full
    // size below, so the limit depends on the size asked for and not on the dimensions in the
    // header alone.
    const QImage image = picture->render(QSize(8, 6), {});
    EXPECT_EQ(image.pixel(1, 1), TestPalette()[0]);
    EXPECT_EQ(image.pixel(6, 1), TestPalette()[1]);
    EXPECT_EQ(image.pixel(1, 4), TestPalette()[2]);
    EXPECT_EQ(image.pixel(6, 4), TestPalette()[3]);
    EXPECT_THROW(picture->render(QSize(20000, 15000), {}), Error);
}

// A long stream cut short in its first row fails only at its end, so a
// decode that does not fail has stopped partway, at the poll of its stop.
TEST(BitmapScaling, AnRleDecodeStopsPartwayWhenItsStopIsRequested) {
    QByteArray stream;
    for (int i = 0; i < 5000; ++i) stream.append(Bytes({1, i % 16}));
    const PicturePtr picture = LoadRle(1, 100000, 2, stream);
    std::stop_source stop;
    stop.request_stop();
    EXPECT_TRUE(picture->render(QSize(400, 2), stop.get_token()).isNull());
    EXPECT_THROW(picture->render(QSize(400, 2), {}), Error);
}

// A square two-colour bitmap, each pixel's colour index given by `index`.
QByteArray TwoColourSquare(int side, QRgb zero, QRgb one, const std::function<quint32(int x, int y)>& index) {
    BitmapDesign s;
    s.width = side;
    s.height = side;
    s.bitCount = 1;
    s.palette = {zero, one};
    s.pixels = PackRows(side, side, 1, false, index);
    return WriteBitmap(s);
}

TEST(BitmapScaling, HundredMegapixelBitmapRendersAtPreviewSize) {
    const PicturePtr picture = LoadBytes(TwoColourSquare(
        10000, qRgb(255, 0, 0), qRgb(0, 0, 255), [](int x, int y) { return (x < 5000) == (y < 5000) ? 0u : 1u; }));
    EXPECT_EQ(picture->naturalTwips(), QSizeF(150000, 150000));
    // 10000 / 149 is about 67.1, so output pixels don't line up with bitmap pixels. The samples at
    // 10 and 140 keep well away from the colour border, which falls at 74.5.
    const QImage image = picture->render(QSize(149, 149), {});
    EXPECT_EQ(image.pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(140, 10), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(10, 140), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(140, 140), qRgb(255, 0, 0));
    EXPECT_THROW(picture->render(QSize(10000, 10000), {}), Error);
}

// Each shown pixel averages the bitmap's pixels under it, so a line one pixel
// thick shows, faint, wherever it lies.
TEST(BitmapScaling, AThinLineStaysVisibleWhenShrunk) {
    // About 20 bitmap pixels fall under each output pixel across, so a black line one pixel wide
    // darkens white from 255 to roughly 242, below the limit of 250. Picking one pixel in 20 would
    // mostly miss it.
    const QByteArray bitmap = TwoColourSquare(3000, qRgb(255, 255, 255), qRgb(0, 0, 0),
                                              [](int x, int y) { return x == 1013 || y == 2207 ? 1u : 0u; });
    const QImage image = LoadBytes(bitmap)->render(QSize(149, 149), {});
    int darkestColumn = 255, darkestRow = 255;
    for (int i = 0; i < 149; ++i) {
        // Output row 10 covers bitmap rows near 200 to 221 and column 10 the same span of columns,
        // so each scan crosses one line only and can't be satisfied by the other.
        darkestColumn = std::min(darkestColumn, qGray(image.pixel(i, 10)));
        darkestRow = std::min(darkestRow, qGray(image.pixel(10, i)));
    }
    EXPECT_LT(darkestColumn, 250) << "the vertical line";
    EXPECT_LT(darkestRow, 250) << "the horizontal line";
}

// A file that ends before its picture does is broken, like every kind cut
// short; a bitmap whose last row lacks only its padding is whole.
// A file cut in its pixels shows the rows it holds (stored bottom row first),
// the rest transparent; one without a whole first row fails, and so does one
// holding only a sliver of the picture it claims.
TEST(BitmapDamage, TruncatedPixelsShowTheRowsThereAndAMissingLastPaddingIsNothing) {
    BitmapDesign s;
    s.width = 5;
    s.height = 4;
    s.pixels = PackRows(5, 4, 24, false, [](int, int) { return 0x00FF00u; });
    const int stride = 16;
    BitmapDesign unpadded = s;
    unpadded.pixels.chop(1);
    EXPECT_EQ(LoadBytes(WriteBitmap(unpadded))->render(QSize(5, 4), {}).pixel(4, 0), qRgb(0, 255, 0));
    for (const int cut : {stride + 7, 3 * stride + 14}) {
        BitmapDesign truncated = s;
        truncated.pixels.truncate(cut);
        const QImage image = LoadBytes(WriteBitmap(truncated))->render(QSize(5, 4), {});
        const int whole = cut / stride;
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(image.pixel(2, y), y >= 4 - whole ? qRgb(0, 255, 0) : qRgba(0, 0, 0, 0)) << cut << " row " << y;
    }
    BitmapDesign firstRowCut = s;
    firstRowCut.pixels.truncate(14);
    EXPECT_THROW(LoadBytes(WriteBitmap(firstRowCut)), Error);
    BitmapDesign sliver;
    sliver.width = 4000;
    sliver.height = 60000;
    sliver.pixels = QByteArray(4000 * 3 * 4, '\x40');  // 4 of its 60,000 rows
    EXPECT_THROW(LoadBytes(WriteBitmap(sliver)), Error);
}

TEST(BitmapDamage, HugeClaimedSizeFromLittleDataIsRefused) {
    BitmapDesign s;
    // A row would take 6,000,000,000 bytes, more than 32 bits hold, and all rows together 1.2e19,
    // more than a signed 64-bit number holds. A size check that simply multiplied would overflow.
    s.width = 2000000000;
    s.height = -2000000000;
    s.pixels = QByteArray(64, '\xFF');
    EXPECT_THROW(LoadBytes(WriteBitmap(s)), Error);
}

// Overwrites the field at a byte offset with the low `width` bytes of the value, low byte first,
// so the length stays the same. Offsets count from the start of the bytes: with the 14-byte file
// header in front, the bit count is at 28 and takes 2 bytes.
QByteArray WithField(QByteArray bytes, int offset, std::int64_t value, int width = 4) {
    QByteArray field;
    Put32(field, value);
    bytes.replace(offset, width, field.left(width));
    return bytes;
}

TEST(BitmapDamage, BadHeadersFailCleanly) {
    BitmapDesign s;
    s.width = 4;
    s.height = 4;
    s.pixels = PackRows(4, 4, 24, false, [](int, int) { return 0u; });
    const QByteArray good = WriteBitmap(s);
    // Shows the unchanged file loads, so each failure below comes from the one thing altered in
    // it.
    ASSERT_NO_THROW(LoadBytes(good));
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"only the signature", "BM"},
        {"file header only", good.left(14)},
        {"info header cut", good.left(30)},
        {"no pixel data", good.left(54)},
        {"unknown header size", WithField(good, 14, 33)},
        {"zero width", WithField(good, 18, 0)},
        {"negative width", WithField(good, 18, -4)},
        {"zero height", WithField(good, 22, 0)},
        {"most negative height", WithField(good, 22, 0x80000000)},
        {"seven bits", WithField(good, 28, 7, 2)},
        {"rle8 at 24 bits", WithField(good, 30, 1)},
        {"embedded jpeg", WithField(good, 30, 4)},
        {"bitfields at 24 bits", WithField(good, 30, 3)},
        {"unknown compression", WithField(good, 30, 99)},
        {"headerless, palette beyond the end", WithField(good.mid(14), 32, 0x7FFFFFFF)},
    };
    for (const auto& c : cases) EXPECT_THROW(LoadBytes(c.bytes), Error) << c.name;
}

TEST(BitmapDamage, Os2HuffmanAndRle24AreRefused) {
    for (int compression : {3, 4}) {
        // In a 64-byte OS/2 header, compression 3 means Huffman coding and 4 means RLE24, while
        // under the other headers 3 means bitfields. The bit count matches the coding in each
        // case, so the refusal isn't owed to an odd depth.
        BitmapDesign s;
        s.headerSize = 64;
        s.bitCount = compression == 3 ? 1 : 24;
        s.compression = compression;
        s.palette = {kBlack, kBlack};
        s.pixels = QByteArray(8, '\0');
        EXPECT_THROW(LoadBytes(WriteBitmap(s)), Error) << compression;
    }
}

}  // namespace
}  // namespace platform
