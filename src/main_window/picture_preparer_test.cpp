#include "main_window/picture_preparer.h"

#include "main_window/form1_test_support.h"
#include "platform/ui/testing/synchronous_work.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <QFile>

namespace main_window {
namespace {

const QSizeF kBox(2295, 2295);

class Preparer : public ::testing::Test {
protected:
    PicturePreparer::Request Request(const QString& name) { return {"C:\\" + name, {dir.file(name), kBox, 1}}; }
    QString Write(const QString& name, int width, int height) { return dir.write(name, testing::Bmp(width, height)); }
    test_support::TempDir dir;
    platform::testing::SynchronousWork work;
    PicturePreparer preparer{work};
};

TEST_F(Preparer, HandsOutThePictureAskedForOnce) {
    Write("a.bmp", 640, 480);
    preparer.Prepare(Request("a.bmp"));
    EXPECT_FALSE(preparer.Preparing("C:\\a.bmp"));
    EXPECT_TRUE(preparer.Holds("C:\\a.bmp"));
    const ShownPicture shown = preparer.Take("C:\\a.bmp");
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
    EXPECT_FALSE(preparer.Take("C:\\a.bmp").Failed()) << "another path leaves it alone";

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
    preparer.onReady = [&](const QString&) { ++ready; };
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

// The full-screen view wants the next and the previous picture; a step keeps
// the one still wanted (neither abandoned nor prepared again), abandons the
// one no longer wanted and starts the new one.
TEST_F(Preparer, AStepKeepsWhatIsStillWantedAndAbandonsTheRest) {
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"}) Write(name, 8, 8);
    std::vector<QString> ready;
    preparer.onReady = [&](const QString& path) { ready.push_back(path); };
    work.Hold();
    preparer.Want({Request("a.bmp"), Request("c.bmp")});  // around b
    ASSERT_EQ(work.Waiting(), 2);
    ASSERT_TRUE(work.FinishOne());
    EXPECT_TRUE(preparer.Ready("C:\\a.bmp"));
    EXPECT_TRUE(preparer.Preparing("C:\\c.bmp"));

    ASSERT_FALSE(preparer.Take("C:\\a.bmp").Failed());  // a step back to a, the first: b is all around it

    preparer.Want({Request("b.bmp")});
    EXPECT_EQ(work.StopsRequested(), 1) << "c is abandoned";
    preparer.Want({Request("b.bmp"), Request("c.bmp")});
    EXPECT_EQ(work.Waiting(), 3) << "b is kept as it is, c asked again";
    work.Release();
    EXPECT_EQ(ready, (std::vector<QString>{"C:\\a.bmp", "C:\\b.bmp", "C:\\c.bmp"}))
        << "the abandoned one never reports";
    EXPECT_TRUE(preparer.Ready("C:\\b.bmp") && preparer.Ready("C:\\c.bmp"));

    ShownRequest screen = Request("b.bmp").shown;
    screen.fit = ShownFit::Screen;
    work.Hold();
    preparer.Want({{"C:\\b.bmp", screen}});
    EXPECT_EQ(work.Waiting(), 1) << "the same file wanted at another size is prepared again";
    work.Release();
    const ShownPicture atScreen = preparer.Take("C:\\b.bmp");
    ASSERT_FALSE(atScreen.Failed());
    EXPECT_EQ(atScreen.drawing.size(), QSize(8, 8)) << "drawn at its own size: it fits the screen";
}

}  // namespace
}  // namespace main_window
