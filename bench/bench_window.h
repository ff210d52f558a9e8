#pragma once

// What every bench mode shares: timing, memory, and the main window over the
// real drive table with a scratch settings file.

#include "main_window/form1.h"
#include "platform/core/error.h"
#include "platform/files/drive_table.h"
#include "platform/files/file_system.h"
#include "platform/picture/heif_decode.h"
#include "platform/registry/hive_registry.h"
#include "platform/ui/testing/fake_desktop.h"
#include "platform/ui/testing/fakes.h"
#include "platform/ui/testing/synchronous_work.h"
#include "platform/ui/testing/user_input.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace bench {

inline double Milliseconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

inline long PeakMemoryKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Writes the bytes as the whole file; false when that fails.
inline bool Save(const QByteArray& bytes, const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A field of /proc/PROCESS/status in KiB (VmRSS, VmHWM), 0 when unreadable;
// the process is "self" or an id.
inline long StatusKiB(const char* field, const QString& process = QStringLiteral("self")) {
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(qstrlen(field))).trimmed().split(' ').front().toLong();
    return 0;
}

// The peak memory of the work done while it lives, over what the process
// held when it began: Linux's high-water mark (VmHWM), reset first, so each
// file of a run shows its own peak, and neither earlier work nor a later
// baseline decode counts.
class MemoryWatch {
public:
    MemoryWatch() {
        QFile refs(QStringLiteral("/proc/self/clear_refs"));
        if (refs.open(QIODevice::WriteOnly)) refs.write("5");
        idleKiB_ = StatusKiB("VmRSS:");
        static_cast<void>(platform::TakeDecoderPeakKiB());
    }
    // A decoder process's peak counts whole beside the program's own: the
    // two may not coincide, so this is at most their sum.
    long overIdleKiB() const {
        decoderKiB_ = std::max(decoderKiB_, platform::TakeDecoderPeakKiB());
        return StatusKiB("VmHWM:") - idleKiB_ + decoderKiB_;
    }
    double overIdleMiB() const { return static_cast<double>(overIdleKiB()) / 1024; }

private:
    long idleKiB_ = 0;
    mutable long decoderKiB_ = 0;
};

// The real drives and file system; settings, messages, shell and clock are
// the tests' stand-ins, so a run changes nothing of the user's.
struct Services {
    Services()
        : drives(platform::DriveTable::FromHost()),
          files(drives),
          registry(settings.filePath("registry.hive")),
          services{
              drives, files, registry, messages, shell, clock, screen, work, platform::testing::kApplicationTitle} {}
    QTemporaryDir settings;
    platform::DriveTable drives;
    platform::FileSystem files;
    platform::HiveRegistry registry;
    platform::testing::RecordingMessageBox messages;
    platform::testing::RecordingShell shell;
    platform::testing::VirtualClock clock;
    platform::testing::FixedScreen screen{QSize(1920, 1080)};
    platform::testing::SynchronousWork work;
    platform::Services services;
};

// The main window as the program starts it: loaded, then shown.
struct Window {
    explicit Window(Services& services) : form(services.services) {
        form.finishDesign();
        form.Form_Load();
        form.Show();
    }
    main_window::Form1 form;
};

// The main window over the real drives, clicking files as a user would.
struct Previewer {
    // Shows a host file in the preview as a click in its folder does; the
    // message shown when that fails, else "".
    QString Click(const QString& host) {
        const QString path = services.drives.fromHost(host);
        if (path.isEmpty()) return QStringLiteral("not on any drive");
        const qsizetype cut = path.lastIndexOf('\\');
        const QString folder = cut == 2 ? path.left(3) : path.left(cut);  // a drive root keeps its "\"
        window.form.Combo1.setText(main_window::kAllReadable);
        window.form.Dir1.setPath(folder);
        services.messages.shown.clear();
        platform::testing::ClickFileEntry(window.form.File1, path.mid(cut + 1));
        if (!services.messages.shown.empty()) return services.messages.shown.front().text;
        return window.form.Image1.Picture() ? QString() : QStringLiteral("no picture");
    }
    // The size in pixels the preview fits the shown picture to.
    QSize Fitted() const {
        return {static_cast<int>(std::lround(window.form.Image1.Width() / 15)),
                static_cast<int>(std::lround(window.form.Image1.Height() / 15))};
    }
    // The shown picture drawn at that size; null when there is none, the size
    // is empty or the picture does not draw.
    QImage RenderFitted() const {
        const platform::PicturePtr picture = window.form.Image1.Picture();
        if (!picture) return {};
        try {
            return picture->render(Fitted(), {});
        } catch (const platform::Error&) { return {}; }
    }

    Services services;
    Window window{services};
};

// Smooth light with a little sensor noise, as photos have: neither the flat
// colour that compresses to nothing nor the noise no camera gives.
inline QImage PhotoLike(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor(40, 90, 170));
    sky.setColorAt(0.5, QColor(230, 200, 150));
    sky.setColorAt(1, QColor(30, 80, 40));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(200, 60, 40));
    painter.drawEllipse(QRect(QPoint(size.width() / 5, size.height() / 4), size / 3));
    painter.end();
    QRandomGenerator noise(12);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int n = static_cast<int>(noise.bounded(9)) - 4;
            const QRgb p = row[x];
            row[x] = qRgb(std::clamp(qRed(p) + n, 0, 255), std::clamp(qGreen(p) + n, 0, 255),
                          std::clamp(qBlue(p) + n, 0, 255));
        }
    }
    return image;
}

}  // namespace bench
