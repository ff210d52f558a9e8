#pragma once

#include "platform/core/error.h"
#include "platform/files/drive_table.h"
#include "platform/files/folder_snapshots.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace platform {

// Whether a file name matches a pattern of ";"-separated wildcards ("*" and
// "?"), without regard to case, as Windows matches them.
bool MatchesPattern(const QString& name, const QString& pattern);

// File services on Windows paths, resolved through the drive table. Every
// failure raises platform::Error.
class FileSystem {
public:
    explicit FileSystem(DriveTable& drives) : drives_(drives) {}

    DriveTable& drives() const { return drives_; }

    std::int64_t FileLen(const QString& path) const;
    // Date and time of the last change in the user's short date format, with seconds.
    QString FileDateTime(const QString& path) const;
    // Copies without ever writing to the source: the same file (also through a
    // link) fails; the new copy is written beside the destination, flushed and
    // renamed over it, so a failure leaves any old destination whole and no
    // partial file; the copy keeps the source's date of last change.
    void FileCopy(const QString& source, const QString& destination) const;
    // Moves a file to the desktop's trash (the freedesktop trash), from where
    // the user can put it back; without a trash to take it, it stays.
    void MoveToTrash(const QString& path) const;
    // Names of the sub-folders, sorted by name without regard to case; hidden
    // names (starting with ".") and names that hold "\" are left out.
    QStringList SubFolders(const QString& folder) const;
    // Names of the plain files that match the pattern, sorted and filtered the same way.
    QStringList Files(const QString& folder, const QString& pattern) const;
    // Whether Files and SubFolders can list the folder; under a hold this
    // reads nothing more than they do.
    bool CanList(const QString& folder) const;
    // While the hold lives, SubFolders and Files read each folder only once
    // (see FolderSnapshots). Taken by a handler for its whole run.
    [[nodiscard]] FolderSnapshots::Hold ReadOnce() const { return FolderSnapshots::Hold(snapshots_); }

    // The error as the user should hear of it: a file that seems deleted,
    // or failed for a reason of its own, on a drive that is no longer there
    // failed because the drive is gone.
    Error Explained(const QString& path, const Error& error) const;

    // The folder that holds the program, as a Windows path.
    QString AppPath() const;

private:
    DriveTable& drives_;
    mutable FolderSnapshots snapshots_;
};

}  // namespace platform
