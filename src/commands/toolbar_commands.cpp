#include "commands/toolbar_commands.h"

#include "platform/core/paths.h"
#include "platform/files/file_system.h"

namespace commands {

namespace {
constexpr int kShowNormal = 1;
}  // namespace

ToolbarCommands::ToolbarCommands(main_window::Form1& form) : form_(form) {
    form_.Image4.Click = [this] { Image4_Click(); };
    form_.Image2.Click = [this] { Image2_Click(); };
    form_.Image5.Click = [this] { Image5_Click(); };
    form_.File1.DblClick = [this] { File1_DblClick(); };
}

ToolbarCommands::~ToolbarCommands() {
    // The handlers hold this object's pointer; left in place, a later click would call into a
    // destroyed object.
    form_.Image4.Click = nullptr;
    form_.Image2.Click = nullptr;
    form_.Image5.Click = nullptr;
    form_.File1.DblClick = nullptr;
}

void ToolbarCommands::Image4_Click() {
    WriteToolbar(form_.Image2.Visible() ? QStringLiteral("1") : QStringLiteral("0"));
    // The stored text decides, not the visible state. If writes fail, an old "1" hides the toolbar
    // on every click, and anything else shows it.
    const QString stored =
        form_.registry.ReadRegString(platform::HKEY_CURRENT_USER, settings::kSettingsKey, settings::kToolbarValue);
    if (stored == QStringLiteral("1")) {
        form_.HideToolbar();
        WriteToolbar(QStringLiteral("0"));
    } else {
        form_.ShowToolbar();
        WriteToolbar(QStringLiteral("1"));
    }
}

void ToolbarCommands::Image2_Click() { Open(form_.Dir1.Path()); }

void ToolbarCommands::Image5_Click() {
    if (!form_.Label8.Caption().isEmpty()) {
        OpenWithAnother(form_.Label8.Caption());
    } else if (!form_.Label4.Caption().isEmpty()) {
        File1_DblClick();
    } else {
        platform::MsgBox(form_.services, QStringLiteral("No File Selected!"), platform::vbOKOnly);
    }
}

void ToolbarCommands::File1_DblClick() {
    if (form_.File1.FileName().isEmpty()) return;
    OpenWithAnother(platform::JoinPath(form_.File1.Path(), form_.File1.FileName()));
}

// Never this program itself, which would only show the file once more.
void ToolbarCommands::OpenWithAnother(const QString& file) {
    if (form_.services.shell.OpenWithAnother(file)) return;
    platform::MsgBox(form_.services, kNoOtherProgram, platform::vbOKOnly);
}

// The shell's result is not looked at: a request that fails is silent.
void ToolbarCommands::Open(const QString& file) {
    platform::Services& services = form_.services;
    services.shell.ShellExecute(form_.hWnd(), QStringLiteral("Open"), file, QStringLiteral(""),
                                services.files.AppPath(), kShowNormal);
}

void ToolbarCommands::WriteToolbar(const QString& state) const {
    form_.registry.WriteRegString(platform::HKEY_CURRENT_USER, settings::kSettingsKey, settings::kToolbarValue, state);
}

}  // namespace commands
