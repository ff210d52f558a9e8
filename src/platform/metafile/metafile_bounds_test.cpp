#include "platform/metafile/metafile.h"
#include "platform/metafile/test_writer.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <stop_token>
#include <vector>

namespace {

using metafile::testing::BudgetStopsPlay;
using metafile::testing::Near;

bool Shows(const QImage& image, QColor colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Near(image.pixel(x, y), colour, 8)) return true;
    return false;
}

QByteArray Fixture(const char* name) {
    QFile file(QDir(QStringLiteral(QP_METAFILE_TESTDATA)).filePath(QString::fromUtf8(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Files that once held the window for seconds to minutes, named after the
// bound they broke. They load, and draw at least what comes first, at the
// preview's size and at a screen's; where the work budget is what bounds them
// it stops their play (the others are bounded before they cost it: clips are
// sets of rectangles, a pen no wider than twice the picture, a bitmap decoded
// at the size shown, a clip path's curves flattened once).
TEST(MetafileWorkBounds, HostileFilesLoadAndDrawWhatTheBudgetPaysFor) {
    struct Case {
        const char* file;
        QColor colour;                      // what the first records paint
        std::initializer_list<int> budget;  // the sides whose play the budget stops
    };
    const Case cases[] = {
        {"wmf-thousands-of-exclude-clips.wmf", Qt::red, {}},  // the clips are specks; the fill after them shows
        {"emf-huge-point-count.emf", Qt::red, {100, 1000}},
        {"emf-very-wide-pens.emf", Qt::blue, {1000}},
        {"emf-absurd-miter-limit.emf", QColor(0, 128, 0), {100, 1000}},
        {"emf-huge-compressed-bitmap.emf", Qt::black, {}},  // rows that end at once leave the bitmap black
        {"wmf-many-full-picture-fills.wmf", Qt::green, {100, 1000}},
        {"emf-thousands-of-clip-paths.emf", Qt::red, {}},  // around the holes the clip paths cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray file = Fixture(c.file);
        for (const int side : c.budget) EXPECT_TRUE(BudgetStopsPlay(file, QSize(side, side))) << side;
        const platform::PicturePtr picture = platform::LoadMetafile(file);
        for (const int side : {100, 1000}) {
            const QImage image = picture->render(QSize(side, side), {});
            ASSERT_EQ(image.size(), QSize(side, side));
            EXPECT_TRUE(Shows(image, c.colour)) << side;
        }
    }
}

// Each face first asked for costs fontconfig a search, and each weight and
// slant of it a font to load: hundreds of faces are stopped by the budget,
// a face in every weight loads its nine, and a document's faces and styles
// all draw.
TEST(MetafileWorkBounds, FontsArePaidForAsTheyAreMatchedAndLoaded) {
    using metafile::testing::FontSample;
    std::vector<FontSample> everyWeight, document;
    for (int weight = 1; weight <= 1000; ++weight) everyWeight.push_back({QStringLiteral("Sample"), weight, false});
    for (int copy = 0; copy < 10; ++copy)
        for (const char* face : {"Arial", "Times New Roman", "Courier New", "Verdana", "Georgia", "Tahoma", "Calibri",
                                 "Cambria", "Segoe UI", "DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"})
            for (const int weight : {400, 700})
                for (const bool italic : {false, true}) document.push_back({QString::fromLatin1(face), weight, italic});
    // At a screen's size the letters are large, and their pixels alone spend
    // the budget after a few hundred of them.
    const struct {
        const char* name;
        QByteArray file;
        bool stopped;
        std::initializer_list<int> sides;
    } cases[] = {
        {"emf-a-letter-in-each-of-5000-fonts.emf", metafile::testing::EmfOfManyFonts(5000), true, {100, 1000}},
        {"emf-a-letter-in-each-of-200-fonts.emf", metafile::testing::EmfOfManyFonts(200), true, {100}},
        {"emf-a-letter-in-each-weight-of-one-face.emf", metafile::testing::EmfOfFonts(everyWeight), false, {100}},
        {"emf-480-letters-in-12-faces-of-4-styles.emf", metafile::testing::EmfOfFonts(document), false, {100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::PicturePtr picture = platform::LoadMetafile(c.file);
        for (const int side : c.sides) {
            EXPECT_EQ(BudgetStopsPlay(c.file, QSize(side, side)), c.stopped) << side;
            const QImage image = picture->render(QSize(side, side), {});
            ASSERT_EQ(image.size(), QSize(side, side));
            EXPECT_TRUE(Shows(image, Qt::black)) << side;
        }
    }
}

// A clip path pays for the points its curves flatten into before it is made.
TEST(MetafileWorkBounds, AClipPathOfLongCurvesDrawsWhatCameBefore) {
    const QByteArray file = metafile::testing::EmfClippedByCurves(100000);
    const platform::PicturePtr picture = platform::LoadMetafile(file);
    for (const int side : {100, 1000}) {
        EXPECT_TRUE(BudgetStopsPlay(file, QSize(side, side))) << side;
        EXPECT_TRUE(Shows(picture->render(QSize(side, side), {}), Qt::blue)) << side;
    }
}

TEST(MetafileWorkBounds, HundredsOfThousandsOfShadedRectanglesDrawWhatTheBudgetPaysFor) {
    const QByteArray file = metafile::testing::EmfOfShadedRects(300000);
    EXPECT_TRUE(BudgetStopsPlay(file, QSize(1000, 1000)));
    const platform::PicturePtr picture = platform::LoadMetafile(file);
    const QImage image = picture->render(QSize(1000, 1000), {});
    EXPECT_TRUE(Near(image.pixel(101, 110), Qt::red));
    EXPECT_TRUE(Near(image.pixel(118, 110), Qt::blue));
}

// A pattern's tile is decoded, and paid for, as its brush is made.
TEST(MetafileWorkBounds, ThousandsOfLargePatternBrushesDrawWhatCameBefore) {
    const QByteArray file = metafile::testing::EmfMakingPatternBrushes(2000);
    const platform::PicturePtr picture = platform::LoadMetafile(file);
    for (const int side : {100, 1000}) {
        EXPECT_TRUE(BudgetStopsPlay(file, QSize(side, side))) << side;
        EXPECT_TRUE(Shows(picture->render(QSize(side, side), {}), Qt::blue)) << side;
    }
}

// Each draw pays for setting the painter up, however little it draws.
TEST(MetafileWorkBounds, HundredsOfThousandsOfSeparateLinesDrawWhatTheBudgetPaysFor) {
    const QByteArray file = metafile::testing::EmfOfSeparateLines(200000);
    const platform::PicturePtr picture = platform::LoadMetafile(file);
    for (const int side : {100, 1000}) {
        EXPECT_TRUE(BudgetStopsPlay(file, QSize(side, side))) << side;
        EXPECT_TRUE(Shows(picture->render(QSize(side, side), {}), Qt::black)) << side;
    }
}

// Each rectangle joined into a clip is paid for, each time a region is selected.
TEST(MetafileWorkBounds, ARegionOfThousandsOfRectanglesSelectedAgainAndAgainDrawsWhatCameBefore) {
    const QByteArray file = metafile::testing::WmfSelectingOneRegion(30000, 2000);
    const platform::PicturePtr picture = platform::LoadMetafile(file);
    for (const int side : {100, 1000}) {
        EXPECT_TRUE(BudgetStopsPlay(file, QSize(side, side))) << side;
        EXPECT_TRUE(Shows(picture->render(QSize(side, side), {}), Qt::blue)) << side;
    }
}

// Moving a clip, or drawing under it, pays for its rectangles.
TEST(MetafileWorkBounds, AClipOfManySquaresMovedOrDrawnUnderAgainAndAgainDrawsWhatCameBefore) {
    for (const QByteArray& file : {metafile::testing::EmfMovingAClipOfManySquares(100000),
                                   metafile::testing::EmfOfPixelsUnderAClipOfManySquares(100000)}) {
        const platform::PicturePtr picture = platform::LoadMetafile(file);
        for (const int side : {100, 1000}) {
            EXPECT_TRUE(BudgetStopsPlay(file, QSize(side, side))) << side;
            EXPECT_TRUE(Shows(picture->render(QSize(side, side), {}), Qt::blue)) << side;
        }
    }
}

// A dashed stroke pays for its dashes.
TEST(MetafileWorkBounds, ThousandsOfFinelyDashedLinesDrawWhatTheBudgetPaysFor) {
    const QByteArray file = metafile::testing::EmfOfFinelyDashedLines(20000);
    const platform::PicturePtr picture = platform::LoadMetafile(file);
    for (const int side : {100, 1000}) {
        EXPECT_TRUE(BudgetStopsPlay(file, QSize(side, side))) << side;
        const QImage image = picture->render(QSize(side, side), {});
        QImage blank(image.size(), image.format());
        blank.fill(Qt::white);
        EXPECT_NE(image, blank) << side;  // the dashes are finer than a pixel: shades of blue
    }
}

// An opaque text rectangle pays for its area, though the text is empty.
TEST(MetafileWorkBounds, ThousandsOfOpaqueEmptyTextsStopWhenTheBudgetIsSpent) {
    const QByteArray file = metafile::testing::EmfOfOpaqueEmptyTexts(30000);
    const platform::PicturePtr picture = platform::LoadMetafile(file);
    for (const int side : {100, 1000}) {
        EXPECT_TRUE(BudgetStopsPlay(file, QSize(side, side))) << side;
        const QImage image = picture->render(QSize(side, side), {});
        EXPECT_TRUE(Near(image.pixel(side / 2, side / 2), Qt::white)) << side;  // the first rectangles are drawn
    }
}

TEST(MetafileWorkBounds, ARenderWhoseStopIsRequestedGivesNothing) {
    const platform::PicturePtr picture = platform::LoadMetafile(Fixture("wmf-many-full-picture-fills.wmf"));
    std::stop_source stop;
    stop.request_stop();
    EXPECT_TRUE(picture->render(QSize(100, 100), stop.get_token()).isNull());
    EXPECT_FALSE(picture->render(QSize(100, 100), {}).isNull());
}

// The preview draws a picture when it loads and again to paint it: the
// second play of a hostile file would cost its whole budget once more.
TEST(MetafileWorkBounds, ASecondRenderAtTheSameSizeIsTheLastDrawing) {
    const platform::PicturePtr picture = platform::LoadMetafile(Fixture("emf-absurd-miter-limit.emf"));
    const QImage first = picture->render(QSize(100, 100), {});
    EXPECT_EQ(picture->render(QSize(100, 100), {}).cacheKey(), first.cacheKey());
    const QImage other = picture->render(QSize(50, 100), {});
    EXPECT_EQ(other.size(), QSize(50, 100));
    EXPECT_NE(picture->render(QSize(100, 100), {}).cacheKey(), first.cacheKey());  // only the last is kept
}

}  // namespace
