/*
 * Checks the pictures built into the program: their sizes, transparency, colours, rough shapes and
 * file formats, and that the 1x and 2x files of a picture agree. A table of ids, design sizes and
 * opacity drives the tests that go over the whole set, while others look at a single picture.
 * Drawings are judged by shares and extents of pixels, not against stored references, so a drawing
 * may change in detail and still pass. Image gives the 2x file, Icon and Picture reach both
 * densities, and the later tests compare these routes with each other.
 */
#include "artwork/artwork.h"

#include "platform/core/error.h"

#include <gtest/gtest.h>
#include <QImageReader>
#include <QPixmap>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using artwork::Id;

// Kept apart from the catalog, so a size changed there alone fails a test. A new id needs a row
// here too, because UnknownIdIsAnError takes the number of rows as the first id without a picture.
struct Expected {
    Id id;
    QSize size;
    // True: no pixel may have alpha below 255. False: the four corners must be fully clear.
    bool opaque;
};

// The sizes the windows' layouts are built around.
const std::vector<Expected> kExpected{
    {Id::AppIcon, {32, 32}, false},
    {Id::Logo, {144, 30}, true},
    {Id::About, {16, 16}, false},
    {Id::Cancel, {16, 16}, false},
    {Id::Speed, {16, 16}, false},
    {Id::Run, {14, 16}, false},
    {Id::Pause, {16, 16}, false},
    {Id::Play, {16, 16}, false},
    {Id::Copy, {17, 16}, false},
    {Id::OpenFolder, {17, 16}, false},
    {Id::FullScreen, {16, 16}, false},
    {Id::Edit, {16, 16}, false},
    {Id::ErrorPicture, {179, 36}, true},
    {Id::HandMarker, {32, 32}, false},
    {Id::SpeedDialogIcon, {32, 32}, false},
    {Id::CopyDialogIcon, {32, 32}, false},
    {Id::CopyFolderPicture, {20, 20}, false},
    {Id::AboutDialogIcon, {32, 32}, false},
    {Id::HomePageButton, {40, 35}, true},
    {Id::ProductPicture, {123, 190}, true},
};

std::string Name(Id id) { return "artwork id " + std::to_string(static_cast<int>(id)); }

// The share of pixels for which the test holds.
template <typename Test>
double Share(const QImage& image, Test test) {
    int hits = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) hits += test(image.pixelColor(x, y)) ? 1 : 0;
    }
    // An image without pixels gives 0.0 / 0, a NaN, which fails each comparison made with the
    // result.
    return double(hits) / (image.width() * image.height());
}

// Alpha is not looked at, so a clear pixel stored as zeros would count as black; the two pictures
// tested with this are opaque ones.
bool NearBlack(const QColor& c) { return c.red() < 24 && c.green() < 24 && c.blue() < 24; }
// A pixel blended halfway to black has blue of at most 128 and is not counted, so soft edges of
// letters add nothing to the share of text.
bool LightBlue(const QColor& c) { return c.blue() > 200 && c.green() > 150 && c.red() < 140; }

TEST(ArtworkImage, EveryPictureHasItsDesignSizeAtTwiceThePixels) {
    for (const Expected& e : kExpected) {
        SCOPED_TRACE(Name(e.id));
        EXPECT_EQ(artwork::DesignSize(e.id), e.size);
        const QImage image = artwork::Image(e.id);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.devicePixelRatio(), 2.0);
        // Run, with a design size of 14 x 16, must have 28 x 32 pixels; the ratio of 2 brings it
        // back to 14 x 16 in the next check.
        EXPECT_EQ(image.size(), e.size * 2);
        EXPECT_EQ(image.deviceIndependentSize(), QSizeF(e.size));
    }
}

TEST(ArtworkImage, NoTwoPicturesAreTheSame) {
    std::vector<QImage> images;
    for (const Expected& e : kExpected) images.push_back(artwork::Image(e.id));
    for (std::size_t i = 0; i < images.size(); ++i) {
        for (std::size_t j = i + 1; j < images.size(); ++j) {
            // Images of different sizes differ at once, so this matters for pictures of one size,
            // such as the many 16 x 16 ones, where a file saved under the wrong name would show
            // up.
            EXPECT_NE(images[i], images[j]) << Name(kExpected[i].id) << " and " << Name(kExpected[j].id);
        }
    }
}

TEST(ArtworkImage, OpaquePicturesHaveNoTransparentPixel) {
    for (const Expected& e : kExpected) {
        if (!e.opaque) continue;
        SCOPED_TRACE(Name(e.id));
        // Comparing with exactly 0.0 is sound: no hits divided by the pixel count is exactly zero,
        // and a single hit is not.
        EXPECT_EQ(Share(artwork::Image(e.id), [](const QColor& c) { return c.alpha() < 255; }), 0.0);
    }
}

TEST(ArtworkImage, IconsHaveTransparentCornersAndAVisibleShape) {
    for (const Expected& e : kExpected) {
        if (e.opaque) continue;
        SCOPED_TRACE(Name(e.id));
        const QImage image = artwork::Image(e.id);
        const int right = image.width() - 1;
        const int bottom = image.height() - 1;
        for (QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)}) {
            EXPECT_EQ(image.pixelColor(corner).alpha(), 0) << corner.x() << "," << corner.y();
        }
        // Guards against an empty or very faint drawing: a 16 x 16 icon has 1024 pixels at 2x, and
        // more than 256 of them must be at least half opaque.
        EXPECT_GT(Share(image, [](const QColor& c) { return c.alpha() >= 128; }), 0.25);
    }
}

// Light blue on black: mostly black, enough text, the text spread across the
// width, and no colour other than blends of the two.
void ExpectLightBlueOnBlack(Id id) {
    SCOPED_TRACE(Name(id));
    const QImage image = artwork::Image(id);
    EXPECT_GT(Share(image, NearBlack), 0.55);
    // The logo has 288 x 60 = 17280 pixels at 2x, so at least 1383 must be light blue.
    EXPECT_GT(Share(image, LightBlue), 0.08);
    // Black mixed with a light blue keeps red <= green <= blue: half of (120, 200, 255) is about
    // (60, 100, 128). The 2 allows for rounding; a red or yellow tint breaks the order.
    EXPECT_EQ(Share(image, [](const QColor& c) { return c.red() > c.green() + 2 || c.green() > c.blue() + 2; }), 0.0);
    // Both start outside the picture, so if no light blue is found the two checks at the end fail.
    int first = image.width();
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (!LightBlue(image.pixelColor(x, y))) continue;
            first = std::min(first, x);
            last = std::max(last, x);
        }
    }
    // For the logo, 288 pixels wide, the text must begin by column 28 and reach at least column
    // 260.
    EXPECT_LT(first, image.width() * 0.1);
    EXPECT_GT(last, image.width() * 0.9);
}

TEST(ArtworkImage, LogoAndErrorPictureAreLightBlueOnBlack) {
    ExpectLightBlueOnBlack(Id::Logo);
    ExpectLightBlueOnBlack(Id::ErrorPicture);
}

TEST(ArtworkImage, HomePageButtonPictureSitsOnTheButtonFace) {
    const QImage image = artwork::Image(Id::HomePageButton);
    // The top left pixel stands for the button's face: it must be a light grey, and the other
    // corners must match it exactly, or the picture's edge would show on the button.
    const QColor face = image.pixelColor(0, 0);
    EXPECT_EQ(face.red(), face.green());
    EXPECT_EQ(face.green(), face.blue());
    EXPECT_GE(face.red(), 200);
    for (QPoint corner :
         {QPoint(image.width() - 1, 0), QPoint(0, image.height() - 1), QPoint(image.width() - 1, image.height() - 1)}) {
        EXPECT_EQ(image.pixelColor(corner), face);
    }
    // More than 40 percent of the pixels must differ from the face, so a blank button fails.
    EXPECT_LT(Share(image, [&](const QColor& c) { return c == face; }), 0.6);
}

// The opaque columns of a band of rows: the first and last x with alpha >= 128.
std::pair<int, int> Extent(const QImage& image, int top, int bottom) {
    int first = image.width();
    int last = -1;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).alpha() < 128) continue;
            first = std::min(first, x);
            last = std::max(last, x);
        }
    }
    // The bottom row is not included. A band with nothing in it gives {width, -1}, so last < first
    // means empty.
    return {first, last};
}

TEST(ArtworkImage, HandMarkerPointsUpward) {
    const QImage hand = artwork::Image(Id::HandMarker);
    const int h = hand.height();
    // The image is 64 x 64, so the finger is sought in rows 0 to 15 and the fist in rows 32 to 63.
    // The finger must span less than 19.2 columns and the fist more than 32, which an upside-down
    // hand would fail.
    const auto [fingerLeft, fingerRight] = Extent(hand, 0, h / 4);
    const auto [fistLeft, fistRight] = Extent(hand, h / 2, h);
    // Must come before the width check: an empty band gives -1 - 64 = -65, which would pass as
    // narrow.
    ASSERT_GE(fingerRight, fingerLeft) << "nothing drawn in the top quarter";
    EXPECT_LT(fingerRight - fingerLeft, hand.width() * 0.3);
    EXPECT_GT(fistRight - fistLeft, hand.width() * 0.5);
}

TEST(ArtworkImage, ProductPictureIsAJpeg) {
    // Called for its side effect. The first load registers the library's resources, and without it
    // the paths below might not exist when this test runs alone.
    artwork::Image(Id::ProductPicture);
    for (const char* path : {":/artwork/images/product.jpg", ":/artwork/images/product@2x.jpg"}) {
        QImageReader reader(QString::fromLatin1(path));
        // No format is named here, so Qt finds it from the file itself, whereas the loader trusts
        // the .jpg ending.
        EXPECT_EQ(reader.format(), "jpeg") << path;
    }
}

TEST(ArtworkImage, UnknownIdIsAnError) {
    // The rows cover ids 0 to 19, so this is 20, the first index past the catalog.
    const auto unknown = static_cast<Id>(kExpected.size());
    EXPECT_THROW(artwork::Image(unknown), platform::Error);
    EXPECT_THROW(artwork::Icon(unknown), platform::Error);
    EXPECT_THROW(artwork::DesignSize(unknown), platform::Error);
}

// Mean difference per channel between the 1x file and the 2x file scaled down:
// large when the two files of a picture show different drawings.
double MeanDifference(const QImage& one, const QImage& two) {
    const QImage a = one.convertToFormat(QImage::Format_ARGB32);
    // The 2x file is brought down to the size of the 1x file with smoothing, so each pixel
    // compared is a blend of its neighbours in the larger drawing.
    const QImage b =
        two.scaled(one.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            sum += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) +
                   std::abs(p.alpha() - q.alpha());
        }
    }
    // The result is in colour levels from 0 to 255. One channel off by 40 in each pixel gives 40 /
    // 4 = 10.
    return sum / (4.0 * a.width() * a.height());
}

TEST(ArtworkIcon, CarriesTheSameDrawingAtOneAndTwoTimes) {
    for (const Expected& e : kExpected) {
        SCOPED_TRACE(Name(e.id));
        const QIcon icon = artwork::Icon(e.id);
        const QList<QSize> sizes = icon.availableSizes();
        ASSERT_TRUE(sizes.contains(e.size));
        ASSERT_TRUE(sizes.contains(e.size * 2));
        // The ratio of 1.0 asks for the 1x pixels whatever the density of the screen.
        const QImage one = icon.pixmap(e.size, 1.0).toImage();
        ASSERT_EQ(one.size(), e.size);
        // Edges drawn at two densities never match exactly, so a small difference is allowed.
        EXPECT_LT(MeanDifference(one, artwork::Image(e.id)), 5.0);
    }
}

// At 1x the controls show the 1x file's own pixels, not the 2x drawing
// scaled down; at 2x the 2x file's; other sizes scale, as any picture does.
TEST(ArtworkPicture, DrawsEachDensityFromItsOwnFile) {
    for (const Expected& e : kExpected) {
        SCOPED_TRACE(Name(e.id));
        const platform::PicturePtr picture = artwork::Picture(e.id);
        // A pixel is 15 twips at 96 pixels to the inch, so Run, 14 x 16, measures 210 x 240.
        EXPECT_EQ(picture->naturalTwips(), QSizeF(e.size * 15));
        const QImage two = artwork::Image(e.id).convertToFormat(QImage::Format_ARGB32);
        // Image gives the 2x file alone, so the 1x pixels are fetched through the icon. The shared
        // format lets the images be compared pixel by pixel.
        const QImage one = artwork::Icon(e.id).pixmap(e.size, 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(picture->render(e.size, {}).convertToFormat(QImage::Format_ARGB32), one);
        QImage drawnTwice = picture->render(e.size * 2, {}).convertToFormat(QImage::Format_ARGB32);
        drawnTwice.setDevicePixelRatio(2);
        EXPECT_EQ(drawnTwice, two);
        // Larger than both files, so the picture is scaled up from the 2x one and just its size
        // can be foretold.
        EXPECT_EQ(picture->render(e.size * 3, {}).size(), e.size * 3);
    }
}

TEST(ArtworkIcon, AppIconOffersEveryDesktopSize) {
    const QIcon icon = artwork::Icon(Id::AppIcon);
    const QList<QSize> sizes = icon.availableSizes();
    for (int n : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(n);
        // Checked before the pixmap is fetched, because QIcon shrinks a larger pixmap when a size
        // is lacking and the result would still measure n x n.
        ASSERT_TRUE(sizes.contains(QSize(n, n)));
        const QImage image = icon.pixmap(QSize(n, n), 1.0).toImage();
        EXPECT_EQ(image.size(), QSize(n, n));
        EXPECT_GT(Share(image, [](const QColor& c) { return c.alpha() == 255; }), 0.4);
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    }
}

}  // namespace
