// The kinds mode: today's picture kinds through the real preview path (a
// click in the file list, then the render at the fitted size), each beside
// its floor in the same run, rounds interleaved, medians printed:
//   a 12 MP HEIC            beside heif-convert decoding it (to raw Y4M)
//   a 24 MP WebP and PNG    beside a plain QImageReader decode of the file
//   a rotated 24 MP JPEG    beside the same JPEG without its orientation
//   a TIFF, AVIF and JPEG XL beside their own tools' or Qt's plain decode.
// The pictures are written once into FOLDER, by Qt and by heif-enc and cjxl,
// and kept for later runs.

#include "bench/bench_window.h"
#include "bench/modes.h"
#include "platform/picture/test_kinds.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace bench {

namespace {

constexpr int kRounds = 5;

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
};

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
        Make(at("photo-12mp.tif"), [&] { return QImage(at("source-12mp.png")).save(at("photo-12mp.tif"), "tiff"); });
    if (!made) {
        std::fprintf(stderr, "the pictures could not be written (heif-enc and cjxl are needed)\n");
        return 1;
    }
    const QString y4m = QDir(folder.path()).absoluteFilePath("decoded.y4m");
    std::vector<Row> rows = {
        {"photo-12mp.heic", "heif-convert", Tool("heif-convert", {at("photo-12mp.heic"), y4m}), {}, {}, {}},
        {"photo-24mp.webp", "QImageReader", PlainQtDecode(at("photo-24mp.webp")), {}, {}, {}},
        {"photo-24mp.png", "QImageReader", PlainQtDecode(at("photo-24mp.png")), {}, {}, {}},
        {"photo-24mp-rotated.jpg", "unrotated preview", {}, {}, {}, {}},
        {"photo-12mp.avif", "heif-convert", Tool("heif-convert", {at("photo-12mp.avif"), y4m}), {}, {}, {}},
        {"photo-12mp.jxl", "djxl", Tool("djxl", {at("photo-12mp.jxl"), at("decoded.ppm")}), {}, {}, {}},
        {"photo-12mp.tif", "QImageReader", PlainQtDecode(at("photo-12mp.tif")), {}, {}, {}},
    };
    Previewer previewer;
    for (int round = 0; round < kRounds; ++round) {
        for (Row& row : rows) {
            row.ours.push_back(Preview(previewer, at(qPrintable(row.name)), row.pixelText));
            QString unused;
            row.floors.push_back(row.floorWork ? Milliseconds(row.floorWork)
                                               : Preview(previewer, at("photo-24mp.jpg"), unused));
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
    std::printf("file\tpixel_text\tpreview_ms\tfloor\tfloor_ms\tratio\tkept_mib\n");
    for (const Row& row : rows) {
        const double ours = Median(row.ours);
        const double floor = Median(row.floors);
        std::printf("%s\t%s\t%.1f\t%s\t%.1f\t%.2f\t%.1f\n", qPrintable(row.name),
                    qPrintable(row.pixelText.isEmpty() ? QStringLiteral("FAILED") : row.pixelText), ours,
                    qPrintable(row.floor), floor, floor > 0 ? ours / floor : 0.0, row.keptMiB);
    }
    std::printf("peak_memory_kib\t%ld\n", PeakMemoryKiB());
    std::printf("idle_program_mib\t%.1f\n", static_cast<double>(idleKiB) / 1024);
    return 0;
}

}  // namespace bench
