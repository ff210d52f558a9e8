/*
 * Backs the program's message, shell, clock and screen services with Qt. MsgBox settles the title
 * and passes the text to the message service it is given; the Qt one blocks in a modal box until
 * the user closes it. Opening a file maps its Windows path to a host path through the drive table,
 * then starts xdg-open as a process of its own.
 */
#include "platform/ui/qt_services.h"

#include "platform/core/error.h"
#include "platform/core/paths.h"
#include "platform/core/twips.h"
#include "platform/files/drive_table.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QUrl>

namespace platform {

void MsgBox(Services& services, const QString& text, int style, const QString& title) {
    services.messages.Show(text, style, title.isEmpty() ? services.applicationTitle : title);
}

namespace {

// Its text shows as written, and its focus frame from the start.
class MessageBox : public QMessageBox {
public:
    // The icon appears only when the style equals vbCritical exactly; a style combined with other
    // flags gets none.
    MessageBox(const QString& text, int style, const QString& title)
        : QMessageBox(style == vbCritical ? QMessageBox::Critical : QMessageBox::NoIcon, title, text, QMessageBox::Ok) {
        setTextFormat(Qt::PlainText);
    }

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        setAttribute(Qt::WA_KeyboardFocusChange);
    }
};

}  // namespace

void QtMessageBoxService::Show(const QString& text, int style, const QString& title) {
    MessageBox box(text, style, title);
    box.exec();
}

namespace {

// A web address goes as it is; a Windows path becomes the host path it names.
QString HostTarget(const DriveTable& drives, const QString& file, const QString& directory) {
    const QUrl url(file);
    // A drive letter parses as a scheme of one letter, so "C:\Pics\a.jpg" is not taken for a web
    // address, while "http" is long enough.
    if (url.isValid() && url.scheme().size() > 1) return file;
    // Only a relative name is joined to the directory: "a.txt" in "C:\Pics" becomes
    // "C:\Pics\a.txt", while "\a.txt" and names with a drive ignore it.
    const bool absolute = !DriveOfPath(file).isEmpty() || file.startsWith('\\');
    return drives.toHost(absolute || directory.isEmpty() ? file : JoinPath(directory, file));
}

}  // namespace

void DesktopShell::ShellExecute(std::uintptr_t, const std::optional<QString>&, const QString& file,
                                const std::optional<QString>&, const QString& directory, int) {
    // A request that cannot be carried out is silent, as the shell's is.
    try {
        QString workingFolder;
        // A working folder that cannot be mapped is left empty, so the process starts in the
        // current one and the file is still opened.
        try {
            workingFolder = drives_.toHost(directory);
        } catch (const Error&) {}
        QProcess::startDetached(QStringLiteral("xdg-open"), {HostTarget(drives_, file, directory)}, workingFolder);
    } catch (const Error&) {}
}

namespace {

class QtTimerBackend : public TimerBackend {
public:
    explicit QtTimerBackend(std::function<void()> onTick) {
        timer_.setTimerType(Qt::PreciseTimer);
        // The connection ends with the timer this object owns, so no tick comes after the backend
        // is destroyed.
        QObject::connect(&timer_, &QTimer::timeout, std::move(onTick));
    }
    void Start(int intervalMs) override { timer_.start(intervalMs); }
    void Stop() override { timer_.stop(); }

private:
    QTimer timer_;
};

}  // namespace

std::unique_ptr<TimerBackend> QtClock::CreateTimer(std::function<void()> onTick) {
    return std::make_unique<QtTimerBackend>(std::move(onTick));
}

QSize QtScreen::SizeTwips() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen, 800 x 600 pixels is assumed, so callers still get a usable size.
    const QSize pixels = screen != nullptr ? screen->geometry().size() : QSize(800, 600);
    return pixels * kTwipsPerPixel;
}

}  // namespace platform
