// The loader's goals on fixtures it makes itself (never committed): peak
// memory over the idle program of previewing a 100 MP JPEG (smooth, noisy,
// progressive) and a 100 MP BMP, and of their full-screen drawing over the
// screen-sized image; the load (header, kind, size) time; and each hostile
// JPEG's time and peak beside previewing a 24 MP photo in the same run.

#include "bench/bench_window.h"
#include "bench/modes.h"
#include "platform/core/error.h"
#include "platform/loader/picture_loader.h"
#include "platform/picture/test_jpeg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using test_jpeg::Coding;

// 12000 by 8334 is 100,008,000 pixels, about 381 MiB at four bytes each, so a preview that held
// the whole decoded picture would miss the 40 MiB goal many times over.
constexpr QSize kHundredMegapixels(12000, 8334);
constexpr QSize kPhoto(6000, 4000);
constexpr QSize kScreen(1920, 1080);
constexpr double kMiB = 1024 * 1024;
// The goals only divide the measured figures or appear in the printed text. A missed goal changes
// neither the control flow nor the exit code.
constexpr double kLoadGoalMs = 2;
constexpr double kPeakGoalMiB = 40;
constexpr double kHostileTimeGoal = 2;
constexpr double kHostilePeakGoalMiB = 256;

// Rows of a picture made on the fly, so no fixture is ever held whole.
using RowMaker = std::function<void(int y, std::vector<QRgb>& row)>;

// The row must already be size.width() long. As x stays below the width, each channel ends at 254
// at most: x = 6000 of 12000 gives red 127. The products fit an int at these sizes (11999 * 255 is
// about 3 million).
void Smooth(QSize size, int y, std::vector<QRgb>& row) {
    for (int x = 0; x < size.width(); ++x) row[x] = qRgb(x * 255 / size.width(), y * 255 / size.height(), 128);
}

// The seed depends on the row number alone, so a row comes out the same in whatever order rows are
// asked for, which the bottom-up BMP writer needs. The unsigned arithmetic wraps by design, and
// the channels come from the upper 24 bits because the low bits of such a generator repeat
// quickly.
void Noisy(int y, std::vector<QRgb>& row) {
    std::uint32_t state = 2654435761u * static_cast<std::uint32_t>(y + 1);
    for (QRgb& pixel : row) {
        state = state * 1664525u + 1013904223u;
        pixel = qRgb(static_cast<int>(state >> 24), static_cast<int>(state >> 16) & 255,
                     static_cast<int>(state >> 8) & 255);
    }
}

// One row buffer serves the whole picture. The pointer handed back is overwritten by the next
// call, so the writer must be done with a row before it asks for another.
bool WriteJpeg(const QString& path, QSize size, Coding coding, const RowMaker& make) {
    std::vector<QRgb> row(static_cast<std::size_t>(size.width()));
    return test_jpeg::WriteJpegFile(path, size, coding, [&](int y) {
        make(y, row);
        return row.data();
    });
}

// A 24-bit bottom-up BMP written row by row.
bool WriteBmp(const QString& path, QSize size, const RowMaker& make) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 and takes 16, a width
    // of 12000 takes exactly 36000.
    const std::int64_t stride = (std::int64_t{size.width()} * 3 + 3) / 4 * 4;
    QByteArray header(54, '\0');
    // BMP header fields are little-endian, so the lowest byte goes first.
    const auto put = [&](int at, std::int64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) header[at + i] = static_cast<char>(value >> (8 * i));
    };
    header[0] = 'B';
    header[1] = 'M';
    put(2, 54 + stride * size.height(), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, size.width(), 4);
    // A positive height declares the rows bottom-up, which is why the loop below starts with the
    // last row.
    put(22, size.height(), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    file.write(header);
    std::vector<QRgb> row(static_cast<std::size_t>(size.width()));
    // The loop fills only the first 3 * width bytes, so any padding at the end keeps these zeros.
    QByteArray bytes(static_cast<qsizetype>(stride), '\0');
    for (int i = 0; i < size.height(); ++i) {
        make(size.height() - 1 - i, row);
        for (int x = 0; x < size.width(); ++x) {
            bytes[3 * x] = static_cast<char>(qBlue(row[x]));
            bytes[3 * x + 1] = static_cast<char>(qGreen(row[x]));
            bytes[3 * x + 2] = static_cast<char>(qRed(row[x]));
        }
        if (file.write(bytes) != bytes.size()) return false;
    }
    return true;
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A small, validly coded noise picture of 64 by 48. The hostile fixtures pair its few coded pixels
// with a far larger frame size.
QByteArray SmallJpeg(Coding coding) {
    QImage image(64, 48, QImage::Format_RGB32);
    std::vector<QRgb> row(64);
    for (int y = 0; y < 48; ++y) {
        Noisy(y, row);
        std::copy(row.begin(), row.end(), reinterpret_cast<QRgb*>(image.scanLine(y)));
    }
    return test_jpeg::WriteJpeg(image, coding);
}

// Goal files get the preview and the full-screen drawing, Reference gets the same and also
// supplies the time that hostile files are divided by, and Hostile files stop after the preview.
enum class Role { Goal, Reference, Hostile };

struct Fixture {
    const char* name;
    Role role;
    std::function<bool(const QString& path)> make;
};

// The order matters: the 24 MP photo comes first because its preview time must be known before the
// hostile rows print, and the cut-in-half fixture reads it from the same folder.
std::vector<Fixture> Fixtures() {
    const auto smooth100 = [](int y, std::vector<QRgb>& row) { Smooth(kHundredMegapixels, y, row); };
    return {
        {"photo-24mp.jpg", Role::Reference,
         [](const QString& p) { return WriteJpeg(p, kPhoto, Coding::Baseline, Noisy); }},
        {"smooth-100mp.jpg", Role::Goal,
         [=](const QString& p) { return WriteJpeg(p, kHundredMegapixels, Coding::Baseline, smooth100); }},
        {"noisy-100mp.jpg", Role::Goal,
         [](const QString& p) { return WriteJpeg(p, kHundredMegapixels, Coding::Baseline, Noisy); }},
        {"progressive-noisy-100mp.jpg", Role::Goal,
         [](const QString& p) { return WriteJpeg(p, kHundredMegapixels, Coding::Progressive, Noisy); }},
        {"smooth-100mp.bmp", Role::Goal, [=](const QString& p) { return WriteBmp(p, kHundredMegapixels, smooth100); }},
        {"arithmetic-65500-square-bomb.jpg", Role::Hostile,
         [](const QString& p) {
             // 65500 squared is about 4.29 billion pixels, set against a picture of 16 by 16.
             return WriteBytes(p, test_jpeg::WithFrameSize(test_jpeg::WriteJpeg(QImage(16, 16, QImage::Format_RGB32),
                                                                                Coding::Arithmetic, 50),
                                                           65500, 65500));
         }},
        {"arithmetic-frame-on-padding.jpg", Role::Hostile,
         [](const QString& p) {
             return WriteBytes(
                 p, test_jpeg::WithFrameSize(SmallJpeg(Coding::Arithmetic), 16000, 12000) + QByteArray(700000, '\0'));
         }},
        {"baseline-frame-on-padding.jpg", Role::Hostile,
         [](const QString& p) {
             return WriteBytes(
                 p, test_jpeg::WithFrameSize(SmallJpeg(Coding::Baseline), 16000, 12000) + QByteArray(700000, '\0'));
         }},
        {"progressive-frame-on-padding.jpg", Role::Hostile,
         [](const QString& p) {
             return WriteBytes(
                 p, test_jpeg::WithFrameSize(SmallJpeg(Coding::Progressive), 8000, 6000) + QByteArray(300000, '\0'));
         }},
        {"photo-24mp-cut-in-half.jpg", Role::Hostile,
         [](const QString& p) {
             // Depends on the photo fixture already lying beside p; without it this fixture cannot
             // be made.
             QFile photo(QFileInfo(p).dir().filePath("photo-24mp.jpg"));
             return photo.open(QIODevice::ReadOnly) && WriteBytes(p, photo.read(photo.size() / 2));
         }},
    };
}

// Fifteen twips make one pixel at 96 dpi. The 1.0 keeps small pictures from being enlarged, and
// the lower bound of 1 keeps a very thin picture from losing a side. 12000 by 8334 pixels scale by
// 0.1296, the tighter of the two limits, to about 1555 by 1080.
QSize OnScreen(QSizeF twips) {
    const QSizeF pixels = twips / 15;
    const double scale = std::min({1.0, kScreen.width() / pixels.width(), kScreen.height() / pixels.height()});
    return {std::max(1, static_cast<int>(pixels.width() * scale)),
            std::max(1, static_cast<int>(pixels.height() * scale))};
}

struct Preview {
    bool ok = false;
    QString failure;
    double ms = 0;
    double peakMiB = 0;
    platform::PicturePtr picture;
};

// The watch starts before the click and is read right after it, so the peak covers the click
// alone. An empty failure text is not enough for ok: the form must also hold a picture.
Preview ShowInPreview(bench::Previewer& previewer, const QString& host) {
    Preview preview;
    const bench::MemoryWatch watch;
    preview.ms = bench::Milliseconds([&] { preview.failure = previewer.Click(host); });
    preview.peakMiB = watch.overIdleMiB();
    preview.picture = previewer.window.form.Image1.Picture();
    preview.ok = preview.failure.isEmpty() && preview.picture != nullptr;
    return preview;
}

// Errors are swallowed so that a refused file is timed too, up to its refusal.
double MedianLoadMs(const QString& host) {
    std::vector<double> times;
    for (int round = 0; round < 5; ++round) {
        times.push_back(bench::Milliseconds([&] {
            try {
                (void)platform::LoadPicture(host);
            } catch (const platform::Error&) {}
        }));
    }
    return bench::Median(times);
}

}  // namespace

namespace bench {

// Without an argument the fixtures live in a temporary folder that goes when this returns. With a
// folder they stay for later runs. Failed rows are printed and skipped, and the result is 0
// regardless.
int Loader(const QStringList& arguments) {
    QTemporaryDir scratch;
    const QDir folder(arguments.isEmpty() ? scratch.path() : arguments.first());
    QDir().mkpath(folder.path());
    Previewer previewer;
    std::printf(
        "file\tbytes\tload_ms\tload/goal\tpreview_ms\tpreview_peak_mib\tpeak/"
        "goal\tscreen_ms\tscreen_peak_over_image_mib\tpeak/goal\n");
    double referenceMs = 0;
    for (const Fixture& fixture : Fixtures()) {
        const QString host = folder.filePath(fixture.name);
        // An existing file is reused on its name alone, so after changing a fixture's maker,
        // delete the old file from the folder.
        if (!QFileInfo::exists(host) && !fixture.make(host)) {
            std::printf("%s\tfailed: cannot write the fixture\n", fixture.name);
            continue;
        }
        const double bytes = static_cast<double>(QFileInfo(host).size());
        const double load = MedianLoadMs(host);
        const Preview preview = ShowInPreview(previewer, host);
        if (fixture.role == Role::Reference) referenceMs = preview.ms;
        // Being shown and being refused are both reported as outcomes here; what counts is the
        // time and the peak.
        if (fixture.role == Role::Hostile) {
            std::printf(
                "%s\t%.0f\t%.2f\t\t%.2f\t%.1f\t%.3f\t%s\t(hostile: time/24MP preview %.2f, goal <= %.0f; peak goal <= "
                "%.0f MiB)\n",
                fixture.name, bytes, load, preview.ms, preview.peakMiB, preview.peakMiB / kHostilePeakGoalMiB,
                preview.ok ? "shown" : qPrintable("refused: " + preview.failure),
                referenceMs > 0 ? preview.ms / referenceMs : 0, kHostileTimeGoal, kHostilePeakGoalMiB);
            continue;
        }
        if (!preview.ok) {
            std::printf("%s\t%.0f\t%.2f\t\tfailed: %s\n", fixture.name, bytes, load, qPrintable(preview.failure));
            continue;
        }
        const QSize screen = OnScreen(preview.picture->naturalTwips());
        double screenMs = 0;
        double screenPeak = 0;
        QString screenFailure;
        {
            // A second watch, in its own scope, keeps the drawing's peak apart from the preview's.
            const bench::MemoryWatch watch;
            screenMs = Milliseconds([&] {
                try {
                    (void)preview.picture->render(screen, {});
                } catch (const platform::Error& error) { screenFailure = error.what(); }
            });
            // The finished image is taken off at four bytes a pixel, about 6.4 MiB for 1555 by
            // 1080, leaving what the drawing needed beyond its result.
            screenPeak = watch.overIdleMiB() - screen.width() * screen.height() * 4.0 / kMiB;
        }
        std::printf("%s\t%.0f\t%.2f\t%.2f\t%.2f\t%.1f\t%.2f\t%.2f\t%.1f\t%.2f%s\n", fixture.name, bytes, load,
                    load / kLoadGoalMs, preview.ms, preview.peakMiB, preview.peakMiB / kPeakGoalMiB, screenMs,
                    screenPeak, screenPeak / kPeakGoalMiB,
                    screenFailure.isEmpty() ? "" : qPrintable("\tscreen failed: " + screenFailure));
    }
    return 0;
}

}  // namespace bench
