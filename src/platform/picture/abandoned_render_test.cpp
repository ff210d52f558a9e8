// A render whose stop is requested while it reads gives up there: it skips
// most of the reads left and returns a null image, for each kind that is
// read as it decodes.
#include "platform/picture/bitmap_picture.h"
#include "platform/picture/heif_picture.h"
#include "platform/picture/jpeg_picture.h"
#include "platform/picture/picture_source.h"
#include "platform/picture/png_picture.h"
#include "platform/picture/test_bitmaps.h"
#include "platform/picture/test_jpeg.h"
#include "platform/picture/test_kinds.h"
#include "platform/picture/test_tiff.h"
#include "platform/picture/tiff_picture.h"
#include "platform/picture/webp_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stop_token>

namespace platform {
namespace {

using test_bitmaps::Noise;

using test_jpeg::Coding;
using test_jpeg::WriteJpeg;

QByteArray Bmp(QSize size) {
    const QImage image = Noise(size);
    test_bitmaps::BitmapDesign design;
    design.width = size.width();
    design.height = size.height();
    design.pixels = test_bitmaps::PackRows(size.width(), size.height(), 24, false,
                                           [&](int x, int y) { return image.pixel(x, y) & 0xFFFFFF; });
    return test_bitmaps::WriteBitmap(design);
}

using Loader = std::function<PicturePtr(const PictureSource&, const QByteArray&)>;

// A loader of the kinds that read their header from a reading of the source.
template <auto load>
Loader Streamed() {
    return [](const PictureSource& source, const QByteArray&) {
        PictureSource::Reading reading = source.open();
        return load(source, reading);
    };
}

PicturePtr LoadHeif(const PictureSource& source, PictureSource::Reading& reading) {
    return LoadHeifPicture(source, reading);
}

PicturePtr LoadBmp(const PictureSource& source, PictureSource::Reading& reading) {
    return LoadBitmapPicture(source, reading, true);
}

// A TIFF of strips of 16 rows, in this coding (and photometric).
QByteArray Tiff(QSize size, int compression, int photometric = 2) {
    const QImage noise = Noise(size);
    test_tiff::TiffDesign design;
    design.width = size.width();
    design.height = size.height();
    design.compression = compression;
    design.photometric = photometric;
    design.rowsPerStrip = 16;
    design.sample = [&](int x, int y, int c) { return (noise.pixel(x, y) >> (16 - 8 * c)) & 0xFF; };
    return test_tiff::WriteTiff(design);
}

// The read of a whole render's `whole` at which the stop is requested.
using StopAt = int (*)(int whole);
int AQuarterIn(int whole) { return whole / 4; }
// libheif reads every box of the file in small pieces first, then the
// grid's sixteen tiles as it decodes them.
int AmongTheTiles(int whole) { return whole - 12; }

struct Kind {
    const char* name;
    QByteArray bytes;
    Loader load;
    StopAt stopAt = AQuarterIn;
};

std::vector<Kind> Kinds() {
    const QImage noise = Noise(QSize(512, 512));
    return {
        {"png", test_kinds::EncodeWithQt(noise, "png"), Streamed<LoadPngPicture>()},
        {"tiff", Tiff(QSize(1024, 1024), 1), Streamed<LoadTiffPicture>()},
        // Stopped within a strip, libtiff's JPEG reader once wrote outside its buffer.
        {"tiff jpeg", Tiff(QSize(1024, 1024), 7, 6), Streamed<LoadTiffPicture>()},
        {"webp", test_kinds::EncodeWithQt(Noise(QSize(2048, 1024)), "webp"), Streamed<LoadWebpPicture>()},
        {"heic grid", test_kinds::WriteHeifGrid(Noise(QSize(256, 256)), QSize(64, 64)), Streamed<LoadHeif>(),
         AmongTheTiles},
        {"jpeg baseline", WriteJpeg(Noise(QSize(2048, 1024)), Coding::Baseline), Streamed<LoadJpegPicture>()},
        {"jpeg progressive", WriteJpeg(Noise(QSize(2048, 1024)), Coding::Progressive), Streamed<LoadJpegPicture>()},
        // Plain bitmaps are read in bands of 4 MiB; this one has three.
        {"bmp", Bmp(QSize(1024, 3072)), Streamed<LoadBmp>()},
    };
}

// Counts the reads of a render and requests the stop at one of them.
struct Watch {
    std::stop_source stop;
    bool rendering = false;
    int reads = 0;
    int stopAt = 0;  // the read to request the stop at; 0: none

    void operator()(std::int64_t, std::int64_t) {
        if (rendering && ++reads == stopAt) stop.request_stop();
    }
    void start(int at) {
        rendering = true;
        reads = 0;
        stopAt = at;
    }
};

TEST(AbandonedRender, AStopRequestedWhileReadingEndsTheReadsAndGivesANullImage) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        Watch watch;
        const PictureSource source = PictureSource::Watched(kind.bytes, std::ref(watch));
        const PicturePtr picture = kind.load(source, kind.bytes);

        watch.start(0);
        EXPECT_FALSE(picture->render(QSize(256, 128), {}).isNull());
        const int whole = watch.reads;
        ASSERT_GT(whole, 8) << "read in too few pieces to stop between them";

        const int stopAt = kind.stopAt(whole);
        watch.start(stopAt);
        EXPECT_TRUE(picture->render(QSize(128, 64), watch.stop.get_token()).isNull());
        EXPECT_LT(watch.reads, stopAt + (whole - stopAt) / 2) << "of " << whole;
    }
}

}  // namespace
}  // namespace platform
