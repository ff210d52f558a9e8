#include "fullscreen/full_screen.h"
#include "platform/core/memory.h"
#include "slideshow/slideshow_test_support.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTest>

#include <memory>

namespace app {
namespace {

QByteArray Solid(QColor colour) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

class ShowInFullScreen : public slideshow::testing::ShowTest {
protected:
    ShowInFullScreen() {
        platform::ReadMemoryFrom([] { return std::int64_t{8} << 30; });
    }
    ~ShowInFullScreen() override { platform::ReadMemoryFrom({}); }
    void SetUp() override {
        ShowTest::SetUp();
        for (int i = 0; i < 4; ++i) desktop.write(QString("C:\\Pics\\%1.bmp").arg(QChar('a' + i)), Solid(kColours[i]));
        StartIdle();
        full = std::make_unique<fullscreen::FullScreen>(*form);
    }
    fullscreen::Form2* viewer() const { return full->Viewer(); }
    QRgb Centre() const { return viewer()->widget()->grab().toImage().pixel(400, 300); }
    void Key(Qt::Key key) { QTest::keyClick(viewer()->Picture1.widget(), key); }

    static constexpr QRgb kColours[] = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffff00};
    std::unique_ptr<fullscreen::FullScreen> full;
};

// A show running under the viewer is followed there, each slide sharp and
// prepared ahead; the keys drive the show, and Escape leaves it running.
TEST_F(ShowInFullScreen, TheViewerFollowsTheShowAndItsKeysDriveIt) {
    Click(form->Image9);  // Run
    Advance(1500);
    ASSERT_EQ(form->Label9.Caption(), "a.bmp");
    Click(form->Image1);
    ASSERT_NE(viewer(), nullptr);
    EXPECT_EQ(Centre(), kColours[0]) << "opened during the show: the current slide";

    Advance(1500);
    EXPECT_EQ(Centre(), kColours[1]) << "the next slide, as it comes";
    EXPECT_EQ(viewer()->Caption(), "Quorvane Preview - b.bmp");
    EXPECT_TRUE(full->Prepared("C:\\Pics\\c.bmp")) << "the coming slide, prepared at the screen's size";

    Key(Qt::Key_Space);
    EXPECT_EQ(show->state(), slideshow::State::Paused);
    Advance(4500);
    EXPECT_EQ(Centre(), kColours[1]) << "paused";
    Key(Qt::Key_Space);
    EXPECT_EQ(show->state(), slideshow::State::Running);

    Key(Qt::Key_Right);
    EXPECT_EQ(Centre(), kColours[2]) << "moved on at once";
    EXPECT_EQ(form->Label9.Caption(), "c.bmp") << "the show itself moved";
    Key(Qt::Key_Left);
    EXPECT_EQ(Centre(), kColours[1]);
    Key(Qt::Key_End);
    EXPECT_EQ(Centre(), kColours[3]);
    Key(Qt::Key_Right);
    EXPECT_EQ(Centre(), kColours[3]) << "the last slide stays";
    Advance(1499);
    EXPECT_EQ(show->state(), slideshow::State::Running) << "the next tick is a whole interval after the move";

    Key(Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(viewer(), nullptr);
    EXPECT_EQ(show->state(), slideshow::State::Running) << "the show goes on in the main window";
    Advance(1);
    EXPECT_EQ(show->state(), slideshow::State::Idle) << "and ends one interval after its last slide";
}

}  // namespace
}  // namespace app
