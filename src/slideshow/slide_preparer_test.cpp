#include "slideshow/slide_preparer.h"

#include "main_window/form1_test_support.h"
#include "platform/ui/testing/synchronous_work.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <QFile>


namespace slideshow {
namespace {

const QSizeF kBox(2295, 2295);

class Preparer : public ::testing::Test {
protected:
    SlidePreparer::Request Request(const QString& name) { return {"C:\\" + name, dir.file(name), kBox, 1}; }
    QString Write(const QString& name, int width, int height) {
        return dir.write(name, main_window::testing::Bmp(width, height));
    }
    test_support::TempDir dir;
    platform::testing::SynchronousWork work;
    SlidePreparer preparer{work};
};

TEST_F(Preparer, HandsOutThePictureAskedForOnce) {
    Write("a.bmp", 640, 480);
    preparer.Prepare(Request("a.bmp"));
    EXPECT_FALSE(preparer.Preparing("C:\\a.bmp"));
    const platform::PicturePtr picture = preparer.Take("C:\\a.bmp");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->naturalTwips(), QSizeF(9600, 7200));
    EXPECT_EQ(preparer.Take("C:\\a.bmp"), nullptr) << "used up";
}

TEST_F(Preparer, NothingForAnotherPathAFailureOrADrop) {
    Write("a.bmp", 8, 8);
    Write("b.bmp", 8, 8);
    dir.write("junk.bmp", "not a picture");

    preparer.Prepare(Request("a.bmp"));
    EXPECT_EQ(preparer.Take("C:\\b.bmp"), nullptr);
    EXPECT_EQ(preparer.Take("C:\\a.bmp"), nullptr) << "a wrong guess uses the preparation up";

    preparer.Prepare(Request("junk.bmp"));
    EXPECT_EQ(preparer.Take("C:\\junk.bmp"), nullptr);

    preparer.Prepare(Request("missing.bmp"));
    EXPECT_EQ(preparer.Take("C:\\missing.bmp"), nullptr);

    preparer.Prepare(Request("a.bmp"));
    preparer.Drop();
    EXPECT_EQ(preparer.Take("C:\\a.bmp"), nullptr);

    preparer.Prepare(Request("a.bmp"));
    preparer.Prepare(Request("b.bmp"));
    EXPECT_EQ(preparer.Take("C:\\a.bmp"), nullptr) << "replaced by the newer request";
    preparer.Prepare(Request("a.bmp"));
    preparer.Prepare(Request("b.bmp"));
    EXPECT_NE(preparer.Take("C:\\b.bmp"), nullptr);
}

// The tick must show the file as it is when it comes, not as it was.
TEST_F(Preparer, AFileChangedOrRemovedSinceItWasAskedForIsNotHandedOut) {
    const QString host = Write("a.bmp", 8, 8);
    preparer.Prepare(Request("a.bmp"));
    Write("a.bmp", 16, 16);
    EXPECT_EQ(preparer.Take("C:\\a.bmp"), nullptr) << "rewritten";

    preparer.Prepare(Request("a.bmp"));
    ASSERT_TRUE(QFile::remove(host));
    EXPECT_EQ(preparer.Take("C:\\a.bmp"), nullptr) << "removed";
}

// Slow work: nothing is handed out before it is done, and nothing waits for it.
TEST_F(Preparer, APreparationUnderWayIsReadyLaterOrAbandoned) {
    Write("a.bmp", 8, 8);
    Write("b.bmp", 8, 8);
    int ready = 0;
    preparer.onReady = [&] { ++ready; };
    work.Hold();

    preparer.Prepare(Request("a.bmp"));
    EXPECT_TRUE(preparer.Preparing("C:\\a.bmp"));
    EXPECT_FALSE(preparer.Preparing("C:\\b.bmp"));
    ASSERT_TRUE(work.FinishOne());
    EXPECT_EQ(ready, 1);
    EXPECT_FALSE(preparer.Preparing("C:\\a.bmp"));
    EXPECT_NE(preparer.Take("C:\\a.bmp"), nullptr);

    preparer.Prepare(Request("a.bmp"));
    EXPECT_EQ(preparer.Take("C:\\a.bmp"), nullptr) << "not ready: the tick loads it itself";
    EXPECT_EQ(work.StopsRequested(), 1) << "and the preparation is abandoned";

    preparer.Prepare(Request("a.bmp"));
    preparer.Prepare(Request("b.bmp"));
    EXPECT_EQ(work.StopsRequested(), 2) << "a newer request abandons the older";
    preparer.Drop();
    EXPECT_EQ(work.StopsRequested(), 3);
    work.Release();
    EXPECT_EQ(ready, 1) << "abandoned preparations never report";
    EXPECT_EQ(preparer.Take("C:\\b.bmp"), nullptr);
}

}  // namespace
}  // namespace slideshow
