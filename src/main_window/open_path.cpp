#include "main_window/open_path.h"

#include "platform/core/error.h"
#include "platform/files/file_system.h"
#include "platform/files/named_place.h"

#include <QDebug>

#include <optional>

namespace main_window {

namespace {

// A drive other than the one shown opens on its current folder, so that
// folder is set first and the lists move there once, from one read.
void Browse(Form1& form, const QString& folder) {
    const auto once = form.services.files.ReadOnce();
    form.services.drives.setCurrentFolder(folder);
    form.Drive1.setDrive(folder);
    form.Dir1.setPath(folder);
}

// The comparison is case-sensitive, so the name must be spelled as the list spells it.
std::optional<int> EntryOf(const platform::FileListBox& list, const QString& name) {
    for (int i = 0; i < list.ListCount(); ++i) {
        if (list.List(i) == name) return i;
    }
    return std::nullopt;
}

void Click(Form1& form, const QString& name) {
    std::optional<int> entry = EntryOf(form.File1, name);
    if (!entry && form.Combo1.Text() != kAllReadable) {
        form.Combo1.setText(kAllReadable);
        entry = EntryOf(form.File1, name);
    }
    if (!entry) {
        const platform::Error notRead("Not in the list of pictures", platform::Cause::UnknownKind);
        platform::MsgBox(form.services, kNotSupported + QLatin1Char('\n') + platform::CauseLine(name, notRead),
                         platform::vbOKOnly, QStringLiteral("Quorvane Preview"));
        return;
    }
    form.File1.setListIndex(*entry);
}

}  // namespace

void OpenPath(Form1& form, const QString& path) {
    platform::NamedPlace place;
    try {
        // The lookup comes before Browse, so a path that fails here leaves the lists untouched.
        place = platform::FindNamedPlace(form.services.drives, path);
        Browse(form, place.folder);
    } catch (const platform::Error& error) {
        const QString text = QString::fromStdString(error.what());
        qWarning().noquote() << "quorvane-preview:" << text;
        platform::MsgBox(form.services, text, platform::vbCritical, QStringLiteral("Quorvane Preview"));
        return;
    }
    // An empty file name means the path named a folder, and browsing there was enough.
    if (!place.fileName.isEmpty()) Click(form, place.fileName);
}

}  // namespace main_window
