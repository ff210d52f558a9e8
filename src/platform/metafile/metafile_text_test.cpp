#include "platform/metafile/metafile.h"
#include "platform/metafile/test_writer.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using metafile::testing::Emf;
using metafile::testing::EmfWriter;
using metafile::testing::Fields;
using metafile::testing::InkBox;
using metafile::testing::Render;
using metafile::testing::Wmf;
using metafile::testing::WmfWriter;

constexpr std::uint16_t kSetBkColor = 0x0201, kSetBkMode = 0x0102, kSetTextColor = 0x0209, kSetTextAlign = 0x012E,
                        kMoveTo = 0x0214, kTextOut = 0x0521, kExtTextOut = 0x0A32, kCreateFontIndirect = 0x02FB;
constexpr std::uint32_t kEmfSetMapMode = 17, kEmfSetViewportOrgEx = 12, kEmfExtCreateFontIndirectW = 82,
                        kEmfExtTextOutW = 84;
// These are bit groups that can be combined: 2 and 6 set the horizontal place, 8 and 24 the
// vertical one, and 1 makes text start at the current position. Zero means left, top and the given
// point.
constexpr int kTop = 0, kRight = 2, kCenter = 6, kBottom = 8, kBaseline = 24, kUpdateCp = 1;

struct FontStyle {
    // Negative heights measure the em square, positive ones the whole cell with ascent and
    // descent.
    int height = -30;
    // Tenths of a degree, counterclockwise: 900 makes the text read upwards.
    int escapement = 0;
    int weight = 400;
    bool underline = false;
};

WmfWriter WithFont(FontStyle style, int align = kTop) {
    WmfWriter w;
    QByteArray face = QByteArrayLiteral("DejaVu Sans");
    face.resize(32, '\0');
    // The fields are height, width, escapement, orientation and weight, then single-byte flags and
    // the name. Width 0 leaves the proportions to the font, and the same angle goes in twice so
    // that the glyphs turn along with the line.
    w.record(kCreateFontIndirect, Fields()
                                      .i16s({style.height, 0, style.escapement, style.escapement, style.weight})
                                      .bytes(QByteArray(1, '\0'))
                                      .bytes(QByteArray(1, style.underline ? 1 : 0))
                                      .bytes(QByteArray(6, '\0'))
                                      .bytes(face));
    // With a transparent background the text adds nothing but its glyphs to the picture.
    w.select(0).record(kSetBkMode, Fields().u16(1)).record(kSetTextAlign, Fields().u16(align));
    return w;
}

// The count is that of the real characters, taken before padding to a whole 16-bit word, and y
// comes before x. It returns the writer it was given, so calls can be nested to add several texts.
WmfWriter& TextOut(WmfWriter& w, const QByteArray& text, int x, int y) {
    return w.record(kTextOut, Fields().u16(text.size()).bytes(text).pad(2).i16s({y, x}));
}

QRect Ink(FontStyle style, int align, const QByteArray& text = "WWW", int x = 50, int y = 50) {
    WmfWriter w = WithFont(style, align);
    return InkBox(Render(Wmf(TextOut(w, text, x, y)), {100, 100}));
}

TEST(MetafileText, AlignmentPlacesTheTextAroundItsReferencePoint) {
    const QRect top = Ink({}, kTop);
    ASSERT_FALSE(top.isEmpty());
    EXPECT_GE(top.left(), 49);
    EXPECT_GE(top.top(), 49);
    EXPECT_LE(top.bottom(), 50 + 30);

    // The text now lies to the left of x = 50, with a pixel to spare for smoothed edges.
    const QRect right = Ink({}, kRight);
    EXPECT_LE(right.right(), 51);
    EXPECT_LT(right.left(), 30);

    const QRect centre = Ink({}, kCenter);
    EXPECT_NEAR(centre.center().x(), 50, 3);

    // A W has no descender, so its lowest ink marks the baseline itself.
    const QRect baseline = Ink({}, kBaseline);
    EXPECT_NEAR(baseline.bottom(), 50, 2) << "capitals sit on the baseline";
    EXPECT_LT(baseline.top(), 35);

    const QRect bottom = Ink({}, kBottom);
    EXPECT_LT(bottom.bottom(), baseline.bottom() - 2) << "the descent lies below the capitals";
    EXPECT_LE(bottom.bottom(), 50);
}

TEST(MetafileText, FontHeightEscapementAndWeight) {
    const QRect em = Ink({-30}, kTop);
    const QRect cell = Ink({30}, kTop);
    EXPECT_LT(cell.height(), em.height()) << "a positive height counts the whole cell";
    EXPECT_GT(cell.height(), em.height() / 2);

    // Four letters of 20 pixels climb from (50, 95), so the box must be tall and narrow and reach
    // into the upper half.
    const QRect upward = Ink({-20, 900}, kBaseline, "WWWW", 50, 95);
    EXPECT_GT(upward.height(), 2 * upward.width()) << "rotated a quarter turn";
    EXPECT_LT(upward.top(), 50) << "and reading upwards";

    // Counts the pixels darker than mid-grey, so faint smoothed edges do not add to the weight of
    // the strokes.
    const auto inkCount = [](FontStyle style) {
        WmfWriter w = WithFont(style);
        const QImage image = Render(Wmf(TextOut(w, "WWW", 5, 20)), {100, 100});
        int dark = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) dark += qGray(image.pixel(x, y)) < 128;
        return dark;
    };
    EXPECT_GT(inkCount({-30, 0, 700}), inkCount({-30, 0, 400}) * 1.2) << "bold draws more ink";
    // The letter W ends at the baseline, so an underline below it is what makes the box taller.
    EXPECT_GT(Ink({-30, 0, 400, true}, kTop, "W", 20, 20).height(), Ink({-30}, kTop, "W", 20, 20).height())
        << "underline";
}

TEST(MetafileText, ColoursBackgroundAndSpacing) {
    WmfWriter w = WithFont({});
    // These records come after the ones from WithFont and replace its transparent mode; 2 is
    // opaque.
    w.record(kSetTextColor, Fields().color(Qt::blue))
        .record(kSetBkColor, Fields().color(Qt::red))
        .record(kSetBkMode, Fields().u16(2));
    const QImage opaque = Render(Wmf(TextOut(w, "ii", 20, 20)), {100, 100});
    EXPECT_TRUE(metafile::testing::Near(opaque.pixel(21, 22), Qt::red)) << "the opaque background fills the cell";
    const QRect inkBox = InkBox(opaque);
    // The strokes of an i are thin and may be blended with the red, so one pixel near enough to
    // blue anywhere in the box is accepted.
    bool blue = false;
    for (int x = inkBox.left(); x <= inkBox.right(); ++x)
        for (int y = inkBox.top(); y <= inkBox.bottom(); ++y)
            blue |= metafile::testing::Near(opaque.pixel(x, y), Qt::blue, 60);
    EXPECT_TRUE(blue);

    WmfWriter spaced = WithFont({});
    // The fields are y, x, count and options, then the padded text and one advance a character.
    // Steps of 40 put the letters at 5, 45 and 85, so the ink is about 80 wide; without the array
    // they stand close together.
    spaced.record(kExtTextOut, Fields().i16s({20, 5, 3}).u16(0).bytes("iii").pad(2).i16s({40, 40, 40}));
    WmfWriter tight = WithFont({});
    tight.record(kExtTextOut, Fields().i16s({20, 5, 3}).u16(0).bytes("iii").pad(2));
    EXPECT_GT(InkBox(Render(Wmf(spaced), {100, 100})).width(), 70);
    EXPECT_LT(InkBox(Render(Wmf(tight), {100, 100})).width(), 30);
}

TEST(MetafileText, OpaqueAndClippingRectangles) {
    // EMF ExtTextOutA with no characters still fills its opaque rectangle.
    EmfWriter emf;
    // Option 2 asks for the rectangle (10, 10) to (90, 30) to be filled with the background
    // colour. The character count is zero, so the red at (50, 20) can come from nothing else.
    emf.record(25, Fields().color(Qt::red))
        .record(83, Fields()
                        .i32s({0, 0, 0, 0})
                        .u32(1)
                        .f32(1)
                        .f32(1)
                        .i32s({10, 10})
                        .u32(0)
                        .u32(76)
                        .u32(2)
                        .i32s({10, 10, 90, 30})
                        .u32(0));
    const QImage opaque = Render(Emf(emf), {100, 100});
    EXPECT_TRUE(metafile::testing::Near(opaque.pixel(50, 20), Qt::red));
    EXPECT_TRUE(metafile::testing::Near(opaque.pixel(50, 50), Qt::white));

    // WMF ExtTextOut clipped to a rectangle that holds only the first letter.
    WmfWriter clipped = WithFont({});
    // Option 4 clips to the rectangle, which follows the options as left, top, right, bottom.
    // Unclipped, the three letters from x = 5 would run far past 25.
    clipped.record(kExtTextOut, Fields().i16s({10, 5, 3}).u16(4).i16s({0, 0, 25, 60}).bytes("WWW").pad(2));
    const QRect ink = InkBox(Render(Wmf(clipped), {100, 100}));
    // Checked first, because the right edge of an empty rectangle could satisfy the bound below
    // without any text being drawn.
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LE(ink.right(), 25);
}

TEST(MetafileText, UpdatingTheCurrentPositionRunsTextOn) {
    // With kUpdateCp the point in the text record is ignored: writing starts at the position set
    // by MoveTo, here x 5, y 20, and leaves it at the end of the text.
    WmfWriter once = WithFont({}, kUpdateCp);
    once.record(kMoveTo, Fields().i16s({20, 5}));
    const QRect one = InkBox(Render(Wmf(TextOut(once, "W", 0, 0)), {100, 100}));
    WmfWriter twice = WithFont({}, kUpdateCp);
    twice.record(kMoveTo, Fields().i16s({20, 5}));
    TextOut(TextOut(twice, "W", 0, 0), "W", 0, 0);
    const QRect two = InkBox(Render(Wmf(twice), {100, 100}));
    EXPECT_EQ(two.left(), one.left());
    // Two letters drawn on top of each other would be as wide as one. The 6 pixels allow for the
    // blank margins beside the glyphs.
    EXPECT_GT(two.width(), 2 * one.width() - 6);
}

// EMF text in a mapping whose y axis points up still stands upright.
// Text far larger than the picture is left out: one glyph would cover it all,
// and Qt may cache such a glyph as an image of its own size.
TEST(MetafileText, TextFarLargerThanThePictureIsLeftOut) {
    EXPECT_FALSE(Ink({.height = -150}, kBaseline, "H", 0, 99).isEmpty());
    // Starting at -130 brings a stem of the huge H over the picture rather than the blank margin
    // before it, so an empty box means the text was left out.
    EXPECT_TRUE(Ink({.height = -1000}, kBaseline, "H", -130, 99).isEmpty());
}

TEST(MetafileText, EmfTextStaysUprightWhenTheMappingFlips) {
    EmfWriter w;
    QByteArray face;
    for (char c : QByteArray("DejaVu Sans")) face += Fields().u16(static_cast<std::uint8_t>(c)).data();
    face.resize(64, '\0');
    // MM_HIMETRIC: 0.01 mm, 25 units a pixel; the font is 60 pixels high.
    w.record(kEmfSetMapMode, Fields().u32(3)).record(kEmfSetViewportOrgEx, Fields().i32s({0, 100}));
    // 1500 units at 25 a pixel make the 60-pixel font. The viewport origin at y = 100 puts zero on
    // the lower edge, from which heights count upwards.
    w.record(kEmfExtCreateFontIndirectW, Fields().u32(1).i32s({-1500, 0, 0, 0, 400}).u32(0).u32(0).bytes(face))
        .select(1);
    const QByteArray text = Fields().u16('T').pad(4);
    w.record(kEmfExtTextOutW, Fields()
                                  .i32s({0, 0, 0, 0})
                                  .u32(1)
                                  .f32(1)
                                  .f32(1)
                                  .i32s({500, 2250})
                                  .u32(1)
                                  .u32(76)
                                  .u32(0)
                                  .i32s({0, 0, -1, -1})
                                  .u32(0)
                                  .bytes(text));
    const QImage image = Render(Emf(w), {100, 100});
    const QRect ink = InkBox(image);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.top(), 9) << "the top of the text at 2250 units is 10 pixels down";
    // Counts the dark pixels in one row of the ink box, which gives the width of the letter at
    // that height.
    const auto dark = [&](int y) {
        int n = 0;
        for (int x = ink.left(); x <= ink.right(); ++x) n += qGray(image.pixel(x, y)) < 128;
        return n;
    };
    // The bar of a T is much wider than its stem, so a mirrored letter would turn this comparison
    // round.
    EXPECT_GT(dark(ink.top() + 2), 3 * dark(ink.bottom() - 2)) << "the bar of the T is at the top";
}

}  // namespace

namespace codepages {

constexpr std::uint32_t kEmfExtTextOutA = 83;

QByteArray FaceW(const char* name) {
    QByteArray face;
    // The cast to an unsigned byte keeps characters above 127 from being sign-extended. Each byte
    // becomes one 16-bit unit, so names are limited to Latin-1.
    for (const char* c = name; *c; ++c) face += Fields().u16(static_cast<std::uint8_t>(*c)).data();
    face.resize(64, '\0');
    return face;
}

// One line of text at (10, 30) in a 30-pixel font of this character set,
// 8-bit or UTF-16.
QByteArray EmfText(int charset, const QByteArray& text, bool wide, const char* face = "DejaVu Sans") {
    EmfWriter w;
    w.record(kEmfExtCreateFontIndirectW,
             Fields().u32(1).i32s({-30, 0, 0, 0, 400}).u32(std::uint32_t(charset) << 24).u32(0).bytes(FaceW(face)))
        .select(1);
    const auto count = static_cast<std::uint32_t>(wide ? text.size() / 2 : text.size());
    w.record(wide ? kEmfExtTextOutW : kEmfExtTextOutA, Fields()
                                                           .i32s({0, 0, 0, 0})
                                                           .u32(1)
                                                           .f32(1)
                                                           .f32(1)
                                                           .i32s({10, 30})
                                                           .u32(count)
                                                           .u32(76)
                                                           .u32(0)
                                                           .i32s({0, 0, -1, -1})
                                                           .u32(0)
                                                           .bytes(Fields().bytes(text).pad(4)));
    return Emf(w);
}

QByteArray Utf16(const QString& text) {
    QByteArray bytes;
    for (QChar c : text) bytes += Fields().u16(c.unicode()).data();
    return bytes;
}

QByteArray WmfText(int charset, const QByteArray& text) {
    WmfWriter w;
    QByteArray face = QByteArrayLiteral("DejaVu Sans");
    face.resize(32, '\0');
    // Of the eight single-byte fields before the name the character set is the fourth: three
    // zeros, the set, four more. Size, position and default background match EmfText, which allows
    // an exact comparison with it.
    w.record(kCreateFontIndirect, Fields()
                                      .i16s({-30, 0, 0, 0, 400})
                                      .bytes(QByteArray(3, '\0'))
                                      .bytes(QByteArray(1, static_cast<char>(charset)))
                                      .bytes(QByteArray(4, '\0'))
                                      .bytes(face));
    w.select(0);
    return Wmf(TextOut(w, text, 10, 30));
}

}  // namespace codepages

// 8-bit text is in the code page of its font's character set: drawn, it is
// the same picture as the same letters given in UTF-16, and not the picture
// of the bytes read as Western text.
TEST(MetafileText, EightBitTextFollowsTheCodePageOfTheFontsCharacterSet) {
    using codepages::EmfText;
    struct Case {
        const char* name;
        int charset;
        QByteArray bytes;
        QString letters;
    };
    const Case cases[] = {
        {"Russian", 204, "\xcf\xf0\xe8\xe2\xe5\xf2", QStringLiteral(u"Привет")},
        {"Greek", 161, "\xe1\xe2\xe3\xd6", QStringLiteral(u"αβγΦ")},
        {"Hebrew", 177, "\xf9\xec\xe5\xed", QStringLiteral(u"שלום")},
        {"Eastern Europe", 238, "\x8a\xe8\xf8\xb9", QStringLiteral(u"Ščřą")},
        {"Turkish", 162, "\xdd\xfe\xf0", QStringLiteral(u"İşğ")},
        {"Baltic", 186, "\xe0\xe8\xeb", QStringLiteral(u"ąčė")},
        {"Shift-JIS", 128, "\x82\xa0\x93\xfa", QStringLiteral(u"あ日")},
        {"GB2312", 134, "\xc4\xe3\xba\xc3", QStringLiteral(u"你好")},
        {"Big5", 136, "\xa4\xa4\xa4\xe5", QStringLiteral(u"中文")},
        {"Hangul", 129, "\xc7\xd1\xb1\xdb", QStringLiteral(u"한글")},
        {"Arabic", 178, "\xc7\xe1\xda", QStringLiteral(u"الع")},
        {"Thai", 222, "\xa1\xa2", QStringLiteral(u"กข")},
        {"symbol", 2, "\x61\x62\xB6\xE5", QStringLiteral(u"αβ∂∑")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage eightBit = Render(EmfText(c.charset, c.bytes, false), {100, 100});
        EXPECT_FALSE(InkBox(eightBit).isEmpty());
        EXPECT_EQ(eightBit, Render(EmfText(c.charset, codepages::Utf16(c.letters), true), {100, 100}));
        EXPECT_NE(eightBit, Render(EmfText(0, c.bytes, false), {100, 100}));
    }
    const QImage russian = Render(EmfText(204, codepages::Utf16(QStringLiteral(u"Привет")), true), {100, 100});
    EXPECT_EQ(Render(codepages::WmfText(204, "\xcf\xf0\xe8\xe2\xe5\xf2"), {100, 100}), russian) << "WMF";
}

// Symbol fonts' 8-bit text stands for Greek letters and mathematical signs:
// whichever face it asks for (one with glyphs where symbol fonts keep them,
// or one without), it draws them, not the missing-glyph boxes of a private
// range no font covers.
TEST(MetafileText, SymbolTextDrawsTheSignsItStandsFor) {
    using codepages::EmfText;
    for (const char* face : {"Symbol", "DejaVu Sans", "No Such Face"}) {
        SCOPED_TRACE(face);
        const QImage symbols = Render(EmfText(2, "\x61\x62\xB6\xE5", false, face), {100, 100});
        const QImage boxes =
            Render(EmfText(0, codepages::Utf16(QStringLiteral(u"\uE000\uE000\uE000\uE000")), true, face), {100, 100});
        EXPECT_FALSE(InkBox(symbols).isEmpty());
        EXPECT_NE(symbols, boxes);
    }
}

namespace {

// "HHH" at (ref) in a 30-pixel font turned by `escapement` tenths of a degree,
// with an advance of `advance` units per character when given.
QByteArray EmfRun(int escapement, std::optional<int> advance, QPoint ref) {
    EmfWriter w;
    w.record(kEmfExtCreateFontIndirectW, Fields()
                                             .u32(1)
                                             .i32s({-30, 0, escapement, escapement, 400})
                                             .u32(0)
                                             .u32(0)
                                             .bytes(codepages::FaceW("DejaVu Sans")))
        .select(1);
    Fields text;
    text.u16('H').u16('H').u16('H').pad(4);
    // The advances follow the padded text: three letters take 6 bytes, padded to 8, so the offset
    // is 76 + 8 = 84. The padding must be in place before the size is read. Zero stands for no
    // advances.
    const std::uint32_t offDx = advance ? 76 + static_cast<std::uint32_t>(text.size()) : 0;
    Fields run;
    run.i32s({0, 0, 0, 0})
        .u32(1)
        .f32(1)
        .f32(1)
        .i32s({ref.x(), ref.y()})
        .u32(3)
        .u32(76)
        .u32(0)
        .i32s({0, 0, -1, -1})
        .u32(offDx)
        .bytes(text);
    // One advance for each of the three characters, appended straight after the text, where offDx
    // points.
    if (advance) run.i32s({*advance, *advance, *advance});
    return Emf(w.record(kEmfExtTextOutW, run));
}

}  // namespace

TEST(MetafileText, AdvancesOfATurnedFontRunAlongItsBaseline) {
    // Turned a quarter to the left, the baseline runs up the picture: three
    // characters 30 units apart span 60 units of it and a glyph more.
    const QRect upright = InkBox(Render(EmfRun(0, 30, {10, 30}), {100, 100}));
    EXPECT_GE(upright.width(), 75);
    EXPECT_LE(upright.height(), 30);
    const QRect turned = InkBox(Render(EmfRun(900, 30, {40, 95}), {100, 100}));
    ASSERT_FALSE(turned.isEmpty());
    // Advances applied along x instead would spread the letters sideways and make the box wide and
    // low.
    EXPECT_GE(turned.height(), 75);
    EXPECT_LE(turned.width(), 30);
    // The run starts at y = 95, so ink near the bottom shows that it grows upwards from its
    // reference point.
    EXPECT_GE(turned.bottom(), 85);
}

TEST(MetafileText, SmallTextOutDrawsAsTheSameTextInFull) {
    constexpr std::uint32_t kSmallTextOut = 108, kEtoNoRect = 0x100, kEtoSmallChars = 0x200;
    const auto small = [](std::uint32_t options, const QByteArray& chars) {
        EmfWriter w;
        w.record(kEmfExtCreateFontIndirectW,
                 Fields().u32(1).i32s({-30, 0, 0, 0, 400}).u32(0).u32(0).bytes(codepages::FaceW("DejaVu Sans")))
            .select(1);
        Fields f;
        // The position comes first, then the count, options, graphics mode and the two scales.
        f.i32s({10, 30}).u32(2).u32(options).u32(1).f32(1).f32(1);
        // The rectangle is present unless the option says otherwise, so the text starts at byte 36
        // of the record without it and at 52 with it.
        if (!(options & kEtoNoRect)) f.i32s({0, 0, 100, 100});
        return Emf(w.record(kSmallTextOut, f.bytes(chars)));
    };
    // The reference uses the full text record with the same font and point, and the short forms
    // must match it pixel for pixel.
    const QImage full = Render(codepages::EmfText(0, codepages::Utf16(QStringLiteral(u"Hé")), true), {100, 100});
    ASSERT_FALSE(InkBox(full).isEmpty());
    EXPECT_EQ(Render(small(kEtoNoRect | kEtoSmallChars, "H\xe9"), {100, 100}), full) << "one byte a character";
    EXPECT_EQ(Render(small(kEtoNoRect, codepages::Utf16(QStringLiteral(u"Hé"))), {100, 100}), full) << "two bytes";
    EXPECT_EQ(Render(small(kEtoSmallChars, "H\xe9"), {100, 100}), full) << "with a rectangle";
}
