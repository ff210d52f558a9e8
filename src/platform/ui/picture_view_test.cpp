#include "platform/core/error.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/testing/synchronous_work.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <memory>

namespace platform {
namespace {

using Place = Control::Place;

// Drawn green below 20 pixels wide and red from 20 on, so a small rendering
// scaled up tells itself apart from a sharp one. Counts its renders.
class SizeColouredPicture : public Picture {
public:
    QSizeF naturalTwips() const override { return {600, 600}; }
    QImage render(QSize pixels, std::stop_token) const override {
        ++renders;
        QImage image(pixels, QImage::Format_RGB32);
        // At a device pixel ratio of 1 the fixture's 10-pixel image comes out green and its
        // 40-pixel image red. At ratio 2 the small one would be 20 pixels wide and turn red too.
        image.fill(pixels.width() < 20 ? Qt::green : Qt::red);
        return image;
    }
    mutable int renders = 0;
};

class SolidPicture : public Picture {
public:
    explicit SolidPicture(QColor colour) : colour_(colour) {}
    QSizeF naturalTwips() const override { return {600, 600}; }
    QImage render(QSize pixels, std::stop_token) const override {
        QImage image(pixels, QImage::Format_RGB32);
        image.fill(colour_);
        return image;
    }

private:
    QColor colour_;
};

// Draws green below 20 pixels wide; from 20 on it fails, as a picture whose
// file has changed since it was loaded does.
class ChangedPicture : public Picture {
public:
    QSizeF naturalTwips() const override { return {600, 600}; }
    QImage render(QSize pixels, std::stop_token) const override {
        // The view turns this Error into a null image, which it then ignores, so an earlier
        // drawing survives.
        if (pixels.width() >= 20) throw Error("The picture file has changed since it was loaded");
        QImage image(pixels, QImage::Format_RGB32);
        image.fill(Qt::green);
        return image;
    }
};

// A picture whose every pixel tells where in the whole drawing it lies (red
// across, green down, in steps of 16 pixels). Notes the parts asked of it.
class PlacePicture : public Picture {
public:
    QSizeF naturalTwips() const override { return {3000, 3000}; }
    QImage render(QSize pixels, std::stop_token stop) const override {
        return renderRegion(pixels, QRect(QPoint(), pixels), std::move(stop));
    }
    QImage renderRegion(QSize whole, QRect region, std::stop_token) const override {
        asked.push_back(region);
        QImage image(region.size(), QImage::Format_RGB32);
        for (int y = 0; y < region.height(); ++y)
            for (int x = 0; x < region.width(); ++x) image.setPixel(x, y, At(whole, region.topLeft() + QPoint(x, y)));
        return image;
    }
    static QRgb At(QSize whole, QPoint p) {
        return qRgb(p.x() * 16 / whole.width() * 16, p.y() * 16 / whole.height() * 16, 0);
    }
    mutable std::vector<QRect> asked;
};

Form::Design ViewDesign() {
    Form::Design design;
    design.caption = "Views";
    design.clientTwips = {3000, 1500};
    return design;
}

// Two images on a white form: Small (10 x 10 pixels) and Large (40 x 40),
// both stretched; Large renders on held work.
class Views : public ::testing::Test {
protected:
    class ViewForm : public Form {
    public:
        // Places are in twips, 15 to a pixel: 600 gives 40 pixels, and Large starts at 750 / 15 =
        // 50, clear of Small.
        ViewForm()
            : Form("Views", ViewDesign()),
              Small(*this, "Small", Place{0, 0, 150, 150}),
              Large(*this, "Large", Place{750, 0, 600, 600}) {}
        Image Small;
        Image Large;
    };

    void SetUp() override {
        form.setBackColor(Qt::white);
        for (Image* image : {&form.Small, &form.Large}) image->setStretch(true);
        // Only Large gets the work service; Small has none and renders within its own paint, so
        // its colour is there at the first grab.
        form.Large.RenderOffThread(work);
        work.Hold();
        form.finishDesign();
        form.Show();
    }
    // The colour at the middle of an image, as painted now.
    QRgb Shown(const Image& image) {
        // The grab repaints the form, which also requests a rendering that is due. Some tests call
        // this for that effect alone and drop the colour.
        const QImage shot = form.widget()->grab().toImage();
        const QRect place = image.widget()->geometry();
        // Geometry is in widget coordinates but the grabbed image is in device pixels: at ratio 2,
        // Large's centre x of 69 is read at 138.
        return shot.pixel(static_cast<int>(place.center().x() * shot.devicePixelRatio()),
                          static_cast<int>(place.center().y() * shot.devicePixelRatio()));
    }

    // Declared before the form so that it is destroyed after it, since Large's view keeps a
    // pointer to the service.
    testing::SynchronousWork work;
    ViewForm form;
};

TEST_F(Views, APictureRenderedOffThreadIsPaintedWhenItsRenderingArrives) {
    auto picture = std::make_shared<SizeColouredPicture>();
    form.Large.setPicture(picture);
    EXPECT_EQ(Shown(form.Large), qRgb(255, 255, 255)) << "nothing to paint yet";
    // The first paint recorded the size it asked for, so this one finds it unchanged and starts
    // nothing.
    EXPECT_EQ(Shown(form.Large), qRgb(255, 255, 255));
    EXPECT_EQ(work.Waiting(), 1) << "repaints meanwhile ask for no second rendering";
    EXPECT_EQ(picture->renders, 0) << "nothing rendered on the GUI thread";

    ASSERT_TRUE(work.FinishOne());
    EXPECT_EQ(Shown(form.Large), qRgb(255, 0, 0));
    EXPECT_EQ(picture->renders, 1) << "the rendering is kept for repaints";
    EXPECT_EQ(work.Waiting(), 0);
}

TEST_F(Views, ANewPictureAbandonsTheRenderingUnderWay) {
    form.Large.setPicture(std::make_shared<SolidPicture>(Qt::blue));
    Shown(form.Large);
    ASSERT_EQ(work.Waiting(), 1);
    form.Large.setPicture(std::make_shared<SolidPicture>(Qt::yellow));
    EXPECT_EQ(work.StopsRequested(), 1) << "stop is asked at once, not at the next paint";

    Shown(form.Large);
    work.Release();  // the abandoned rendering finishes first, and is dropped
    EXPECT_EQ(Shown(form.Large), qRgb(255, 255, 0));

    form.Large.setPicture(std::make_shared<SolidPicture>(Qt::blue));
    // Work must be held again before the paint below, or the blue rendering would be done before
    // the picture is taken away.
    work.Hold();
    Shown(form.Large);
    form.Large.setPicture(nullptr);
    EXPECT_EQ(work.StopsRequested(), 1) << "emptied";
    work.Release();
    EXPECT_EQ(Shown(form.Large), qRgb(255, 255, 255));
}

TEST_F(Views, StartingFromAnotherImageShowsItsRenderingScaledUntilTheSharpOneArrives) {
    auto picture = std::make_shared<SizeColouredPicture>();
    form.Small.setPicture(picture);
    EXPECT_EQ(Shown(form.Small), qRgb(0, 255, 0)) << "rendered on the GUI thread, at 10 pixels";

    form.Large.setPicture(picture);
    // The view copies the picture and its rendering but not the size, so the next paint scales the
    // 10-pixel drawing and also requests one at 40 pixels.
    form.Large.StartFrom(form.Small);
    EXPECT_EQ(Shown(form.Large), qRgb(0, 255, 0)) << "the small rendering, scaled up, at once";
    ASSERT_TRUE(work.FinishOne());
    EXPECT_EQ(Shown(form.Large), qRgb(255, 0, 0)) << "then the sharp one";

    form.Large.setPicture(std::make_shared<SolidPicture>(Qt::blue));
    form.Large.StartFrom(form.Small);
    // Small still holds the earlier picture. A view compares picture pointers when it draws and
    // forgets a rendering that belongs to another.
    EXPECT_EQ(Shown(form.Large), qRgb(255, 255, 255)) << "another picture's rendering is never a stand-in";
}

TEST_F(Views, ARenderingThatFailsLaterKeepsTheDrawingShown) {
    auto picture = std::make_shared<ChangedPicture>();
    form.Small.setPicture(picture);
    ASSERT_EQ(Shown(form.Small), qRgb(0, 255, 0));
    form.Large.setPicture(picture);
    form.Large.StartFrom(form.Small);
    ASSERT_EQ(Shown(form.Large), qRgb(0, 255, 0));
    // The work finishes with a failed rendering at 40 pixels, so only the green copied from Small
    // is left to paint.
    ASSERT_TRUE(work.FinishOne());
    EXPECT_EQ(Shown(form.Large), qRgb(0, 255, 0)) << "the stand-in stays, not an empty box";
}

// A zoomed picture far larger than its window renders only what is visible,
// with a margin a small pan stays within; a larger pan asks for the new part
// and shows the old drawing meanwhile, never an empty window.
TEST_F(Views, AZoomedPictureRendersOnlyTheVisiblePart) {
    auto picture = std::make_shared<PlacePicture>();
    form.Large.setPicture(picture);
    form.widget()->grab();
    ASSERT_TRUE(work.FinishOne());  // its whole drawing at 40 x 40
    const QSize whole(2000, 2000);
    form.Large.Move(-15000, -7500, 30000, 30000);  // the form shows (1000, 500) to (1200, 600)
    const QImage shot = form.widget()->grab().toImage();
    ASSERT_EQ(work.Waiting(), 1);
    EXPECT_EQ(shot.pixel(100, 50), PlacePicture::At(QSize(40, 40), QPoint(21, 11))) << "the whole drawing, scaled";
    ASSERT_TRUE(work.FinishOne());
    const QRect part = picture->asked.back();
    EXPECT_TRUE(part.contains(QRect(1000, 500, 200, 100)))
        << "what is visible: " << part.x() << "," << part.y() << " " << part.width() << "x" << part.height();
    EXPECT_LE(part.width() * part.height(), 2 * 200 * 100) << "and little more";
    EXPECT_EQ(form.widget()->grab().toImage().pixel(100, 50), PlacePicture::At(whole, QPoint(1100, 550)));

    form.Large.Move(-15000 + 150, -7500, 30000, 30000);  // ten pixels
    form.widget()->grab();
    EXPECT_EQ(work.Waiting(), 0) << "within the margin";
    form.Large.Move(-15000 + 3000, -7500, 30000, 30000);  // 200 pixels
    QImage moved = form.widget()->grab().toImage();
    EXPECT_EQ(work.Waiting(), 1);
    EXPECT_EQ(moved.pixel(150, 50), PlacePicture::At(whole, QPoint(950, 550))) << "the old part where it lies";
    EXPECT_NE(moved.pixel(20, 50), qRgb(255, 255, 255)) << "the whole drawing beneath the rest";
    ASSERT_TRUE(work.FinishOne());
    moved = form.widget()->grab().toImage();
    EXPECT_EQ(moved.pixel(20, 50), PlacePicture::At(whole, QPoint(820, 550)));
}

}  // namespace
}  // namespace platform
