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
    SlidePreparer::Request Request(const QString& name) { return {"C:\\" + name, {dir.file(name), kBox, 1}}; }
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
    EXPECT_TRUE(preparer.Holds("C:\\a.bmp"));
    const main_window::ShownPicture shown = preparer.Take("C:\\a.bmp");
    ASSERT_FALSE(shown.Failed());
    EXPECT_EQ(shown.picture->naturalTwips(), QSizeF(9600, 7200));
    EXPECT_FALSE(preparer.Holds("C:\\a.bmp"));
    EXPECT_TRUE(preparer.Take("C:\\a.bmp").Failed()) << "used up";
}

// The show takes a failed preparation as the slide's failure, and loads
// nothing again; nothing prepared for the path counts as failed too.
TEST_F(Preparer, AFailureIsHandedOutAsOneAsIsAnotherPathOrADrop) {
    Write("a.bmp", 8, 8);
    Write("b.bmp", 8, 8);
    dir.write("junk.bmp", "not a picture");

    for (const char* failing : {"junk.bmp", "missing.bmp"}) {
        preparer.Prepare(Request(failing));
        EXPECT_TRUE(preparer.Holds(QString("C:\\") + failing)) << failing << ": the failure is of the file as it is";
        EXPECT_TRUE(preparer.Take(QString("C:\\") + failing).Failed()) << failing;
    }

    preparer.Prepare(Request("a.bmp"));
    EXPECT_FALSE(preparer.Holds("C:\\b.bmp"));
    EXPECT_TRUE(preparer.Take("C:\\b.bmp").Failed());
    EXPECT_TRUE(preparer.Take("C:\\a.bmp").Failed()) << "a wrong guess uses the preparation up";

    preparer.Prepare(Request("a.bmp"));
    preparer.Drop();
    EXPECT_FALSE(preparer.Holds("C:\\a.bmp"));
    EXPECT_TRUE(preparer.Take("C:\\a.bmp").Failed());

    preparer.Prepare(Request("a.bmp"));
    preparer.Prepare(Request("b.bmp"));
    EXPECT_FALSE(preparer.Holds("C:\\a.bmp")) << "replaced by the newer request";
    EXPECT_FALSE(preparer.Take("C:\\b.bmp").Failed());
}

// The tick must show the file as it is when it comes, not as it was.
TEST_F(Preparer, AFileChangedOrRemovedSinceItWasAskedForIsNoLongerHeld) {
    const QString host = Write("a.bmp", 8, 8);
    preparer.Prepare(Request("a.bmp"));
    Write("a.bmp", 16, 16);
    EXPECT_FALSE(preparer.Holds("C:\\a.bmp")) << "rewritten";

    preparer.Prepare(Request("a.bmp"));
    ASSERT_TRUE(QFile::remove(host));
    EXPECT_FALSE(preparer.Holds("C:\\a.bmp")) << "removed";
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
    EXPECT_FALSE(preparer.Take("C:\\a.bmp").Failed());

    preparer.Prepare(Request("a.bmp"));
    EXPECT_TRUE(preparer.Holds("C:\\a.bmp")) << "under way";
    EXPECT_TRUE(preparer.Take("C:\\a.bmp").Failed()) << "not ready";
    EXPECT_EQ(work.StopsRequested(), 1) << "and the preparation is abandoned";

    preparer.Prepare(Request("a.bmp"));
    preparer.Prepare(Request("b.bmp"));
    EXPECT_EQ(work.StopsRequested(), 2) << "a newer request abandons the older";
    preparer.Drop();
    EXPECT_EQ(work.StopsRequested(), 3);
    work.Release();
    EXPECT_EQ(ready, 1) << "abandoned preparations never report";
    EXPECT_TRUE(preparer.Take("C:\\b.bmp").Failed());
}

}  // namespace
}  // namespace slideshow
