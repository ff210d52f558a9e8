#include "main_window/form1.h"

#include "main_window/file_info.h"
#include "main_window/fit.h"
#include "platform/core/error.h"
#include "platform/core/paths.h"
#include "platform/files/file_system.h"

namespace main_window {

void Form1::File1_Click() {
    if (File1.FileName().isEmpty()) return;
    try {
        const QString path = platform::JoinPath(File1.Path(), File1.FileName());
        Image1.setStretch(false);
        Image1.setVisible(false);
        Image1.setPicture(platform::LoadPicture(services, path));
        Label6.setCaption(PixelText(Image1.Width(), Image1.Height()));
        Form_resize();
        setCaption(kCaption + QStringLiteral(" - ") + File1.FileName());
        const std::int64_t kilobytes = KilobyteFigure(services.files.FileLen(path));
        Label4.setCaption(QString::number(kilobytes) + QStringLiteral("KB"));
        if (Label4.Caption() == QStringLiteral("0KB")) {
            Label4.setCaption(QString::number(services.files.FileLen(path)) + QStringLiteral("bytes"));
        }
        Label5.setCaption(services.files.FileDateTime(path));
    } catch (const platform::Error&) {
        platform::MsgBox(services, kNotSupported, platform::vbOKOnly, QStringLiteral("Quorvane Preview"));
        Combo1.setText(kAllReadable);
        Dir1_Change();
    }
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
