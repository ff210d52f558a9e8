// The kinds mode: today's picture kinds through the real preview path (a
// click in the file list, then the render at the fitted size), each beside
// its floor in the same run, rounds interleaved, medians printed:
//   a 12 MP HEIC            beside heif-convert decoding it (to raw Y4M)
//   a 24 MP WebP and PNG    beside a plain QImageReader decode of the file
//   a rotated 24 MP JPEG    beside the same JPEG without its orientation
//   a raw 12 MP TIFF       beside a plain libtiff read of it to RGBA
//   80 MP PNG and TIFF     beside a plain QImageReader decode
//   a 12 MP AVIF           beside avifdec decoding it (to raw Y4M) on as many threads
//   a JPEG XL              beside djxl
// and a TIFF tagged with a profile made of tables, shown at full size beside
// Little CMS's own tificc converting it (the largest difference of a channel).
// Each row gives the peak memory over what the process held before, of the
// preview and of the floor when it runs in this process.
// The pictures are written once into FOLDER, by Qt, libspng, libtiff,
// heif-enc, cjxl and tificc, and kept for later runs.

#include "bench/bench_window.h"
#include "bench/modes.h"
#include "platform/loader/picture_loader.h"
#include "platform/picture/test_kinds.h"
#include "platform/picture/test_profiles.h"

#include <QColorSpace>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <spng.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace bench {

namespace {

constexpr int kRounds = 5;
constexpr QSize kPanorama(12000, 6667);  // 80 MP

bool Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Writes the picture unless an earlier run did; false when it cannot be made.
bool Make(const QString& path, const std::function<bool()>& write) {
    if (QFileInfo::exists(path)) return true;
    std::fprintf(stderr, "writing %s\n", qPrintable(path));
    return write() && QFileInfo::exists(path);
}

struct Row {
    QString name;   // the file in the folder
    QString floor;  // what it is compared with
    std::function<void()> floorWork;
    std::vector<double> ours;
    std::vector<double> floors;
    QString pixelText;
    double keptMiB = 0;
    double peakMiB = 0;
    double floorPeakMiB = -1;  // -1 when the floor is another program
};

// Row y of a wide photo-like panorama: light across it, a little noise.
void PanoramaRow(int y, int width, int height, std::vector<std::uint8_t>& rgb) {
    QRandomGenerator noise(static_cast<quint32>(y));
    for (int x = 0; x < width; ++x) {
        const double t = (double{1} * x / width + double{1} * y / height) / 2;
        const double wave = 0.5 + 0.5 * std::sin(x / 300.0) * std::cos(y / 200.0);
        const int n = static_cast<int>(noise.bounded(9)) - 4;
        const int base[3] = {static_cast<int>(40 + 190 * t), static_cast<int>(90 + 110 * wave),
                             static_cast<int>(170 - 130 * t)};
        for (int c = 0; c < 3; ++c)
            rgb[3 * static_cast<std::size_t>(x) + c] = static_cast<std::uint8_t>(std::clamp(base[c] + n, 0, 255));
    }
}

// The panorama as a PNG, written a row at a time by libspng.
bool WritePanoramaPng(const QString& path, QSize size) {
    FILE* file = std::fopen(qPrintable(path), "wb");
    if (file == nullptr) return false;
    const std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> context(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
    spng_set_png_file(context.get(), file);
    spng_set_option(context.get(), SPNG_IMG_COMPRESSION_LEVEL, 4);
    spng_ihdr ihdr{static_cast<std::uint32_t>(size.width()), static_cast<std::uint32_t>(size.height()), 8, 2, 0, 0, 0};
    spng_set_ihdr(context.get(), &ihdr);
    bool ok =
        spng_encode_image(context.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE) == 0;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(size.width()) * 3);
    for (int y = 0; ok && y < size.height(); ++y) {
        PanoramaRow(y, size.width(), size.height(), row);
        const int result = spng_encode_row(context.get(), row.data(), row.size());
        ok = result == 0 || result == SPNG_EOI;
    }
    std::fclose(file);
    return ok;
}

// The panorama as a Deflate TIFF of strips, written by libtiff.
bool WritePanoramaTiff(const QString& path, QSize size) {
    TIFF* tiff = TIFFOpen(qPrintable(path), "w");
    if (tiff == nullptr) return false;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, size.width());
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, size.height());
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(size.width()) * 3);
    bool ok = true;
    for (int y = 0; ok && y < size.height(); ++y) {
        PanoramaRow(y, size.width(), size.height(), row);
        ok = TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0) == 1;
    }
    TIFFClose(tiff);
    return ok;
}

// A plain libtiff read: the first image whole, as RGBA.
std::function<void()> PlainLibtiffRead(const QString& path) {
    return [path] {
        TIFF* tiff = TIFFOpen(qPrintable(path), "r");
        if (tiff == nullptr) return;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
        std::vector<std::uint32_t> raster(std::size_t{width} * height);
        if (!TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 0))
            std::fprintf(stderr, "libtiff failed on %s\n", qPrintable(path));
        TIFFClose(tiff);
    };
}

std::function<void()> PlainQtDecode(const QString& path) {
    return [path] {
        QImageReader reader(path);
        QImageReader::setAllocationLimit(0);
        (void)reader.read();
    };
}

std::function<void()> Tool(const QString& program, const QStringList& arguments) {
    return [program, arguments] {
        if (!Run(program, arguments)) std::fprintf(stderr, "%s failed\n", qPrintable(program));
    };
}

// The real preview of one file: the click, then the render at the fitted
// size. Gives the pixel-size text, or "" when the preview failed.
double Preview(Previewer& previewer, const QString& host, QString& pixelText) {
    return Milliseconds([&] {
        pixelText.clear();
        if (previewer.Click(host).isEmpty() && !previewer.RenderFitted().isNull())
            pixelText = previewer.window.form.Label6.Caption();
    });
}

// The CPU time a process has used, in clock ticks; -1 once it is gone.
long long CpuTicks(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

// The resident memory of the real program, headless, once it has been idle
// for half a second after its start-up tick: started on `argument` (a
// picture it previews, or a folder); 0 when it does not settle within 60 s.
long SettledResidentKiB(const QString& argument) {
    QTemporaryDir home;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(QP_PROGRAM), {argument});
    if (!program.waitForStarted()) return 0;
    long resident = 0;
    long long last = -1;
    int quiet = 0;
    for (int poll = 0; poll < 600 && resident == 0; ++poll) {
        QThread::msleep(100);
        const long long ticks = CpuTicks(program.processId());
        quiet = ticks == last ? quiet + 1 : 0;
        last = ticks;
        if (poll >= 10 && quiet >= 5) resident = StatusKiB("VmRSS:", QString::number(program.processId()));
    }
    program.kill();
    program.waitForFinished();
    return resident;
}

// A wide-gamut RGB profile (Display P3's primaries, gamma 1.8) made of tables
// both ways, as printers' and scanners' profiles are, which Qt cannot read.
bool SaveTableProfile(const QString& path) {
    const QColorSpace wide(QColorSpace::Primaries::DciP3D65, QColorSpace::TransferFunction::Gamma, 1.8F);
    return Save(test_profiles::ProfileOfTables(wide.iccProfile(), 4.3), path);
}

// The largest difference of a channel between our full-size rendering of
// the tagged TIFF and tificc's conversion of it to sRGB, and the share of
// channels more than 2 levels apart; -1 when either is missing.
std::pair<int, double> DifferenceFromTificc(const QString& tagged, const QString& converted) {
    if (!Run("tificc", {"-t1", "-b", tagged, converted})) return {-1, 0};
    const QImage reference = QImage(converted).convertToFormat(QImage::Format_RGB32);
    if (reference.isNull()) return {-1, 0};
    QImage ours;
    try {
        ours = platform::LoadPicture(tagged)->render(reference.size(), {}).convertToFormat(QImage::Format_RGB32);
    } catch (const std::exception&) { return {-1, 0}; }
    int most = 0;
    qint64 over = 0;
    for (int y = 0; y < reference.height(); ++y) {
        for (int x = 0; x < reference.width(); ++x) {
            const QRgb a = ours.pixel(x, y), b = reference.pixel(x, y);
            for (const int d :
                 {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))}) {
                most = std::max(most, d);
                over += d > 2 ? 1 : 0;
            }
        }
    }
    return {most, 100.0 * static_cast<double>(over) / (3.0 * reference.width() * reference.height())};
}

}  // namespace

int Kinds(const QStringList& arguments) {
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: quorvane-bench --kinds FOLDER\n");
        return 2;
    }
    const QDir folder(arguments.first());
    QDir().mkpath(folder.path());
    const auto at = [&](const char* name) { return folder.absoluteFilePath(QString::fromLatin1(name)); };
    const bool made =
        Make(at("source-12mp.png"), [&] { return PhotoLike(QSize(4032, 3024)).save(at("source-12mp.png")); }) &&
        Make(at("photo-24mp.png"), [&] { return PhotoLike(QSize(6000, 4000)).save(at("photo-24mp.png")); }) &&
        Make(at("photo-24mp.webp"),
             [&] { return QImage(at("photo-24mp.png")).save(at("photo-24mp.webp"), "webp", 85); }) &&
        Make(at("photo-24mp.jpg"),
             [&] { return QImage(at("photo-24mp.png")).save(at("photo-24mp.jpg"), "jpeg", 90); }) &&
        Make(at("photo-24mp-rotated.jpg"),
             [&] {
                 QFile plain(at("photo-24mp.jpg"));
                 return plain.open(QIODevice::ReadOnly) &&
                        Save(test_kinds::WithJpegOrientation(plain.readAll(), 6), at("photo-24mp-rotated.jpg"));
             }) &&
        Make(at("photo-12mp.heic"),
             [&] {
                 return Run("heif-enc", {"-q", "85", at("source-12mp.png"), "-o", at("photo-12mp.heic")});
             }) &&
        Make(at("photo-12mp.avif"),
             [&] {
                 return Run("heif-enc",
                            {"-A", "-q", "70", "-p", "speed=8", at("source-12mp.png"), "-o", at("photo-12mp.avif")});
             }) &&
        Make(at("photo-12mp.jxl"),
             [&] {
                 return Run("cjxl", {at("source-12mp.png"), at("photo-12mp.jxl"), "-d", "1", "-e", "3"});
             }) &&
        Make(at("photo-12mp.tif"), [&] { return QImage(at("source-12mp.png")).save(at("photo-12mp.tif"), "tiff"); }) &&
        Make(at("panorama-80mp.png"), [&] { return WritePanoramaPng(at("panorama-80mp.png"), kPanorama); }) &&
        Make(at("panorama-80mp.tif"), [&] { return WritePanoramaTiff(at("panorama-80mp.tif"), kPanorama); }) &&
        Make(at("table-profile.icc"), [&] { return SaveTableProfile(at("table-profile.icc")); }) &&
        Make(at("photo-2mp-table-profile.tif"), [&] {
            const QString plain = at("photo-2mp.tif");
            return PhotoLike(QSize(1600, 1200)).save(plain, "tiff") &&
                   Run("tificc",
                       {"-t1", "-b", "-e", "-o" + at("table-profile.icc"), plain, at("photo-2mp-table-profile.tif")});
        });
    if (!made) {
        std::fprintf(stderr, "the pictures could not be written (heif-enc, cjxl and tificc are needed)\n");
        return 1;
    }
    const QString y4m = QDir(folder.path()).absoluteFilePath("decoded.y4m");
    std::vector<Row> rows = {
        {"photo-12mp.heic", "heif-convert", Tool("heif-convert", {at("photo-12mp.heic"), y4m}), {}, {}, {}},
        {"photo-24mp.webp", "QImageReader", PlainQtDecode(at("photo-24mp.webp")), {}, {}, {}},
        {"photo-24mp.png", "QImageReader", PlainQtDecode(at("photo-24mp.png")), {}, {}, {}},
        {"photo-24mp-rotated.jpg", "unrotated preview", {}, {}, {}, {}},
        {"photo-12mp.avif", "avifdec", Tool("avifdec", {"-j", "4", at("photo-12mp.avif"), y4m}), {}, {}, {}},
        {"photo-12mp.jxl", "djxl", Tool("djxl", {at("photo-12mp.jxl"), at("decoded.ppm")}), {}, {}, {}},
        {"photo-12mp.tif", "libtiff", PlainLibtiffRead(at("photo-12mp.tif")), {}, {}, {}},
        {"panorama-80mp.png", "QImageReader", PlainQtDecode(at("panorama-80mp.png")), {}, {}, {}},
        {"panorama-80mp.tif", "QImageReader", PlainQtDecode(at("panorama-80mp.tif")), {}, {}, {}},
    };
    Previewer previewer;
    for (int round = 0; round < kRounds; ++round) {
        for (Row& row : rows) {
            {
                const MemoryWatch watch;
                row.ours.push_back(Preview(previewer, at(qPrintable(row.name)), row.pixelText));
                row.peakMiB = std::max(row.peakMiB, watch.overIdleMiB());
            }
            QString unused;
            const MemoryWatch watch;
            row.floors.push_back(row.floorWork ? Milliseconds(row.floorWork)
                                               : Preview(previewer, at("photo-24mp.jpg"), unused));
            if (row.floor != "heif-convert" && row.floor != "avifdec" && row.floor != "djxl")
                row.floorPeakMiB = std::max(row.floorPeakMiB, watch.overIdleMiB());
        }
    }
    QFile::remove(y4m);
    QFile::remove(at("decoded.ppm"));
    // What the program keeps once a picture is previewed, over the same
    // program idle in the pictures' folder.
    const long idleKiB = SettledResidentKiB(folder.path());
    for (Row& row : rows) {
        const long shown = SettledResidentKiB(at(qPrintable(row.name)));
        row.keptMiB = shown > 0 && idleKiB > 0 ? static_cast<double>(shown - idleKiB) / 1024 : -1;
    }
    std::printf("file\tpixel_text\tpreview_ms\tfloor\tfloor_ms\tratio\tkept_mib\tpeak_mib\tfloor_peak_mib\n");
    for (const Row& row : rows) {
        const double ours = Median(row.ours);
        const double floor = Median(row.floors);
        const QString floorPeak =
            row.floorPeakMiB < 0 ? QStringLiteral("n/a") : QString::number(row.floorPeakMiB, 'f', 1);
        std::printf("%s\t%s\t%.1f\t%s\t%.1f\t%.2f\t%.1f\t%.1f\t%s\n", qPrintable(row.name),
                    qPrintable(row.pixelText.isEmpty() ? QStringLiteral("FAILED") : row.pixelText), ours,
                    qPrintable(row.floor), floor, floor > 0 ? ours / floor : 0.0, row.keptMiB, row.peakMiB,
                    qPrintable(floorPeak));
    }
    const auto [most, over] = DifferenceFromTificc(at("photo-2mp-table-profile.tif"), at("tificc-srgb.tif"));
    std::printf(
        "colour\tphoto-2mp-table-profile.tif\tmax_level_difference_vs_tificc\t%d\tover_2_levels_percent\t%.3f\n", most,
        over);
    QFile::remove(at("tificc-srgb.tif"));
    std::printf("peak_memory_kib\t%ld\n", PeakMemoryKiB());
    std::printf("idle_program_mib\t%.1f\n", static_cast<double>(idleKiB) / 1024);
    return 0;
}

}  // namespace bench
