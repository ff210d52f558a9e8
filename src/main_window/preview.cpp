#include "main_window/form1.h"

#include "main_window/file_info.h"
#include "main_window/fit.h"
#include "main_window/shown_picture.h"
#include "platform/core/error.h"
#include "platform/core/paths.h"
#include "platform/files/drive_table.h"
#include "platform/files/file_system.h"

#include <memory>

namespace main_window {

// The picture is loaded and drawn off the GUI thread, so that however long
// it takes the window stays live and a new click abandons it. Until it
// arrives the window names no file: a picture that turns out broken then
// never leaves labels naming it, and the commands that test Label4 see no
// file previewed.
void Form1::File1_Click() {
    if (File1.FileName().isEmpty()) return;
    AbandonPreview();
    browse.setSelected(File1.FileName());
    reloadedForRender_ = false;
    try {
        const QString path = platform::JoinPath(File1.Path(), File1.FileName());
        Image1.setStretch(false);
        Image1.setVisible(false);
        ShowNoFile();
        LoadPreview(path, [this](const platform::Error& error) { PreviewFailed(error); });
    } catch (const platform::Error& error) { PreviewFailed(error); }
}

void Form1::LoadPreview(const QString& path, std::function<void(const platform::Error&)> failed) {
    const ShownRequest request{services.drives.fileToHost(path), QSizeF(Picture1.ScaleWidth(), Picture1.ScaleHeight()),
                               Image1.DevicePixelRatio()};
    previewLoad_ =
        StartLoadingShownPicture(services.work, request, [this, path, failed = std::move(failed)](ShownPicture shown) {
            PreviewArrived(path, std::move(shown), failed);
        });
}

void Form1::ReloadPreview() {
    if (File1.FileName().isEmpty()) return;
    AbandonPreview();
    try {
        LoadPreview(platform::JoinPath(File1.Path(), File1.FileName()),
                    [this](const platform::Error&) { ShowNoFile(); });
    } catch (const platform::Error&) { ShowNoFile(); }
}

void Form1::AbandonPreview() { previewLoad_.Cancel(); }

void Form1::ShowNoFile() {
    browse.setShown({});
    for (platform::Label* label : {&Label4, &Label5, &Label6}) label->setCaption({});
    setCaption(kCaption);
}

// A picture for a file that is no longer the one selected is dropped. One
// that replaces an earlier picture of the same file (it was written anew)
// takes its own natural size, as a clicked one does.
void Form1::PreviewArrived(const QString& path, ShownPicture shown,
                           const std::function<void(const platform::Error&)>& failed) {
    if (platform::JoinPath(File1.Path(), File1.FileName()) != path) return;
    if (shown.Failed()) {
        failed(shown.Failure());
        return;
    }
    try {
        Image1.setStretch(false);
        browse.setShown({path, std::move(shown.picture), std::move(shown.drawing)});
        for (const auto& step : FileInformationSteps(File1.FileName(), path)) step();
    } catch (const platform::Error& error) { failed(error); }
}

// The message names the file and why it failed under the usual text.
void Form1::PreviewFailed(const platform::Error& error) {
    const platform::Error explained =
        services.files.Explained(platform::JoinPath(File1.Path(), File1.FileName()), error);
    platform::MsgBox(services, kNotSupported + QLatin1Char('\n') + platform::CauseLine(File1.FileName(), explained),
                     platform::vbOKOnly, QStringLiteral("Quorvane Preview"));
    Combo1.setText(kAllReadable);
    Dir1_Change();
}

// The figure is worked out in a step of its own: where reading the length
// fails, a caller that goes on writes "0KB", as the slide show always has.
std::vector<std::function<void()>> Form1::FileInformationSteps(const QString& name, const QString& file) {
    auto kilobytes = std::make_shared<std::int64_t>(0);
    return {
        [this] { Label6.setCaption(PixelText(Image1.Width(), Image1.Height())); },
        [this] { Form_resize(); },
        [this, name] { setCaption(kCaption + QStringLiteral(" - ") + name); },
        [this, file, kilobytes] { *kilobytes = KilobyteFigure(services.files.FileLen(file)); },
        [this, kilobytes] { Label4.setCaption(QString::number(*kilobytes) + QStringLiteral("KB")); },
        [this, file] {
            if (Label4.Caption() == QStringLiteral("0KB")) {
                Label4.setCaption(QString::number(services.files.FileLen(file)) + QStringLiteral("bytes"));
            }
        },
        [this, file] { Label5.setCaption(services.files.FileDateTime(file)); },
    };
}

// Always from the natural size, so repeated runs give the same result.
void Form1::Form_resize() {
    Image1.setStretch(false);
    const Fit fit = FitToBox(Image1.Width(), Image1.Height(), Picture1.ScaleWidth(), Picture1.ScaleHeight());
    Image1.Move(fit.left, fit.top, fit.width, fit.height);
    Image1.setStretch(fit.stretched);
    Image1.setVisible(true);
}

}  // namespace main_window
