// Colour through Little CMS: profiles Qt cannot read (tables, grey), code
// points, PNG's gamma, high dynamic range, and the order in which a file's
// descriptions win.
#include "platform/picture/colour_space.h"
#include "platform/picture/scaled_picture.h"
#include "platform/picture/test_profiles.h"

#include <QColorSpace>
#include <QColorTransform>

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdlib>

namespace platform {
namespace {

bool Near(QRgb got, QRgb want, int tolerance) {
    return std::abs(qRed(got) - qRed(want)) <= tolerance && std::abs(qGreen(got) - qGreen(want)) <= tolerance &&
           std::abs(qBlue(got) - qBlue(want)) <= tolerance && qAlpha(got) == qAlpha(want);
}

QImage Filled(QRgb colour, QImage::Format format = QImage::Format_ARGB32) {
    QImage image(4, 2, format);
    image.fill(QColor::fromRgba(colour));
    return image;
}

QRgb Shown(QRgb colour, const ColourDescription& description) {
    return InSrgb(Filled(colour), description).convertToFormat(QImage::Format_ARGB32).pixel(1, 1);
}

QRgb QtConverted(QRgb colour, const QColorSpace& from) {
    return from.transformationToColorSpace(QColorSpace::SRgb).map(colour);
}

// A profile of tables that shows each colour with its red and green swapped.
QByteArray SwappingTableProfile(double version) {
    return test_profiles::ProfileOfTables(QColorSpace(QColorSpace::SRgb).iccProfile(), version, true);
}

ColourDescription Icc(const QByteArray& profile) { return {std::nullopt, profile, {}}; }
ColourDescription Code(int primaries, int transfer) { return {Cicp{primaries, transfer}, {}, {}}; }

TEST(ColourSpaceTest, ProfilesOfTablesConvertInBothVersions) {
    for (const double version : {2.1, 4.3}) {
        SCOPED_TRACE(version);
        const QByteArray profile = SwappingTableProfile(version);
        ASSERT_FALSE(QColorSpace::fromIccProfile(profile).isValid());  // what Qt alone would miss
        const QRgb opaque = Shown(qRgb(200, 60, 40), Icc(profile));
        EXPECT_TRUE(Near(opaque, qRgb(60, 200, 40), 3)) << std::hex << opaque;
        const QRgb translucent = Shown(qRgba(180, 90, 50, 200), Icc(profile));
        EXPECT_TRUE(Near(translucent, qRgba(90, 180, 50, 200), 3)) << std::hex << translucent;
    }
}

TEST(ColourSpaceTest, AGreyProfileConvertsGreyPicturesKeepingTheirAlpha) {
    const QColorSpace linear(QColorSpace::Primaries::SRgb, QColorSpace::TransferFunction::Linear);
    const QRgb want = QtConverted(qRgb(128, 128, 128), linear);
    const QRgb translucent = Shown(qRgba(128, 128, 128, 90), Icc(test_profiles::LinearGreyProfile()));
    EXPECT_TRUE(Near(translucent, qRgba(qRed(want), qRed(want), qRed(want), 90), 2)) << std::hex << translucent;
    const QImage grey =
        InSrgb(Filled(qRgb(128, 128, 128), QImage::Format_Grayscale16), Icc(test_profiles::LinearGreyProfile()));
    EXPECT_TRUE(Near(grey.pixel(0, 0), want, 2)) << std::hex << grey.pixel(0, 0);
}

// Qt's own conversions, where it has one, are the reference for code points
// and gamma; the shades stay clear of the ends, where gamuts clip.
TEST(ColourSpaceTest, CodePointsAndGammaConvertAsTheColourSpacesTheyName) {
    using P = QColorSpace::Primaries;
    using T = QColorSpace::TransferFunction;
    const GammaAndChromaticities p3Gamma{1 / 2.2, std::array{QPointF(0.3127, 0.3290), QPointF(0.680, 0.320),
                                                             QPointF(0.265, 0.690), QPointF(0.150, 0.060)}};
    const struct {
        const char* name;
        ColourDescription description;
        QColorSpace reference;
    } cases[] = {
        {"Display P3", Code(12, 13), QColorSpace(QColorSpace::DisplayP3)},
        {"BT.2020, sRGB curve", Code(9, 13),
         QColorSpace(QPointF(0.3127, 0.3290), QPointF(0.708, 0.292), QPointF(0.170, 0.797), QPointF(0.131, 0.046),
                     T::SRgb)},
        {"BT.709 primaries, linear", Code(1, 8), QColorSpace(P::SRgb, T::Linear)},
        {"gamma 2.2", Code(1, 4), QColorSpace(P::SRgb, T::Gamma, 2.2F)},
        {"gamma 2.8", Code(1, 5), QColorSpace(P::SRgb, T::Gamma, 2.8F)},
        {"PNG gamma alone", {std::nullopt, {}, {1.0, std::nullopt}}, QColorSpace(P::SRgb, T::Linear)},
        {"PNG gamma and chromaticities", {std::nullopt, {}, p3Gamma}, QColorSpace(P::DciP3D65, T::Gamma, 2.2F)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QRgb colour : {qRgb(200, 60, 40), qRgb(40, 160, 90), qRgb(128, 128, 128), qRgb(30, 40, 200)}) {
            const QRgb want = QtConverted(colour, c.reference);
            const QRgb got = Shown(colour, c.description);
            EXPECT_TRUE(Near(got, want, 2)) << std::hex << colour << " " << got << " " << want;
        }
    }
}

TEST(ColourSpaceTest, WhatIsSrgbOrUnusableIsLeftAsItIs) {
    const QRgb brick = qRgb(200, 60, 40);
    for (const ColourDescription& description :
         {Code(1, 13), Code(2, 2), Code(99, 13), Code(1, 99), Icc(QByteArray(200, '\x5A')),
          Icc(QColorSpace(QColorSpace::SRgb).iccProfile()), ColourDescription{std::nullopt, {}, {-1, std::nullopt}}})
        EXPECT_EQ(Shown(brick, description), brick);
}

// CICP wins over the profile, and the profile over gamma (PNG's order); what
// cannot be used gives way to the next.
TEST(ColourSpaceTest, DescriptionsWinInTheirOrder) {
    const QRgb brick = qRgb(200, 60, 40);
    const QByteArray p3 = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    const QRgb asP3 = QtConverted(brick, QColorSpace(QColorSpace::DisplayP3));
    const GammaAndChromaticities linear{1.0, std::nullopt};
    EXPECT_EQ(Shown(brick, {Cicp{1, 13}, p3, linear}), brick);
    EXPECT_TRUE(Near(Shown(brick, {Cicp{99, 99}, p3, linear}), asP3, 2));
    EXPECT_TRUE(Near(Shown(brick, {std::nullopt, p3, linear}), asP3, 2));
}

// 203 cd/m2 is PQ's 0.5806 and 75 % of HLG's signal.
TEST(ColourSpaceTest, HighDynamicRangeShowsDiffuseWhiteAsWhiteAndRollsHighlightsOff) {
    for (const int transfer : {16, 18}) {
        SCOPED_TRACE(transfer);
        const int white = transfer == 16 ? 148 : 191;
        auto grey = [&](int code) { return qRed(Shown(qRgb(code, code, code), Code(9, transfer))); };
        EXPECT_GE(grey(white), 245);
        EXPECT_LE(grey(white), 252);
        int last = grey(white);
        for (int code = white + 10; code < 255; code += 10) {
            EXPECT_GE(grey(code), last) << code;
            last = grey(code);
        }
        EXPECT_GT(grey(255), grey(white));
        EXPECT_LT(grey(white / 2), 170);  // shadows are not lifted to the roll-off's level
        EXPECT_LE(grey(0), 1);
    }
    // Display P3 with PQ is converted with PQ, not with sRGB's curve.
    EXPECT_GE(qRed(Shown(qRgb(148, 148, 148), Code(12, 16))), 245);
}

TEST(ColourSpaceTest, ADescriptionTravelsWithTheImageThroughScaling) {
    QImage described(QSize(64, 32), QImage::Format_RGBA64);
    described.fill(QColor(200, 60, 40));
    Describe(described, Code(12, 13));
    const QImage shown = InSrgb(ScaleExactly(described, QSize(16, 8)));
    EXPECT_TRUE(Near(shown.pixel(3, 3), QtConverted(qRgb(200, 60, 40), QColorSpace(QColorSpace::DisplayP3)), 2));
    EXPECT_EQ(InSrgb(shown).pixel(3, 3), shown.pixel(3, 3));  // converted once only
}

}  // namespace
}  // namespace platform
