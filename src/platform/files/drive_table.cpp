#include "platform/files/drive_table.h"

#include "platform/core/error.h"
#include "platform/core/paths.h"
#include "platform/files/folder_reader.h"
#include "platform/files/host_drives.h"

#include <QDir>
#include <QFile>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

[[noreturn]] void Fail(const QString& message) { throw Error(message.toStdString()); }

bool IsSeparator(QChar c) { return c == u'\\' || c == u'/'; }

QStringList SplitWindows(QStringView path) {
    QStringList parts;
    for (QStringView part : path.tokenize(u'\\', Qt::SkipEmptyParts)) {
        for (QStringView piece : part.tokenize(u'/', Qt::SkipEmptyParts)) parts.push_back(piece.toString());
    }
    return parts;
}

// The folder names of an absolute Windows path ("C:\A\B" -> A, B).
QStringList FolderParts(const QString& absolute) { return SplitWindows(QStringView(absolute).mid(2)); }

QString Compose(const QString& drive, const QStringList& parts) { return drive.toUpper() + u'\\' + parts.join(u'\\'); }

QString HostJoin(const QString& folder, const QString& name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

QString HostPath(const QString& root, const QStringList& parts) {
    QString path = root;
    for (const QString& part : parts) path = HostJoin(path, part);
    return path;
}

// lstat looks at a link itself, so a link to a missing target still counts as there and keeps its
// spelling. IsFolder follows links instead.
bool Exists(const QString& hostPath) {
    struct stat info {};
    return lstat(QFile::encodeName(hostPath).constData(), &info) == 0;
}

bool IsFolder(const QString& hostPath) {
    struct stat info {};
    return stat(QFile::encodeName(hostPath).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Windows names are found without regard to case; a name that is not there
// as spelled takes the host's spelling of the one that matches. A file's own
// name is taken only as spelled: on the host `pic.jpg` and `PIC.JPG` are two
// files, and reading or writing the other one would lose data.
enum class LastPart { AnyCase, Exact };

// Walks down from the root, each folder searched under the spelling found for the one above. After
// the first name without a match, the rest is kept as given, so paths yet to be created work: with
// only `pics` on the host, PICS\New\a.txt becomes pics, New, a.txt.
QStringList HostSpelling(const QString& root, const QStringList& parts, LastPart last = LastPart::AnyCase) {
    QStringList spelled;
    QString folder = root;
    bool found = true;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        QString name = part;
        const bool exact = last == LastPart::Exact && i == parts.size() - 1;
        if (found && !exact && !Exists(HostJoin(folder, part))) {
            const QString match = FindIgnoringCase(folder, part);
            found = !match.isEmpty();
            if (found) name = match;
        }
        folder = HostJoin(folder, name);
        spelled.push_back(name);
    }
    return spelled;
}

// The added slash keeps /mnt/a from claiming /mnt/ab. The root "/" is a case of its own, since
// "//" would match no cleaned path.
bool Holds(const QString& root, const QString& hostPath) {
    return root == u"/" || hostPath == root || hostPath.startsWith(root + u'/');
}

}  // namespace

DriveTable::DriveTable(std::vector<DriveInfo> drives) : drives_(std::move(drives)) {
    if (drives_.empty()) Fail(QStringLiteral("A drive table needs at least one drive"));
    for (DriveInfo& drive : drives_) {
        const QString letter = DriveOfPath(drive.letter);
        if (letter.isEmpty()) Fail("Not a drive letter: " + drive.letter);
        drive.letter = letter;
        drive.hostRoot = QDir::cleanPath(drive.hostRoot);
        letters_.emplace(drive.hostRoot, letter);
        currentFolders_.emplace(letter, Compose(letter, {}));
    }
    currentDrive_ = drives_.front().letter;
}

DriveTable DriveTable::FromHost() {
    DriveTable table(HostDrives());
    const QString start = table.fromHost(QDir::currentPath());
    if (!start.isEmpty()) {
        table.currentDrive_ = DriveOfPath(start);
        table.currentFolders_[table.currentDrive_] = start;
    }
    return table;
}

bool DriveTable::Follow(const std::vector<DriveInfo>& offered) {
    std::vector<DriveInfo> drives{drives_.front()};
    for (DriveInfo drive : offered) {
        drive.hostRoot = QDir::cleanPath(drive.hostRoot);
        if (drive.hostRoot == drives_.front().hostRoot) continue;
        drive.letter = letterFor(drive.hostRoot);
        if (!drive.letter.isEmpty()) drives.push_back(std::move(drive));
    }
    std::sort(drives.begin() + 1, drives.end(),
              [](const DriveInfo& a, const DriveInfo& b) { return a.letter < b.letter; });
    if (drives == drives_) return false;
    for (const DriveInfo& drive : drives) {
        if (find(drive.letter) == nullptr)
            currentFolders_[drive.letter] = Compose(drive.letter, {});  // back at its root
    }
    drives_ = std::move(drives);
    return true;
}

QString DriveTable::letterFor(const QString& hostRoot) {
    const auto given = letters_.find(hostRoot);
    if (given != letters_.end()) return given->second;
    for (char16_t letter = u'd'; letter <= u'z'; ++letter) {
        const QString name = QString(QChar(letter)) + u':';
        const bool taken =
            std::any_of(letters_.begin(), letters_.end(), [&](const auto& root) { return root.second == name; });
        if (!taken) return letters_.emplace(hostRoot, name).first->second;
    }
    return {};
}

const DriveInfo* DriveTable::find(const QString& drive) const {
    const QString letter = DriveOfPath(drive);
    for (const DriveInfo& info : drives_) {
        if (info.letter == letter) return &info;
    }
    return nullptr;
}

bool DriveTable::isReady(const QString& drive) const {
    const DriveInfo* info = find(drive);
    return info != nullptr && IsFolder(info->hostRoot) &&
           access(QFile::encodeName(info->hostRoot).constData(), R_OK | X_OK) == 0;
}

const DriveInfo& DriveTable::readyDrive(const QString& drive) const {
    const DriveInfo* info = find(drive);
    if (info == nullptr) Fail("Unknown drive: " + drive);
    if (!isReady(drive)) Fail("Device is not ready: " + info->letter);
    return *info;
}

QString DriveTable::absolute(const QString& path) const {
    // The host calls take C strings, which would end at the null and reach a different file.
    if (path.contains(QChar(0))) Fail(QStringLiteral("Bad file name"));
    QString drive = DriveOfPath(path);
    QStringView rest(path);
    if (drive.isEmpty()) {
        drive = currentDrive_;
    } else {
        rest = rest.mid(2);
    }
    readyDrive(drive);
    QStringList parts;
    // "C:x" starts from the current folder of C:, "C:\x" from its root. With C:\A\B current,
    // "..\c" gives C:\A\c, and a ".." at the root is dropped.
    if (rest.isEmpty() || !IsSeparator(rest.front())) parts = FolderParts(currentFolders_.at(drive));
    for (const QString& part : SplitWindows(rest)) {
        if (part == u"..") {
            if (!parts.isEmpty()) parts.removeLast();
        } else if (part != u".") {
            parts.push_back(part);
        }
    }
    return Compose(drive, parts);
}

QString DriveTable::toHost(const QString& path) const { return hostPathOf(path, false); }

QString DriveTable::fileToHost(const QString& path) const { return hostPathOf(path, true); }

QString DriveTable::hostPathOf(const QString& path, bool exactName) const {
    const QString windowsPath = absolute(path);
    // An absolute path starts with its drive, so it can be passed where a drive is asked for.
    const QString& root = readyDrive(windowsPath).hostRoot;
    return HostPath(root,
                    HostSpelling(root, FolderParts(windowsPath), exactName ? LastPart::Exact : LastPart::AnyCase));
}

QString DriveTable::fromHost(const QString& hostPath) const {
    if (!hostPath.startsWith(u'/')) return {};
    const QString path = QDir::cleanPath(hostPath);
    const DriveInfo* holder = nullptr;
    for (const DriveInfo& info : drives_) {
        // The longest root wins, so a path on a mounted drive isn't given to a drive rooted at
        // "/".
        if (Holds(info.hostRoot, path) && (holder == nullptr || info.hostRoot.size() > holder->hostRoot.size())) {
            holder = &info;
        }
    }
    if (holder == nullptr) return {};
    const QStringList parts = QStringView(path).mid(holder->hostRoot.size()).toString().split(u'/', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        // A backslash is legal in a host name but would split it in two on the way back, so such a
        // path has no Windows form.
        if (part.contains(u'\\')) return {};
    }
    return Compose(holder->letter, parts);
}

QString DriveTable::currentFolder(const QString& drive) const {
    const DriveInfo* info = find(drive);
    if (info == nullptr) Fail("Unknown drive: " + drive);
    return currentFolders_.at(info->letter);
}

void DriveTable::setCurrentDrive(const QString& drive) { currentDrive_ = readyDrive(drive).letter; }

void DriveTable::setCurrentFolder(const QString& path) {
    const QString windowsPath = absolute(path);
    const DriveInfo& drive = readyDrive(windowsPath);
    const QStringList parts = HostSpelling(drive.hostRoot, FolderParts(windowsPath));
    if (!IsFolder(HostPath(drive.hostRoot, parts))) Fail("Path not found: " + windowsPath);
    // Set only after the folder is known to exist, so a failed call changes nothing. The host's
    // spelling is kept, and the current drive stays as it was.
    currentFolders_[drive.letter] = Compose(drive.letter, parts);
}

}  // namespace platform
