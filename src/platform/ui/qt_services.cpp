#include "platform/ui/qt_services.h"

#include "platform/core/error.h"
#include "platform/core/paths.h"
#include "platform/core/twips.h"
#include "platform/files/drive_table.h"
#include "platform/ui/form.h"

#include "platform/desktop/mime_associations.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QMimeDatabase>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <vector>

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

// Opens the box centred on the screen of the window the user acted in, as
// the dialogs open, rather than where the pointer happens to be.
void Run(QMessageBox& box) {
    box.adjustSize();
    const QWidget* active = QApplication::activeWindow();
    if (const QScreen* screen = active != nullptr ? active->screen() : QGuiApplication::primaryScreen()) {
        CentreOn(box, *screen);
    }
    box.exec();
}

}  // namespace

void QtMessageBoxService::Show(const QString& text, int style, const QString& title) {
    MessageBox box(text, style, title);
    Run(box);
}

bool QtMessageBoxService::Confirm(const QString& text, const QString& action, const QString& title) {
    MessageBox box(text, vbOKOnly, title);
    box.setIcon(QMessageBox::Question);
    box.setStandardButtons(QMessageBox::Cancel);
    QPushButton* yes = box.addButton(action, QMessageBox::AcceptRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(QMessageBox::Cancel);
    Run(box);
    return box.clickedButton() == yes;
}

int QtMessageBoxService::Ask(const QString& text, const QString& title, const QStringList& answers) {
    MessageBox box(text, vbOKOnly, title);
    box.setIcon(QMessageBox::Question);
    box.setStandardButtons(QMessageBox::NoButton);
    std::vector<QPushButton*> buttons;
    for (const QString& answer : answers) {
        const bool last = buttons.size() + 1 == static_cast<std::size_t>(answers.size());
        buttons.push_back(box.addButton(answer, last ? QMessageBox::RejectRole : QMessageBox::AcceptRole));
    }
    if (!buttons.empty()) {
        box.setEscapeButton(buttons.back());
        box.setDefaultButton(buttons.back());  // nothing is written unasked
    }
    Run(box);
    const auto chosen = std::find(buttons.begin(), buttons.end(), box.clickedButton());
    return chosen == buttons.end() ? static_cast<int>(answers.size()) - 1 : static_cast<int>(chosen - buttons.begin());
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

bool DesktopShell::OpenWithAnother(const QString& file) {
    QString host;
    try {
        host = drives_.toHost(file);
    } catch (const Error&) {
        return true;  // a path of no drive: the request fails silently, as the shell's does
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFile(host);
    QStringList types{type.name()};
    types << type.aliases();
    for (const QString& ancestor : type.allAncestors()) {
        if (ancestor != QStringLiteral("application/octet-stream")) types << ancestor;
    }
    const QString own = QCoreApplication::applicationName();
    const std::optional<DesktopApp> app =
        OtherApp(XdgPlaces::FromEnvironment(), types, own + QStringLiteral(".desktop"), own);
    if (!app) return false;
    const QStringList command = ExecArguments(*app, host);
    QProcess::startDetached(command.first(), command.mid(1), QFileInfo(host).absolutePath());
    return true;
}

namespace {

// The file's address as file managers paste it, and the picture itself drawn
// only when a program asks to paste it.
class ClippedFile : public QMimeData {
public:
    ClippedFile(const QString& host, PicturePtr picture) : picture_(std::move(picture)) {
        const QUrl url = QUrl::fromLocalFile(host);
        setUrls({url});
        setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + url.toEncoded());
        setText(host);
    }
    QStringList formats() const override {
        QStringList all = QMimeData::formats();
        if (picture_) all << QStringLiteral("application/x-qt-image");
        return all;
    }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
        if (mimeType != QStringLiteral("application/x-qt-image") || !picture_) {
            return QMimeData::retrieveData(mimeType, type);
        }
        if (image_.isNull()) image_ = picture_->render(PastedSize(*picture_), {});
        return image_;
    }

private:
    // Its natural size, or as near as the decoding bound allows.
    static QSize PastedSize(const Picture& picture) {
        const QSizeF natural = picture.naturalTwips() / kTwipsPerPixel;
        const double pixels = natural.width() * natural.height();
        const double bound = static_cast<double>(kMaxDecodedBytes) / 4;
        const double scale = pixels > bound ? std::sqrt(bound / pixels) : 1.0;
        return QSize(std::max(1, static_cast<int>(natural.width() * scale)),
                     std::max(1, static_cast<int>(natural.height() * scale)));
    }
    PicturePtr picture_;
    mutable QImage image_;
};

}  // namespace

void DesktopShell::PutOnClipboard(const QString& file, PicturePtr picture) {
    try {
        QGuiApplication::clipboard()->setMimeData(new ClippedFile(drives_.toHost(file), std::move(picture)));
    } catch (const Error&) {}
}

namespace {

class QtTimerBackend : public TimerBackend {
public:
    explicit QtTimerBackend(std::function<void()> onTick) {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, std::move(onTick));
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

QSize QtScreen::SizeTwips(const Form& window) const {
    const QScreen* screen = window.Screen();
    const QSize pixels = screen != nullptr ? screen->geometry().size() : QSize(800, 600);
    return pixels * kTwipsPerPixel;
}

}  // namespace platform
