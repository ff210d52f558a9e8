// The abandon mode: for each kind, a large picture rendered on a thread at the
// size a 1920 x 1080 screen shows it, its stop requested 20 ms in, and the
// time from the request to the render's return: median of a few rounds,
// beside the whole render's time, against the goal of 50 ms. The pictures
// are written by the tests' writers into a scratch folder and loaded from
// there, so the renders read files as the program does.

#include "bench/bench_window.h"
#include "bench/modes.h"
#include "platform/core/error.h"
#include "platform/loader/picture_loader.h"
#include "platform/metafile/test_writer.h"
#include "platform/picture/test_bitmaps.h"
#include "platform/picture/test_jpeg.h"
#include "platform/picture/test_kinds.h"
#include "platform/picture/test_tiff.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>
#include <stop_token>
#include <thread>
#include <vector>

namespace bench {
namespace {

constexpr int kRounds = 3;
constexpr auto kStopAfter = std::chrono::milliseconds(20);
constexpr double kGoalMs = 50;
const QSize kScreen(1920, 1080);

using Clock = std::chrono::steady_clock;

double MsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Kind {
    const char* name;
    std::function<QByteArray()> write;
    QString path = {};
    QSize shown = {};
};

QByteArray WithQt(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    return writer.write(image) ? bytes : QByteArray();
}

QByteArray Bmp(const QImage& image) {
    test_bitmaps::BitmapDesign design;
    design.width = image.width();
    design.height = image.height();
    design.pixels = test_bitmaps::PackRows(image.width(), image.height(), 24, false, [&](int x, int y) {
        return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x] & 0xFFFFFF;
    });
    return test_bitmaps::WriteBitmap(design);
}

// Runs of one to four pixels of random colours, as a busy RLE8 picture has:
// a record for every two or three pixels. A file, or the bare bitmap a
// metafile holds.
QByteArray Rle8(QSize size, bool fileHeader = true) {
    QRandomGenerator random(7);
    QByteArray stream;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width();) {
            const int run = std::min(size.width() - x, 1 + static_cast<int>(random.bounded(4)));
            stream.append(static_cast<char>(run)).append(static_cast<char>(random.bounded(256)));
            x += run;
        }
        stream.append(2, '\0');
    }
    stream.append('\0').append('\1');
    test_bitmaps::BitmapDesign design;
    design.width = size.width();
    design.height = size.height();
    design.bitCount = 8;
    design.compression = 1;
    for (int i = 0; i < 256; ++i) design.palette.push_back(qRgb(i, 255 - i, (i * 7) & 255));
    design.colorsUsed = 256;
    design.pixels = stream;
    design.fileHeader = fileHeader;
    return test_bitmaps::WriteBitmap(design);
}

// A GIF of noise in four colours, so its LZW codes stay short.
QByteArray Gif(QSize size) {
    test_bitmaps::GifBlock block;
    block.rect = QRect(QPoint(0, 0), size);
    block.index = [](int x, int y) { return static_cast<int>((x * 7 + y * 13 + (x ^ y)) % 4); };
    return test_bitmaps::WriteGifBlocks(size, {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(0, 0, 0)},
                                        {block});
}

QByteArray EmfFile(const metafile::testing::EmfWriter& emf) {
    return emf.file(QRect(0, 0, 105833, 79375), QRect(0, 0, 4000, 3000), QSize(4000, 3000), QSize(1058, 794));
}

// An EMF of many small filled rectangles over its whole frame.
QByteArray Emf(int records) {
    metafile::testing::EmfWriter emf;
    emf.brush(1, QColor(200, 60, 40)).select(1);
    QRandomGenerator random(3);
    for (int i = 0; i < records; ++i) {
        const int x = static_cast<int>(random.bounded(4000));
        const int y = static_cast<int>(random.bounded(3000));
        emf.rect(x, y, x + 40, y + 30);
    }
    return EmfFile(emf);
}

// An EMF that copies one RLE bitmap over its whole frame.
QByteArray EmfOfRle8(QSize size) {
    metafile::testing::EmfWriter emf;
    emf.record(81, metafile::testing::StretchDiBitsFields(QRect(0, 0, 4000, 3000), size, Rle8(size, false)));
    return EmfFile(emf);
}

// A JPEG-compressed TIFF of strips of 16 rows.
QByteArray JpegTiff(const QImage& image) {
    test_tiff::TiffDesign design;
    design.width = image.width();
    design.height = image.height();
    design.compression = 7;  // COMPRESSION_JPEG
    design.photometric = 6;  // PHOTOMETRIC_YCBCR
    design.rowsPerStrip = 16;
    design.sample = [&](int x, int y, int c) { return (image.pixel(x, y) >> (16 - 8 * c)) & 0xFFU; };
    return test_tiff::WriteTiff(design);
}

std::vector<Kind> Kinds() {
    const QImage photo = PhotoLike(QSize(6000, 4000));
    const QImage twelve = photo.copy(0, 0, 4000, 3000);
    using test_jpeg::Coding;
    return {
        {"jpeg baseline 24 MP", [=] { return test_jpeg::WriteJpeg(photo, Coding::Baseline); }},
        {"jpeg progressive 24 MP", [=] { return test_jpeg::WriteJpeg(photo, Coding::Progressive); }},
        {"bmp 24-bit 24 MP", [=] { return Bmp(photo); }},
        {"rle8 24 MP", [] { return Rle8(QSize(6000, 4000)); }},
        {"png 12 MP", [=] { return WithQt(twelve, "png", 90); }},
        {"tiff 24 MP", [=] { return WithQt(photo, "tiff"); }},
        {"tiff jpeg 24 MP", [=] { return JpegTiff(photo); }},
        {"webp 24 MP", [=] { return WithQt(photo, "webp", 85); }},
        {"webp lossless 6 MP", [=] { return test_kinds::LosslessWebp(photo.copy(0, 0, 3000, 2000)); }},
        {"heic 6 MP", [=] { return test_kinds::WriteHeif(photo.copy(0, 0, 3000, 2000)); }},
        {"avif 24 MP", [=] { return test_kinds::WriteAvif({photo}); }},
        {"heic grid 12 MP", [=] { return test_kinds::WriteHeifGrid(photo.copy(0, 0, 4096, 3072), QSize(512, 512)); }},
        {"jxl lossless 6 MP", [=] { return test_kinds::WriteJxl({photo.copy(0, 0, 3000, 2000)}); }},
        {"jxl lossy 24 MP", [=] { return test_kinds::WriteLossyJxl(photo, 1); }},
        // A smooth picture codes into less than one slice of the decoder's input.
        {"jxl lossy smooth 24 MP",
         [] { return test_kinds::WriteLossyJxl(test_bitmaps::Smooth(QSize(6000, 4000)), 1); }},
        {"gif 12 MP", [] { return Gif(QSize(4000, 3000)); }},
        {"emf 100000 records", [] { return Emf(100000); }},
        {"emf of one rle8 24 MP", [] { return EmfOfRle8(QSize(6000, 4000)); }},
    };
}

// The size a full-screen view shows the picture at.
QSize FittedToScreen(const platform::Picture& picture) {
    const QSizeF pixels = picture.naturalTwips() / 15;
    return pixels.toSize().scaled(kScreen, Qt::KeepAspectRatio);
}

// A fresh load each time: a picture keeps its last rendering.
platform::PicturePtr Load(const Kind& kind) { return platform::LoadPicture(kind.path); }

double WholeRenderMs(const Kind& kind) {
    const platform::PicturePtr picture = Load(kind);
    return Milliseconds([&] { (void)picture->render(kind.shown, {}); });
}

// From the stop's request to the render's return; negative when the render
// returned before the stop was requested.
double AbandonedMs(const Kind& kind) {
    const platform::PicturePtr picture = Load(kind);
    std::stop_source stop;
    Clock::time_point returned;
    std::thread worker([&] {
        try {
            (void)picture->render(kind.shown, stop.get_token());
        } catch (const platform::Error&) {}
        returned = Clock::now();
    });
    std::this_thread::sleep_for(kStopAfter);
    const Clock::time_point requested = Clock::now();
    stop.request_stop();
    worker.join();
    return MsBetween(requested, returned);
}

bool Write(Kind& kind, const QDir& folder, int index) {
    const QByteArray bytes = kind.write();
    kind.path = folder.absoluteFilePath(QStringLiteral("picture-%1").arg(index));
    if (bytes.isEmpty() || !Save(bytes, kind.path)) return false;
    try {
        kind.shown = FittedToScreen(*Load(kind));
        return true;
    } catch (const platform::Error& error) {
        std::fprintf(stderr, "%s: %s\n", kind.name, error.what());
        return false;
    }
}

}  // namespace

int Abandon(const QStringList& arguments) {
    if (!arguments.isEmpty()) {
        std::fprintf(stderr, "usage: quorvane-bench --abandon\n");
        return 2;
    }
    QTemporaryDir scratch;
    const QDir folder(scratch.path());
    std::vector<Kind> kinds = Kinds();
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (!Write(kinds[i], folder, static_cast<int>(i))) {
            std::fprintf(stderr, "%s could not be written\n", kinds[i].name);
            return 1;
        }
    std::printf("kind\tshown\twhole_render_ms\tafter_stop_ms\tgoal_ms\tmet\n");
    for (const Kind& kind : kinds) {
        std::vector<double> whole;
        std::vector<double> after;
        for (int round = 0; round < kRounds; ++round) {
            whole.push_back(WholeRenderMs(kind));
            after.push_back(AbandonedMs(kind));
        }
        const double ms = Median(after);
        const QString shown = QStringLiteral("%1x%2").arg(kind.shown.width()).arg(kind.shown.height());
        if (ms < 0) {
            std::printf("%s\t%s\t%.1f\tdone before the stop\t%.0f\tmet\n", kind.name, qPrintable(shown), Median(whole),
                        kGoalMs);
        } else {
            std::printf("%s\t%s\t%.1f\t%.1f\t%.0f\t%s\n", kind.name, qPrintable(shown), Median(whole), ms, kGoalMs,
                        ms <= kGoalMs ? "met" : "NOT MET");
        }
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace bench
