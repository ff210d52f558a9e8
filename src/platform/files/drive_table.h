#pragma once

#include <QString>

#include <map>
#include <vector>

namespace platform {

struct DriveInfo {
    QString letter;    // "c:"
    QString hostRoot;  // "/" or "/media/ann/CARD"
    QString label;     // volume name shown beside the letter, may be ""
    bool operator==(const DriveInfo&) const = default;
};

// Our stand-in for Windows drives: letters mapped to host folders, a current
// folder per drive, and the process's current drive. Paths are Windows path
// strings ("C:\Pics\a.bmp"); a relative path is taken against the current
// drive and its current folder.
class DriveTable {
public:
    // The first drive is the one the process starts on; every drive starts on its root.
    explicit DriveTable(std::vector<DriveInfo> drives);
    // "c:" is the host's root folder; mounted media under /media/USER,
    // /run/media/USER and /mnt get the next letters; the process starts on the
    // folder it was started in.
    static DriveTable FromHost();

    const std::vector<DriveInfo>& drives() const { return drives_; }
    // Takes the drives the host offers now, the first drive kept first: a
    // drive listed keeps its letter while the program runs, one that comes
    // back gets its old letter again, a new one the first letter never given;
    // drives no longer offered leave. Returns whether the drives changed.
    bool Follow(const std::vector<DriveInfo>& offered);
    bool knows(const QString& drive) const { return find(drive) != nullptr; }
    // A known drive whose host folder exists and can be read.
    bool isReady(const QString& drive) const;

    // Absolute Windows path: "Pics" -> "C:\Work\Pics", "d:" -> d:'s current folder,
    // "\Pics" -> root of the current drive; "." and ".." are resolved. Raises
    // Error for a path on an unknown drive.
    QString absolute(const QString& path) const;
    // The host path of a Windows path (absolute() first). Raises Error for an unknown drive.
    QString toHost(const QString& path) const;
    // The host path of a file to read or write: its folders are found as
    // toHost() finds them, its own name only as spelled.
    QString fileToHost(const QString& path) const;
    // The Windows path of a host path on one of the drives, or "" when none holds it
    // or a name in it cannot be carried in a Windows path (it contains "\").
    QString fromHost(const QString& hostPath) const;

    QString currentDrive() const { return currentDrive_; }  // "c:"
    QString currentFolder(const QString& drive) const;      // "C:\Work"
    QString currentDirectory() const { return currentFolder(currentDrive_); }
    // Raises Error when the drive is unknown or not ready.
    void setCurrentDrive(const QString& drive);
    // The path's drive remembers it as its current folder (the current drive is
    // not changed). Raises Error when the folder is missing or its drive not ready.
    void setCurrentFolder(const QString& path);

private:
    const DriveInfo* find(const QString& drive) const;
    QString letterFor(const QString& hostRoot);  // "" once every letter is given
    QString hostPathOf(const QString& path, bool exactName) const;
    // The drive of a path or letter; raises Error when it is unknown or not ready.
    const DriveInfo& readyDrive(const QString& drive) const;

    std::vector<DriveInfo> drives_;
    std::map<QString, QString> letters_;  // every host root ever lettered, and its letter
    std::map<QString, QString> currentFolders_;
    QString currentDrive_;
};

}  // namespace platform
