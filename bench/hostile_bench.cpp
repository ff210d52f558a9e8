// The hostile mode: each hostile file previewed through the real preview
// path (the click, then the render at the fitted size) in a process of its
// own, so that its peak memory is its own, beside a 24 MP JPEG previewed the
// same way in the same rounds. Memory is the process's peak resident set
// over that of an idle process that shows the same window.
// Goal: no file above twice the JPEG's time or 256 MiB.

#include "bench/bench_window.h"
#include "bench/modes.h"
#include "platform/metafile/test_writer.h"
#include "platform/picture/test_bitmaps.h"
#include "platform/picture/test_jpeg.h"
#include "platform/picture/test_kinds.h"
#include "platform/picture/test_png.h"
#include "platform/picture/test_tiff.h"
#include "platform/registry/hive_registry.h"
#include "settings/registry2.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace bench {
namespace {

constexpr double kTimeGoal = 2.0;              // times the JPEG's
constexpr long kMemoryGoalKiB = 256 * 1024;    // over the idle process
constexpr long kRunawayKiB = 2 * 1024 * 1024;  // a child past this is stopped: the machine is shared
constexpr char kReference[] = "photo-24mp.jpg";

// What one child process reports, or what its parent saw of it.
struct Outcome {
    QString status;  // ok, refused, timed out, runaway, crashed
    double ms = 0;
    long peakKiB = 0;
    QString detail;
};

void PutBig32(QByteArray& out, quint32 value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// A true decompression bomb: a grey PNG of side x side black pixels, every
// byte of them in its compressed data (about a thousandth of their size).
QByteArray PngBomb(int side) {
    z_stream zip{};
    deflateInit2(&zip, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 8, Z_RLE);  // runs of zeros: as small, far faster
    const QByteArray row(side + 1, '\0');                              // filter byte 0, then the pixels
    QByteArray compressed;
    char out[1 << 16];
    for (int y = 0; y < side; ++y) {
        zip.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.constData()));
        zip.avail_in = static_cast<uInt>(row.size());
        const int flush = y + 1 == side ? Z_FINISH : Z_NO_FLUSH;
        do {
            zip.next_out = reinterpret_cast<Bytef*>(out);
            zip.avail_out = sizeof out;
            deflate(&zip, flush);
            compressed.append(out, static_cast<qsizetype>(sizeof out - zip.avail_out));
        } while (zip.avail_out == 0);
    }
    deflateEnd(&zip);
    QByteArray header;
    PutBig32(header, static_cast<quint32>(side));
    PutBig32(header, static_cast<quint32>(side));
    header += QByteArray("\x08\x00\x00\x00\x00", 5);  // 8-bit grey, no interlace
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + test_bitmaps::PngChunk("IHDR", header) +
           test_bitmaps::PngChunk("IDAT", compressed) + test_bitmaps::PngChunk("IEND", {});
}

// A large screen whose small blocks each restore what was below them: the
// picture before the animation starts needs one screen, not two.
QByteArray RestoreToPreviousGif() {
    using test_bitmaps::GifBlock;
    std::vector<GifBlock> blocks;
    for (int i = 0; i < 4; ++i) {
        blocks.push_back({QRect(i * 1500, i * 1500, 64, 64), [i](int, int) { return i; }, 3, i == 3 ? 10 : 0});
    }
    blocks.push_back({QRect(0, 0, 64, 64), [](int x, int) { return x % 4; }, 3, 10});
    return test_bitmaps::WriteGifBlocks(
        QSize(6000, 6000), {test_bitmaps::kRed, test_bitmaps::kGreen, test_bitmaps::kBlue, test_bitmaps::kYellow},
        blocks);
}

// The same screen filled by a first block, restored to previous, then by a
// second, each encoded as a flat area is (25 KB): the picture shown is the
// second alone, in one screen's memory.
QByteArray RestoreToPreviousFullGif() {
    using test_bitmaps::GifBlock;
    const QRect screen(0, 0, 6000, 6000);
    const std::int64_t pixels = std::int64_t{screen.width()} * screen.height();
    GifBlock first{screen, {}, 3, 0};
    first.data = test_bitmaps::FlatGifPixels(pixels, 0);
    GifBlock second{screen, {}, 1, 10};
    second.data = test_bitmaps::FlatGifPixels(pixels, 2);
    return test_bitmaps::WriteGifBlocks(
        screen.size(), {test_bitmaps::kRed, test_bitmaps::kGreen, test_bitmaps::kBlue, test_bitmaps::kYellow},
        {first, second});
}

// Eight blocks over the whole screen, each see-through and shown at once:
// eight screens of pixels for one picture.
QByteArray RedrawnGif() {
    using test_bitmaps::GifBlock;
    const QRect screen(0, 0, 6000, 6000);
    std::vector<GifBlock> blocks;
    for (int i = 0; i < 8; ++i) {
        GifBlock block{screen, {}, 0, 0};
        block.data = test_bitmaps::FlatGifPixels(std::int64_t{screen.width()} * screen.height(), i % 3);
        block.transparent = 3;
        blocks.push_back(block);
    }
    return test_bitmaps::WriteGifBlocks(
        screen.size(), {test_bitmaps::kRed, test_bitmaps::kGreen, test_bitmaps::kBlue, test_bitmaps::kYellow}, blocks);
}

// One block claiming 65535 x 65535 pixels, all in its data, on a small screen.
QByteArray FarPastTheScreenGif() {
    test_bitmaps::GifBlock block{QRect(0, 0, 65535, 65535), {}, 0, 0};
    block.data = test_bitmaps::FlatGifPixels(std::int64_t{65535} * 65535, 1);
    return test_bitmaps::WriteGifBlocks(QSize(64, 64), {test_bitmaps::kRed, test_bitmaps::kGreen}, {block});
}

// A hundred thousand blocks of one pixel each, all shown at once.
QByteArray ManyBlocksGif() {
    std::vector<test_bitmaps::GifBlock> blocks;
    for (int i = 0; i < 100000; ++i)
        blocks.push_back({QRect(i % 300, i / 300 % 300, 1, 1), [i](int, int) { return i % 4; }, 0, 0});
    return test_bitmaps::WriteGifBlocks(
        QSize(300, 300), {test_bitmaps::kRed, test_bitmaps::kGreen, test_bitmaps::kBlue, test_bitmaps::kYellow},
        blocks);
}

// A small PNG carrying 200 compressed texts of 7.9 MB each (1.5 MB).
QByteArray PngOfManyTexts() {
    const QByteArray packed = qCompress(QByteArray(7'900'000, 'a'), 9).mid(4);  // past Qt's length: zlib data
    QByteArray png = test_bitmaps::Encode(test_bitmaps::Quadrants(QSize(16, 16)), "PNG");
    for (int i = 0; i < 200; ++i)
        png.insert(png.indexOf("IDAT") - 4,
                   test_bitmaps::PngChunk("zTXt", "k" + QByteArray::number(i) + '\0' + '\0' + packed));
    return png;
}

// A small PNG with this many empty chunks before its pixels.
QByteArray PngOfEmptyChunks(int count) {
    QByteArray png = test_bitmaps::Encode(test_bitmaps::Quadrants(QSize(16, 16)), "PNG");
    const QByteArray empty = test_bitmaps::PngChunk("prVt", {});
    QByteArray chunks;
    chunks.reserve(empty.size() * count);
    for (int i = 0; i < count; ++i) chunks += empty;
    return png.insert(test_png::ChunkOffset(png, "IDAT"), chunks);
}

// A small PNG whose eXIf block of `bytes` turns it upright.
QByteArray PngOfLargeExif(int bytes) {
    QByteArray exif("MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 26);
    exif.resize(bytes, '\0');
    QByteArray png = test_bitmaps::Encode(test_bitmaps::Quadrants(QSize(16, 16)), "PNG");
    return png.insert(test_png::ChunkOffset(png, "IDAT"), test_bitmaps::PngChunk("eXIf", exif));
}

// A Deflate TIFF of side x side black RGB pixels, within the memory bound.
QByteArray TiffBomb(int side) {
    test_tiff::TiffDesign design;
    design.width = side;
    design.height = side;
    design.compression = 8;  // COMPRESSION_ADOBE_DEFLATE
    design.sample = [](int, int, int) { return 0U; };
    return test_tiff::WriteTiff(design);
}

// A TIFF of 149-pixel rows, a strip each, claiming 4,000,000 of them.
QByteArray TiffOfManyStrips() {
    test_tiff::TiffDesign design;
    design.width = 149;
    design.height = 16;
    design.rowsPerStrip = 1;
    design.sample = [](int x, int, int) { return static_cast<std::uint32_t>(x); };
    return test_tiff::WithTag(test_tiff::WriteTiff(design), 257, 4'000'000);  // ImageLength
}

QImage Flat(QSize size, QRgb colour, QImage::Format format) {
    QImage image(size, format);
    image.fill(QColor::fromRgba(colour));
    return image;
}

// Flat layers cost libjxl their whole upsampled size however few bytes code them.
QByteArray JxlOfUpsampledLayers(int count, int side) {
    return test_kinds::WriteJxlLayers(
        std::vector<QImage>(static_cast<std::size_t>(count),
                            Flat(QSize(side, side), qRgb(10, 200, 30), QImage::Format_RGB32)),
        2, 8);
}

// libjxl renders every pixel of the canvas whatever the size shown.
QByteArray FlatJxl(int side) {
    return test_kinds::WriteLossyJxl(Flat(QSize(side, side), qRgb(10, 200, 30), QImage::Format_RGB32), 2);
}

// libjxl holds a picture with alpha whole in floating point while it decodes.
QByteArray FlatJxlWithAlpha(int side) {
    return test_kinds::WriteLossyJxl(Flat(QSize(side, side), qRgba(0, 0, 200, 128), QImage::Format_ARGB32), 2);
}

// libwebp decodes every pixel of a flat lossy frame, whatever the size shown.
QByteArray FlatWebp(int side) {
    return test_kinds::EncodeWithQt(Flat(QSize(side, side), qRgb(10, 200, 30), QImage::Format_RGB32), "webp");
}

QByteArray DeepKeySettings() {
    QByteArray hive = "qp-hive 1\n[";
    for (int part = 0; part < 64000; ++part) hive += "k\\";
    return hive + "]\n";
}

struct Fixture {
    QString name;  // in the pictures' folder, or the settings file's path
    bool settings = false;
    qint64 bytes = 0;
};

// Writes the JPEG and every hostile file into `folder`; the regression
// fixtures of the picture and metafile decoders are copied in beside them.
std::vector<Fixture> MakeFixtures(const QDir& folder, int referenceWidth) {
    using namespace test_kinds;
    const QImage small = test_bitmaps::Quadrants(QSize(64, 32));
    HeifDesign av1;
    av1.codec = HeifCodec::Av1;
    const std::vector<std::pair<QString, std::function<QByteArray()>>> written = {
        {"jpeg-arithmetic-65500x65500.jpg",  // a few hundred bytes the decoder would stretch over four billion pixels
         [] {
             return test_jpeg::WithFrameSize(
                 test_jpeg::WriteJpeg(test_bitmaps::Quadrants(QSize(16, 16)), test_jpeg::Coding::Arithmetic, 50), 65500,
                 65500);
         }},
        {"jpeg-progressive-flat-12288x12288-padded-to-1200-kib.jpg",  // a frame of 288 MiB of coefficients
         [] {
             const QByteArray flat = test_jpeg::WriteGreyJpeg(QSize(12288, 12288), 128, test_jpeg::Coding::Progressive);
             return flat.left(flat.size() - 2) + QByteArray(1200 * 1024 - flat.size(), '\0') + flat.right(2);
         }},
        {"gif-restore-to-previous-6000x6000.gif", RestoreToPreviousGif},
        {"gif-restore-to-previous-6000x6000-full.gif", RestoreToPreviousFullGif},
        {"gif-screen-redrawn-8-times-6000x6000.gif", RedrawnGif},
        {"gif-block-65535x65535-on-a-64x64-screen.gif", FarPastTheScreenGif},
        {"gif-100000-blocks-of-one-pixel.gif", ManyBlocksGif},
        {"png-bomb-20000x20000.png", [] { return PngBomb(20000); }},
        {"png-200-texts-of-7.9-mb.png", PngOfManyTexts},
        {"png-bomb-8192x8192.png", [] { return PngBomb(8192); }},
        {"png-of-a-million-empty-chunks.png", [] { return PngOfEmptyChunks(1'000'000); }},
        {"png-exif-of-64-mb.png", [] { return PngOfLargeExif(64 << 20); }},
        {"tiff-bomb-8192x8192.tif", [] { return TiffBomb(8192); }},
        {"tiff-of-4000000-strips.tif", TiffOfManyStrips},
        {"tiff-claiming-30000x30000.tif",
         [] { return WriteTiffPages({test_bitmaps::Quadrants(QSize(16, 16))}, QSize(30000, 30000)); }},
        {"heic-claiming-30000x30000.heic", [&] { return WithHeifSize(WriteHeif(small), 30000, 30000); }},
        {"avif-claiming-30000x30000.avif", [&] { return WithHeifSize(WriteHeif(small, av1), 30000, 30000); }},
        {"heic-grid-of-10000-tiles.heic", [] { return HeifOfManyParts(10000, 0); }},
        {"heic-grid-of-4096-tiles.heic", [] { return HeifOfManyParts(4096, 0); }},
        {"heic-grid-of-25-tiles-sharing-one.heic", [] { return HeifOfManyParts(25, 0); }},
        {"heic-10000-thumbnails.heic", [] { return HeifOfManyParts(0, 10000); }},
        {"heic-overlay-canvas-8192x8192.heic", [] { return HeifOfManyParts(1, 0, 8192, true); }},
        {"avif-crop-box-2147483647-a-side.avif", [] { return AvifWithLargestCropBox(false); }},
        {"heif-crop-box-2147483647-a-side.heif", [] { return AvifWithLargestCropBox(true); }},
        {"jxl-claiming-30000x30000.jxl", [] { return JxlHeaderClaiming(30000); }},
        {"jxl-16-upsampled-layers-of-4096x4096.jxl", [] { return JxlOfUpsampledLayers(16, 4096); }},
        {"jxl-flat-8192x8192-with-alpha.jxl", [] { return FlatJxlWithAlpha(8192); }},
        {"jxl-flat-2700x2700-with-alpha.jxl", [] { return FlatJxlWithAlpha(2700); }},
        {"jxl-flat-1168x1168-with-alpha.jxl", [] { return FlatJxlWithAlpha(1168); }},  // the most it may cost
        {"jxl-flat-5400x5400.jxl", [] { return FlatJxl(5400); }},
        {"jxl-flat-2896x2896.jxl", [] { return FlatJxl(2896); }},  // the most a file of a few bytes may cost
        {"webp-claiming-16384x16384.webp", HugeLosslessWebp},
        {"webp-flat-8192x8192.webp", [] { return FlatWebp(8192); }},
        {"webp-flat-4096x4096.webp", [] { return FlatWebp(4096); }},  // the most a file of a few bytes may cost
        {"emf-a-letter-in-each-of-5000-fonts.emf", [] { return metafile::testing::EmfOfManyFonts(5000); }},
        {"emf-a-framed-region-of-100000-squares.emf", [] { return metafile::testing::EmfFramingARegionOf(100000); }},
        {"emf-clipped-by-100000-long-curves.emf", [] { return metafile::testing::EmfClippedByCurves(100000); }},
        {"emf-300000-shaded-rectangles.emf", [] { return metafile::testing::EmfOfShadedRects(300000); }},
        {"emf-2000-pattern-brushes-of-1024x1024.emf", [] { return metafile::testing::EmfMakingPatternBrushes(2000); }},
        {"emf-200000-separate-lines.emf", [] { return metafile::testing::EmfOfSeparateLines(200000); }},
        {"wmf-a-region-of-30000-rectangles-selected-2000-times.wmf",
         [] { return metafile::testing::WmfSelectingOneRegion(30000, 2000); }},
        {"ico-png-of-200-compressed-texts-of-8-mb.ico",
         [] { return test_bitmaps::WriteIcon(1, {test_bitmaps::IconPngWithTextBomb(16, test_bitmaps::kRed, 200)}); }},
        {"emf-a-clip-of-5184-squares-moved-100000-times.emf",
         [] { return metafile::testing::EmfMovingAClipOfManySquares(100000); }},
        {"emf-100000-pixels-under-a-clip-of-5184-squares.emf",
         [] { return metafile::testing::EmfOfPixelsUnderAClipOfManySquares(100000); }},
        {"emf-20000-finely-dashed-lines.emf", [] { return metafile::testing::EmfOfFinelyDashedLines(20000); }},
        {"ico-65535-entries-into-one-png-of-80000-chunks.ico",
         [] { return test_bitmaps::WriteIconOfOneImage(65535, test_bitmaps::IconPng(16, test_bitmaps::kRed, 80000)); }},
        {"ico-65535-broken-entries-into-one-mib.ico",
         [] {
             return test_bitmaps::WriteIconOfOneImage(
                 65535, test_bitmaps::Broken(test_bitmaps::IconDib(512, test_bitmaps::kBlue)));
         }},
    };
    std::vector<Fixture> fixtures = {{kReference, false, 0}};
    const QSize reference(referenceWidth, referenceWidth * 2 / 3);
    if (!PhotoLike(reference).save(folder.filePath(kReference), "jpeg", 90)) fixtures.clear();
    for (const auto& [name, write] : written) {
        if (Save(write(), folder.filePath(name))) fixtures.push_back({name, false, 0});
    }
    for (const char* testdata : {QP_PICTURE_TESTDATA, QP_METAFILE_TESTDATA}) {
        for (const QFileInfo& file : QDir(QString::fromUtf8(testdata)).entryInfoList(QDir::Files, QDir::Name)) {
            if (QFile::copy(file.filePath(), folder.filePath(file.fileName())))
                fixtures.push_back({file.fileName(), false, 0});
        }
    }
    // A video of 900 MB named as a photo, sparse so that it takes no disk.
    const QString video = folder.filePath("video-of-900-mb-named-as-a-photo.jpg");
    if (Save(QByteArray("\0\0\0\x18"
                        "ftypisom\0\0\2\0isomiso2",
                        24),
             video) &&
        QFile::resize(video, qint64{900} << 20))
        fixtures.push_back({QFileInfo(video).fileName(), false, 0});
    QDir().mkpath(folder.filePath("settings"));
    const QString hive = folder.filePath("settings/registry-key-of-64000-parts.hive");
    if (Save(DeepKeySettings(), hive)) fixtures.push_back({hive, true, 0});
    for (Fixture& fixture : fixtures) fixture.bytes = QFileInfo(folder.filePath(fixture.name)).size();
    return fixtures;
}

// ---- The child: one file in a fresh process.

// The picture's preview, the settings file's read of one setting, or only
// the window.
Outcome PreviewInChild(const QString& what, const QString& path) {
    Previewer previewer;
    Outcome outcome{"ok", 0, 0, {}};
    if (what == "settings") {
        outcome.ms = Milliseconds([&] {
            platform::HiveRegistry hive(path);
            (void)settings::Registry2(hive).ReadRegString(platform::HKEY_CURRENT_USER, settings::kSettingsKey,
                                                          settings::kSpeedValue);
        });
        outcome.detail = "one setting read through the settings store";
    } else if (what == "picture") {
        QString failure;
        outcome.ms = Milliseconds([&] {
            failure = previewer.Click(path);
            if (failure.isEmpty() && !previewer.Fitted().isEmpty() && previewer.RenderFitted().isNull())
                failure = "does not draw";
        });
        const QSize fitted = previewer.Fitted();
        outcome.status = failure.isEmpty() ? "ok" : "refused";
        outcome.detail = failure.isEmpty() ? QStringLiteral("%1, drawn at %2 x %3")
                                                 .arg(previewer.window.form.Label6.Caption())
                                                 .arg(fitted.width())
                                                 .arg(fitted.height())
                                           : failure;
    } else {
        outcome.detail = "idle";
    }
    // Not getrusage's: that keeps the parent's peak across the exec. A decoder
    // process's peak counts beside it.
    outcome.peakKiB = StatusKiB("VmHWM:") + platform::TakeDecoderPeakKiB();
    return outcome;
}

// ---- The parent: a child per file, round after round.

Outcome RunChild(const QStringList& arguments, int timeoutSeconds) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForStarted()) return {"crashed", 0, 0, "did not start"};
    QElapsedTimer clock;
    clock.start();
    while (!child.waitForFinished(20)) {
        const long peak = StatusKiB("VmHWM:", QString::number(child.processId()));
        const bool late = clock.elapsed() > timeoutSeconds * 1000;
        if (late || peak > kRunawayKiB) {
            child.kill();
            child.waitForFinished();
            return {late ? "timed out" : "runaway", static_cast<double>(clock.elapsed()), peak,
                    late ? QStringLiteral("stopped after %1 s").arg(timeoutSeconds)
                         : QStringLiteral("stopped above 2 GiB")};
        }
    }
    const QStringList fields =
        QString::fromUtf8(child.readAllStandardOutput()).section("RESULT\t", 1).trimmed().split('\t');
    if (child.exitStatus() != QProcess::NormalExit || fields.size() < 4) {
        return {"crashed", static_cast<double>(clock.elapsed()), 0, QStringLiteral("exit %1").arg(child.exitCode())};
    }
    return {fields[0], fields[1].toDouble(), fields[2].toLong(), fields.mid(3).join('\t')};
}

struct Row {
    Fixture fixture;
    std::vector<Outcome> outcomes;
    bool stopped() const {
        return !outcomes.empty() && outcomes.back().status != "ok" && outcomes.back().status != "refused";
    }
};

double MedianMs(const std::vector<Outcome>& outcomes) {
    std::vector<double> values;
    for (const Outcome& o : outcomes) values.push_back(o.ms);
    return Median(values);
}

long MedianPeakKiB(const std::vector<Outcome>& outcomes) {
    std::vector<double> values;
    for (const Outcome& o : outcomes) values.push_back(static_cast<double>(o.peakKiB));
    return static_cast<long>(Median(values));
}

struct Options {
    int rounds = 5;
    int timeoutSeconds = 60;
    int referenceWidth = 6000;  // 6000 x 4000: 24 MP
    QRegularExpression only;    // the fixtures whose names match, beside the JPEG
};

std::optional<Options> ParseOptions(QStringList arguments) {
    Options options;
    while (arguments.size() >= 2) {
        bool number = true;
        const QString option = arguments.takeFirst();
        const QString value = arguments.takeFirst();
        if (option == "--rounds")
            options.rounds = value.toInt(&number);
        else if (option == "--timeout")
            options.timeoutSeconds = value.toInt(&number);
        else if (option == "--reference-width")
            options.referenceWidth = value.toInt(&number);
        else if (option == "--only")
            options.only.setPattern(value);
        else
            return std::nullopt;
        if (!number) return std::nullopt;
    }
    if (!arguments.isEmpty() || !options.only.isValid() || options.rounds < 1 || options.timeoutSeconds < 1 ||
        options.referenceWidth < 3)
        return std::nullopt;
    return options;
}

void PrintRows(const std::vector<Row>& rows, const std::vector<Outcome>& idle) {
    const double referenceMs = MedianMs(rows.front().outcomes);
    const long idleKiB = MedianPeakKiB(idle);
    std::printf("idle\t\t\t\t\t%.1f\t\tpeak of the idle process, MiB\n", static_cast<double>(idleKiB) / 1024);
    std::printf("fixture\tbytes\toutcome\tms\tx_jpeg\tpeak_over_idle_mib\tgoal\tdetail\n");
    int met = 0;
    for (const Row& row : rows) {
        const Outcome& first = row.outcomes.front();
        const double ms = MedianMs(row.outcomes);
        const long overIdle = std::max(0L, MedianPeakKiB(row.outcomes) - idleKiB);
        const bool meets = !row.stopped() && ms <= kTimeGoal * referenceMs && overIdle <= kMemoryGoalKiB;
        met += meets ? 1 : 0;
        std::printf("%s\t%lld\t%s\t%.1f\t%.2f\t%.1f\t%s\t%s\n", qPrintable(QFileInfo(row.fixture.name).fileName()),
                    static_cast<long long>(row.fixture.bytes), qPrintable(first.status), ms,
                    referenceMs > 0 ? ms / referenceMs : 0.0, static_cast<double>(overIdle) / 1024,
                    meets ? "met" : "NOT MET", qPrintable(first.detail));
    }
    std::printf("goal (at most %.0f x the JPEG's time and %ld MiB over idle) met by %d of %zu\n", kTimeGoal,
                kMemoryGoalKiB / 1024, met, rows.size());
}

}  // namespace

int HostileChild(const QStringList& arguments) {
    if (arguments.size() != 2) return 2;
    const Outcome outcome = PreviewInChild(arguments[0], arguments[1]);
    std::printf("RESULT\t%s\t%.3f\t%ld\t%s\n", qPrintable(outcome.status), outcome.ms, outcome.peakKiB,
                qPrintable(outcome.detail));
    return 0;
}

int Hostile(const QStringList& arguments) {
    const std::optional<Options> options = ParseOptions(arguments);
    if (!options) {
        std::fprintf(stderr,
                     "usage: quorvane-bench --hostile [--rounds N] [--timeout SECONDS] [--reference-width PIXELS] "
                     "[--only REGEX]\n");
        return 2;
    }
    QTemporaryDir temporary;
    const QDir folder(temporary.path());
    std::vector<Row> rows;
    for (const Fixture& fixture : MakeFixtures(folder, options->referenceWidth)) {
        if (rows.empty() || QFileInfo(fixture.name).fileName().contains(options->only)) rows.push_back({fixture, {}});
    }
    if (rows.empty() || rows.front().fixture.name != kReference) {
        std::fprintf(stderr, "the reference JPEG could not be written\n");
        return 1;
    }
    std::vector<Outcome> idle;
    for (int round = 0; round < options->rounds; ++round) {
        idle.push_back(RunChild({"--hostile-child", "idle", {}}, options->timeoutSeconds));
        for (Row& row : rows) {
            if (row.stopped()) continue;  // once past the bounds is enough
            const QString path = row.fixture.settings ? row.fixture.name : folder.filePath(row.fixture.name);
            row.outcomes.push_back(RunChild({"--hostile-child", row.fixture.settings ? "settings" : "picture", path},
                                            options->timeoutSeconds));
        }
    }
    PrintRows(rows, idle);
    return 0;
}

}  // namespace bench
