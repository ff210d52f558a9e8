#include "main_window/form1.h"

#include "main_window/file_info.h"
#include "main_window/form1_test_support.h"
#include "platform/picture/test_bitmaps.h"
#include "platform/picture/test_kinds.h"
#include "platform/ui/testing/user_input.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QWidget>

#include <functional>

#include <unistd.h>

namespace main_window {
namespace {

using platform::testing::ClickEmptyAreaOf;
using platform::testing::ClickFileEntry;
using platform::testing::PickEntry;

// The figure is length / 1024 rounded with ties to even. So 512 (0.5) gives 0 while 1536 (1.5)
// gives 2, and 2560 (2.5) gives 2 as well. The last cases go past 32767 and past 32 bits, so a
// narrower result type would fail here.
TEST(KilobyteFigure, HalvesGoToEvenAndLargeFilesFit) {
    const struct {
        std::int64_t length, kilobytes;
    } cases[] = {
        {0, 0},    {511, 0},          {512, 0},          {513, 1},          {1536, 2},
        {2560, 2}, {33553919, 32767}, {33553920, 32768}, {41943040, 40960}, {5'000'000'000'000LL, 4882812500LL},
    };
    for (const auto& c : cases) EXPECT_EQ(KilobyteFigure(c.length), c.kilobytes) << c.length;
}

// Leaves Start() to each test, because the files a test needs have to be written before the window
// lists the folder.
class Preview : public testing::MainWindowTest {
protected:
    void SetUp() override {
        desktop.mkdir("C:\\Pics");
        desktop.drives.setCurrentFolder("C:\\Pics");
    }
    void Show(const QString& name) { ClickFileEntry(form->File1, name); }
    const std::vector<platform::testing::RecordingMessageBox::Shown>& messages() { return desktop.messages.shown; }
};

// The preview's failure message: the usual text, and the file and the cause under it.
QString Failure(const QString& line) { return kNotSupported + QLatin1Char('\n') + line; }

// All lengths are in twips, 15 to a pixel, in a box of 2295 x 2295. A picture that fits keeps its
// size and is centred: 100 pixels are 1500 twips, leaving (2295 - 1500) / 2 = 397.5 on the left. A
// larger one has its longer side set to 2235, which leaves a margin of 30: 640 x 480 becomes 2235
// x 1676.25 with the top at (2295 - 1676.25) / 2 = 309.375. 153 pixels are exactly 2295 and still
// count as fitting.
TEST_F(Preview, FitsAndCentresAsDesigned) {
    const struct {
        int width, height;
        float fittedWidth, fittedHeight, left, top;
        bool stretched;
        const char* pixelText;
    } cases[] = {
        {100, 80, 1500, 1200, 397.5f, 547.5f, false, "100 X 80"},
        {153, 153, 2295, 2295, 0, 0, false, "153 X 153"},
        {640, 480, 2235, 1676.25f, 30, 309.375f, true, "640 X 480"},
        {300, 600, 1117.5f, 2235, 588.75f, 30, true, "300 X 600"},
        {152, 160, 2123.25f, 2235, 85.875f, 30, true, "152 X 160"},
        {40, 30, 600, 450, 847.5f, 922.5f, false, "40 X 30"},
    };
    // Everything is written before Start(), so one window previews all cases in turn and each must
    // replace the values left by the one before.
    for (const auto& c : cases)
        desktop.write(QString("C:\\Pics\\%1x%2.bmp").arg(c.width).arg(c.height), testing::Bmp(c.width, c.height));
    Start();
    for (const auto& c : cases) {
        const QString name = QString("%1x%2.bmp").arg(c.width).arg(c.height);
        Show(name);
        const std::string label = name.toStdString();
        EXPECT_FLOAT_EQ(form->Image1.Width(), c.fittedWidth) << label;
        EXPECT_FLOAT_EQ(form->Image1.Height(), c.fittedHeight) << label;
        EXPECT_FLOAT_EQ(form->Image1.Left(), c.left) << label;
        EXPECT_FLOAT_EQ(form->Image1.Top(), c.top) << label;
        EXPECT_EQ(form->Image1.Stretch(), c.stretched) << label;
        EXPECT_TRUE(form->Image1.Visible()) << label;
        EXPECT_EQ(form->Label6.Caption(), c.pixelText) << label;
        EXPECT_EQ(form->Caption(), "Quorvane Preview by Dervin - " + name);
    }
    // Checked once at the end: the recorder is not cleared in the loop, so a message from
    // whichever case would still be there.
    EXPECT_TRUE(messages().empty());
}

// Fitted into the box, a side of a tenth of a pixel still shows one pixel.
TEST_F(Preview, APictureThinnerThanAPixelWhenFittedShowsALine) {
    desktop.write("C:\\Pics\\line.bmp", testing::Bmp(65535, 1));
    Start();
    Show("line.bmp");
    EXPECT_EQ(form->Label6.Caption(), "65535 X 1");
    // The widget's geometry is read here instead of Width() and Height(), because the lower limit
    // of one pixel applies to whole pixels on screen, not to the fitted size in twips.
    const QRect shown = form->Image1.widget()->geometry();
    EXPECT_EQ(shown.width(), 149);
    EXPECT_EQ(shown.height(), 1);
    EXPECT_TRUE(messages().empty());
}

// Resizing, minimizing and restoring each send the window through layout events. The picture must
// keep the values of its first fit, as the box around it does not grow with the window.
TEST_F(Preview, ResizingLeavesTheFittedPictureWhereItWas) {
    desktop.write("C:\\Pics\\wide.bmp", testing::Bmp(640, 480));
    Start();
    Show("wide.bmp");
    form->widget()->resize(500, 420);
    form->widget()->showMinimized();
    form->widget()->showNormal();
    EXPECT_FLOAT_EQ(form->Image1.Width(), 2235);
    EXPECT_FLOAT_EQ(form->Image1.Top(), 309.375f);
    EXPECT_EQ(form->Picture1.widget()->geometry(), QRect(8, 184, 157, 157)) << "the layout stays fixed";
}

// The unit depends on the rounded figure, not on a plain comparison with 1024: 512 bytes round to
// 0 kilobytes and are written in bytes, while 513 round to 1 and become "1KB".
TEST_F(Preview, SizeTextInKilobytesOrBytes) {
    const struct {
        qint64 length;
        const char* text;
    } cases[] = {
        {300, "300bytes"}, {511, "511bytes"},     {512, "512bytes"},     {513, "1KB"},          {1536, "2KB"},
        {2560, "2KB"},     {33553919, "32767KB"}, {33553920, "32768KB"}, {41943040, "40960KB"},
    };
    for (const auto& c : cases) {
        // The content is a small valid bitmap and only the file length varies. The extra bytes
        // after the pixels must not stop the picture from loading, or the labels would stay empty.
        const QString path = desktop.write(QString("C:\\Pics\\%1.bmp").arg(c.length), testing::Bmp(2, 2));
        QFile file(path);
        ASSERT_TRUE(file.resize(c.length));  // sparse: large files cost no disk
    }
    Start();
    for (const auto& c : cases) {
        Show(QString("%1.bmp").arg(c.length));
        EXPECT_EQ(form->Label4.Caption(), c.text) << c.length;
        EXPECT_FALSE(form->Label5.Caption().isEmpty());
    }
    EXPECT_TRUE(messages().empty()) << "large pictures are no longer refused";
}

TEST_F(Preview, DateTextFollowsTheFile) {
    const QString path = desktop.write("C:\\Pics\\dated.bmp", testing::Bmp(2, 2));
    QFile file(path);
    // Qt sets a file time only through an open file. It is done before Start(), so the window
    // never sees another date.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QDateTime when(QDate(2021, 3, 4), QTime(5, 6, 7));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    file.close();
    Start();
    Show("dated.bmp");
    EXPECT_EQ(form->Label5.Caption(), desktop.files.FileDateTime("C:\\Pics\\dated.bmp"));
    // In 2021-03-04 05:06:07 only the seconds can produce "07", so finding it proves that they
    // were written.
    EXPECT_TRUE(form->Label5.Caption().contains("07")) << "seconds are shown";
}

TEST_F(Preview, AFileThatIsNoPictureResetsTheWindow) {
    desktop.write("C:\\Pics\\good.bmp", testing::Bmp(20, 20));
    desktop.write("C:\\Pics\\broken.bmp", "this is not a bitmap at all");
    desktop.write("C:\\Pics\\empty.bmp", "");
    Start();
    for (const char* name : {"broken.bmp", "empty.bmp"}) {
        PickEntry(form->Combo1, "*.bmp");
        Show("good.bmp");
        desktop.messages.shown.clear();
        Show(name);
        ASSERT_EQ(messages().size(), 1u) << name;
        EXPECT_EQ(messages()[0].text, Failure(QString(name) + ": not a kind of picture this program reads."));
        EXPECT_EQ(messages()[0].style, 0);
        EXPECT_EQ(messages()[0].title, "Quorvane Preview");
        EXPECT_EQ(form->Combo1.Text(), "ALL Readable Format");
        EXPECT_EQ(form->File1.Pattern(), kFullPattern);
        EXPECT_EQ(form->File1.FileName(), "") << "the selection is gone";
        EXPECT_EQ(form->Image1.Picture(), nullptr);
        EXPECT_EQ(form->Label4.Caption(), "");
        EXPECT_EQ(form->Label6.Caption(), "");
        EXPECT_EQ(form->Caption(), "Quorvane Preview by Dervin");
    }
}

// A small valid file of the given format in a single colour, from which the truncation cases cut
// the first bytes. The buffer has to be open for writing before the image can be saved into it.
QByteArray Encoded(const char* format) {
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A picture full of detail, so that most of its file is pixel data.
QByteArray Detailed(const char* format) {
    QImage image(96, 64, QImage::Format_RGB32);
    // The factors 37 and 53 are odd, so red does not repeat along a row of 96 pixels nor green
    // down the 64 rows. Such a picture compresses poorly, and a cut at two thirds of the file
    // lands in the pixel data, not in the headers.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 37 % 256, y * 53 % 256, (x * y) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The JPEG with its first scan's first component coded by Huffman tables
// that were never defined: the header reads, the data cannot decode.
QByteArray JpegScanWithUndefinedTables() {
    QByteArray jpeg = Detailed("JPEG");
    const qsizetype sos = jpeg.indexOf("\xFF\xDA");
    // After the two marker bytes come two of length, one for the number of components and one for
    // the first component's id; offset 6 is its table selector. The high half picks the DC table
    // and the low half the AC table, so 0x33 asks for number 3 of both.
    jpeg[sos + 6] = '\x33';
    return jpeg;
}

// One rule for every kind: a file that ends before its picture does is
// broken, and is known to be at load, before any label names it. The message
// says so where the decoder can tell, else what the decoder said; a file too
// short to show its kind is not a picture.
TEST_F(Preview, TruncatedFilesOfEveryKindAreReported) {
    const QByteArray placeableWmf = QByteArray::fromHex("d7cdc69a0000000000002003e8034000");
    const QByteArray emfHeader = QByteArray::fromHex("010000006c000000");
    const struct {
        const char* name;
        QByteArray bytes;
        const char* cause;  // the second line, after the name
    } cases[] = {
        {"cut.bmp", testing::Bmp(16, 16).left(20), "the file is cut short, it ends before its picture does."},
        {"cut.dib", testing::Bmp(16, 16).mid(14, 20), "not a kind of picture this program reads."},
        {"cut.rle", testing::Bmp(16, 16).left(30), "the file is cut short, it ends before its picture does."},
        {"cut.jpg", Encoded("JPEG").left(20), "the file is cut short, it ends before its picture does."},
        {"cut.gif", Encoded("GIF").left(12), "not a kind of picture this program reads."},
        {"cut.ico", Encoded("ICO").left(10), "not a kind of picture this program reads."},
        {"cut.cur", Encoded("ICO").left(4), "not a kind of picture this program reads."},
        {"cut.wmf", placeableWmf, "The file is not a WMF metafile."},
        {"cut.emf", emfHeader, "not a kind of picture this program reads."},
        {"cut.png", Encoded("PNG").left(20), "The picture's header does not decode."},
        {"cut.webp", Encoded("WEBP").left(16), "The picture's header does not decode."},
        {"cut.tif", Encoded("TIFF").left(12), "The picture's header does not decode."},
        {"cut.heic",
         QByteArray("\0\0\0\x18"
                    "ftypheic\0\0\0\0mif1heic",
                    24),
         "The HEIF picture does not decode."},
        {"cut.avif",
         QByteArray("\0\0\0\x14"
                    "ftypavif\0\0\0\0mif1",
                    20),
         "The AVIF picture does not decode."},
        {"cut.jxl", QByteArray("\xFF\x0A\xFA", 3), "The JPEG XL picture's header does not decode."},
        {"jpeg-scan-with-undefined-tables.jpg", JpegScanWithUndefinedTables(),
         "The JPEG does not decode: Huffman table 0x03 was not defined."},
    };
    for (const auto& c : cases) desktop.write(QString("C:\\Pics\\") + c.name, c.bytes);
    Start();
    for (const auto& c : cases) {
        desktop.messages.shown.clear();
        Show(c.name);
        const QString shown = desktop.messages.texts().join(QLatin1Char('|'));
        EXPECT_EQ(shown.toStdString(), Failure(QString(c.name) + ": " + c.cause).toStdString());
        EXPECT_EQ(form->Image1.Picture(), nullptr) << c.name;
        EXPECT_EQ(form->Caption(), "Quorvane Preview by Dervin") << c.name;
        EXPECT_EQ(form->Label4.Caption() + form->Label5.Caption() + form->Label6.Caption(), "") << c.name;
    }
}

// A file cut in its pixels shows what it holds, with the picture's own size.
TEST_F(Preview, FilesCutInTheirPixelsShowWhatTheyHold) {
    desktop.write("C:\\Pics\\cut-in-its-data.jpg", Detailed("JPEG").left(Detailed("JPEG").size() * 2 / 3));
    desktop.write("C:\\Pics\\cut-in-its-pixels.bmp", Detailed("BMP").left(Detailed("BMP").size() * 2 / 3));
    Start();
    for (const char* name : {"cut-in-its-data.jpg", "cut-in-its-pixels.bmp"}) {
        desktop.messages.shown.clear();
        Show(name);
        EXPECT_EQ(desktop.messages.texts(), QStringList()) << name;
        EXPECT_NE(form->Image1.Picture(), nullptr) << name;
        EXPECT_EQ(form->Label6.Caption(), "96 X 64") << name;
    }
}

// The sizes describe the photo as shown, turned upright.
TEST_F(Preview, ARotatedPhotoMeasuresUpright) {
    QImage sensor(64, 48, QImage::Format_RGB32);
    sensor.fill(Qt::darkGreen);
    // Orientation 6 means a quarter turn, so the stored 64 x 48 is shown as 48 x 64. At 15 twips a
    // pixel that is 720 x 960, which fits the box and is not scaled.
    desktop.write("C:\\Pics\\portrait.jpg", test_kinds::WithJpegOrientation(test_bitmaps::Encode(sensor, "JPEG"), 6));
    Start();
    Show("portrait.jpg");
    EXPECT_EQ(form->Label6.Caption(), "48 X 64");
    EXPECT_FLOAT_EQ(form->Image1.Width(), 720);
    EXPECT_FLOAT_EQ(form->Image1.Height(), 960);
}

// What befalls a file after the list was read, and what the message then says under its usual text.
TEST_F(Preview, AFailureNamesTheFileAndItsCause) {
    const QByteArray hugeGif = test_bitmaps::WriteGifBlocks(QSize(20000, 20000), {qRgb(0, 0, 0)},
                                                            {{QRect(0, 0, 1, 1), [](int, int) { return 0; }}});
    const struct {
        const char* name;
        QByteArray bytes;
        std::function<void(const QString& hostPath)> after;  // once listed
        const char* cause;
        bool needsOwnerOnly;  // root reads whatever the mode bits say
    } cases[] = {
        {"gone.bmp", testing::Bmp(8, 8), [](const QString& path) { QFile::remove(path); },
         "the file has been deleted or renamed since it was listed.", false},
        {"locked.bmp", testing::Bmp(8, 8), [](const QString& path) { QFile::setPermissions(path, {}); },
         "you have no permission to read it.", true},
        {"huge.gif", hugeGif, [](const QString&) {},
         "too large to read, 20000 x 20000 pixels, beyond the 256 MiB a picture may take to decode.", false},
        {"notes.bmp", "a shopping list", [](const QString&) {}, "not a kind of picture this program reads.", false},
    };
    std::vector<QString> paths;
    for (const auto& c : cases) paths.push_back(desktop.write(QString("C:\\Pics\\") + c.name, c.bytes));
    Start();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        if (c.needsOwnerOnly && geteuid() == 0) continue;  // root reads a file of mode 0 all the same
        c.after(paths[i]);
        desktop.messages.shown.clear();
        Show(c.name);
        EXPECT_EQ(desktop.messages.texts().join(QLatin1Char('|')).toStdString(),
                  Failure(QString(c.name) + ": " + c.cause).toStdString());
        EXPECT_EQ(form->Image1.Picture(), nullptr);
    }
}

// A removable drive pulled out after its folder was listed.
TEST_F(Preview, APictureOnADriveThatIsGoneSaysSo) {
    desktop.write("D:\\Stick\\a.bmp", testing::Bmp(8, 8));
    desktop.drives.setCurrentDrive("d:");
    desktop.drives.setCurrentFolder("D:\\Stick");
    Start();
    ASSERT_TRUE(QDir().rename(desktop.host("d"), desktop.host("d") + ".pulled"));
    Show("a.bmp");
    EXPECT_EQ(desktop.messages.texts().join(QLatin1Char('|')).toStdString(),
              Failure("a.bmp: the drive it is on is gone (unplugged or disconnected).").toStdString());
}

// The second click does not change the selection, so a reaction to changes alone would keep the
// old picture. The new file has other dimensions to make a fresh load visible in the label.
TEST_F(Preview, ClickingTheSelectedFileAgainShowsItAfresh) {
    const QString path = desktop.write("C:\\Pics\\a.bmp", testing::Bmp(2, 2));
    Start();
    Show("a.bmp");
    ASSERT_EQ(form->Label6.Caption(), "2 X 2");
    QFile file(path);
    // WriteOnly truncates the file, so nothing of the 2 x 2 bitmap is left behind the new one.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(testing::Bmp(4, 3));
    file.close();
    Show("a.bmp");
    EXPECT_EQ(form->Label6.Caption(), "4 X 3");
}

// With no entries there is no file name to join to the folder. A click that went on to load
// regardless would end in the failure message.
TEST_F(Preview, ClickingTheEmptyAreaOfAnEmptyListChangesNothing) {
    Start();
    const QString caption = form->Caption();
    ClickEmptyAreaOf(form->File1);
    EXPECT_EQ(form->Caption(), caption);
    EXPECT_TRUE(messages().empty());
}

// A click that hits no entry must neither clear the selection nor reload, so both the name and the
// label are compared.
TEST_F(Preview, ClickingBelowTheEntriesKeepsThePreviewedFileSelected) {
    desktop.write("C:\\Pics\\a.bmp", testing::Bmp(4, 3));
    desktop.drives.setCurrentFolder("C:\\Pics");
    Start();
    Show("a.bmp");
    ClickEmptyAreaOf(form->File1);
    EXPECT_EQ(form->File1.FileName(), "a.bmp") << "the copy and the edit command work on the selected name";
    EXPECT_EQ(form->Label6.Caption(), "4 X 3");
}

// The root "C:\\" already ends in a separator while "C:\\Pics" does not, so the join has to add
// one only where it is lacking. The pixel label proves that the joined path led to the file.
TEST_F(Preview, AFileInADriveRootJoinsWithOneSeparator) {
    desktop.write("C:\\root.bmp", testing::Bmp(10, 10));
    desktop.drives.setCurrentFolder("C:\\");
    Start();
    Show("root.bmp");
    EXPECT_EQ(form->Caption(), "Quorvane Preview by Dervin - root.bmp");
    EXPECT_EQ(form->Label6.Caption(), "10 X 10");
    EXPECT_TRUE(messages().empty());
}

// The clicked picture is loaded and drawn off the GUI thread; here that work
// is held, as a slow decode would be, and finished when the test says.
class SlowPreview : public Preview {
protected:
    void SetUp() override {
        Preview::SetUp();
        desktop.write("C:\\Pics\\a.bmp", testing::Bmp(640, 480));
        desktop.write("C:\\Pics\\b.bmp", testing::Bmp(40, 30));
        desktop.write("C:\\Pics\\broken.bmp", "this is not a bitmap at all");
        desktop.mkdir("C:\\Pics\\Sub");
        Start();
        // Holding begins only after Start(), so the counts of waiting jobs start with the test's
        // own clicks.
        desktop.work.Hold();
    }
    // What the window shows while no file is previewed.
    void ExpectNoFile(const std::string& context) {
        EXPECT_EQ(form->Image1.Picture(), nullptr) << context;
        EXPECT_EQ(form->Label4.Caption() + form->Label5.Caption() + form->Label6.Caption(), "") << context;
        EXPECT_EQ(form->Caption(), "Quorvane Preview by Dervin") << context;
    }
    // The size and date labels are only checked for being filled; their exact texts are covered by
    // the tests without held work.
    void ExpectShown(const QString& name, const char* pixelText) {
        EXPECT_NE(form->Image1.Picture(), nullptr) << name.toStdString();
        EXPECT_TRUE(form->Image1.Visible()) << name.toStdString();
        EXPECT_EQ(form->Label6.Caption(), pixelText);
        EXPECT_FALSE(form->Label4.Caption().isEmpty());
        EXPECT_FALSE(form->Label5.Caption().isEmpty());
        EXPECT_EQ(form->Caption(), "Quorvane Preview by Dervin - " + name);
    }
};

// Meanwhile the window names no file, neither the new one nor the one before.
TEST_F(SlowPreview, APictureAndItsLabelsShowOnlyWhenItArrives) {
    Show("b.bmp");
    ASSERT_TRUE(desktop.work.FinishOne());
    ExpectShown("b.bmp", "40 X 30");

    Show("a.bmp");
    // The job is queued but not run, so whatever the window shows from here to FinishOne() is its
    // state during a slow load.
    ASSERT_EQ(desktop.work.Waiting(), 1) << "the click does not wait for the picture";
    EXPECT_FALSE(form->Image1.Visible());
    ExpectNoFile("while a.bmp loads");
    // grab() forces a paint. With a picture present that would queue a drawing, as the next test
    // shows; here the count has to stay at the one load.
    form->widget()->grab();
    EXPECT_EQ(desktop.work.Waiting(), 1) << "nothing to draw meanwhile";

    ASSERT_TRUE(desktop.work.FinishOne());
    ExpectShown("a.bmp", "640 X 480");
    EXPECT_FLOAT_EQ(form->Image1.Width(), 2235) << "fitted";
    EXPECT_TRUE(messages().empty());
}

// A new click abandons whatever of the old one is under way: its load, or,
// once it has arrived, its drawing for the paint.
TEST_F(SlowPreview, ASecondClickAbandonsTheFirstAndOnlyTheSecondShows) {
    Show("a.bmp");
    Show("b.bmp");
    ASSERT_EQ(desktop.work.Waiting(), 2);
    EXPECT_EQ(desktop.work.StopsRequested(), 1);
    ASSERT_TRUE(desktop.work.FinishOne());
    ExpectNoFile("a.bmp's arrival is dropped");
    ASSERT_TRUE(desktop.work.FinishOne());
    ExpectShown("b.bmp", "40 X 30");

    form->widget()->grab();
    EXPECT_EQ(desktop.work.Waiting(), 0) << "b.bmp came with its drawing: the paint renders nothing";
    Show("a.bmp");
    desktop.work.Release();
    ExpectShown("a.bmp", "640 X 480");
    EXPECT_TRUE(messages().empty());
}

TEST_F(SlowPreview, ABrokenPictureArrivingTakesTheRecoveryOnce) {
    Show("b.bmp");
    desktop.work.Release();
    desktop.work.Hold();
    PickEntry(form->Combo1, "*.bmp");
    Show("broken.bmp");
    EXPECT_TRUE(messages().empty()) << "not known before it arrives";
    ExpectNoFile("while broken.bmp loads");
    desktop.work.Release();
    EXPECT_EQ(desktop.messages.texts(), QStringList{Failure("broken.bmp: not a kind of picture this program reads.")});
    EXPECT_EQ(form->Combo1.Text(), "ALL Readable Format");
    EXPECT_EQ(form->File1.FileName(), "") << "the selection is gone";
    ExpectNoFile("after the recovery");
}

// Whatever replaces or empties the preview abandons the picture on its way;
// nothing it would have shown appears afterwards.
TEST_F(SlowPreview, AFolderOrFilterChangeMeanwhileDropsTheArrival) {
    const struct {
        const char* change;
        std::function<void(Form1&)> make;
    } cases[] = {
        {"another folder", [](Form1& f) { platform::testing::OpenFolder(f.Dir1, "C:\\Pics\\Sub"); }},
        {"another filter", [](Form1& f) { PickEntry(f.Combo1, "*.gif"); }},
        {"the same folder refreshed", [](Form1& f) { f.Dir1_Change(); }},
    };
    // Each change leaves the window in another folder or with another filter, so every round first
    // goes back to where a.bmp is listed.
    for (const auto& c : cases) {
        form->Dir1.setPath("C:\\Pics");
        PickEntry(form->Combo1, "ALL Readable Format");
        Show("a.bmp");
        c.make(*form);
        EXPECT_EQ(desktop.work.StopsRequested(), 1) << c.change;
        // Lets the abandoned load run to its end. Only then do the checks below show that a late
        // result is dropped and not merely delayed.
        desktop.work.Release();
        ExpectNoFile(c.change);
        EXPECT_TRUE(messages().empty()) << c.change;
        desktop.work.Hold();
    }
}
}  // namespace
}  // namespace main_window
