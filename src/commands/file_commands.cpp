#include "commands/file_commands.h"

#include "platform/core/error.h"
#include "platform/core/paths.h"
#include "platform/files/file_system.h"

namespace commands {

namespace {
const QString kNoFile = QStringLiteral("No File Selected!");
}  // namespace

std::optional<QString> FileCommands::CurrentFile() const {
    if (!form_.Label8.Caption().isEmpty()) return form_.Label8.Caption();
    if (form_.Label4.Caption().isEmpty() || form_.File1.FileName().isEmpty()) return std::nullopt;
    return platform::JoinPath(form_.File1.Path(), form_.File1.FileName());
}

void FileCommands::CopyToClipboard() {
    const std::optional<QString> file = CurrentFile();
    if (!file) {
        platform::MsgBox(form_.services, kNoFile, platform::vbOKOnly);
        return;
    }
    form_.services.shell.PutOnClipboard(*file, form_.Image1.Picture());
}

void FileCommands::MoveToTrash() {
    const QString name = form_.File1.FileName();
    if (name.isEmpty()) {
        platform::MsgBox(form_.services, kNoFile, platform::vbOKOnly);
        return;
    }
    platform::Services& services = form_.services;
    if (!services.messages.Confirm(QStringLiteral("Move \"%1\" to the trash?").arg(name),
                                   QStringLiteral("Move to Trash"), QStringLiteral("Quorvane Preview"))) {
        return;
    }
    try {
        services.files.MoveToTrash(platform::JoinPath(form_.File1.Path(), name));
    } catch (const platform::Error&) {
        platform::MsgBox(services, QStringLiteral("\"%1\" could not be moved to the trash.").arg(name),
                         platform::vbCritical);
    }
    form_.Dir1_Change();
}

}  // namespace commands
