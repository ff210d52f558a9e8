#include "platform/files/folder_reader.h"

#include "platform/core/error.h"
#include "platform/files/wildcard.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

namespace platform {

namespace {

struct CloseFolder {
    void operator()(DIR* folder) const { closedir(folder); }
};
using DirHandle = std::unique_ptr<DIR, CloseFolder>;

// Gives an empty handle on failure, with the reason left in errno.
DirHandle OpenFolder(const QString& hostFolder) {
    return DirHandle(opendir(QFile::encodeName(hostFolder).constData()));
}

// d_type answers for ordinary filesystems; only links and filesystems that
// do not fill it in need a stat.
std::optional<EntryKind> KindOf(int folderFd, const dirent& entry) {
    if (entry.d_type == DT_REG) return EntryKind::File;
    if (entry.d_type == DT_DIR) return EntryKind::Folder;
    if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) return std::nullopt;
    struct stat info {};
    // Flag 0 makes fstatat follow links. It fails for a dangling link or an entry removed since it
    // was read, and both are then left out.
    if (fstatat(folderFd, entry.d_name, &info, 0) != 0) return std::nullopt;
    if (S_ISREG(info.st_mode)) return EntryKind::File;
    if (S_ISDIR(info.st_mode)) return EntryKind::Folder;
    return std::nullopt;
}

// Calls `visit` with each carried name, its entry and the folder's descriptor.
void WalkFolder(const QString& hostFolder, const std::function<void(QString&&, int, const dirent&)>& visit) {
    const DirHandle folder = OpenFolder(hostFolder);
    if (!folder) throw Error("Cannot read folder " + hostFolder.toStdString() + ": " + std::strerror(errno));
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells them apart.
        // It is reset before each call because `visit` may leave a value behind, for instance from
        // a failed fstatat.
        errno = 0;
        const dirent* entry = readdir(folder.get());
        if (entry == nullptr) break;
        std::optional<QString> name = CarriedName(entry->d_name);
        if (name) visit(std::move(*name), dirfd(folder.get()), *entry);
    }
    if (errno != 0) throw Error("Cannot read folder " + hostFolder.toStdString() + ": " + std::strerror(errno));
}

}  // namespace

// Names that a Windows path cannot carry, or that would not come back to the
// same bytes when the path is turned into a host path again.
std::optional<QString> CarriedName(const char* raw) {
    // The test for a leading dot also drops the "." and ".." entries.
    if (raw[0] == '.' || std::strchr(raw, '\\') != nullptr) return std::nullopt;
    QString name = QFile::decodeName(raw);
    // Decoding puts U+FFFD in place of bytes that are not valid text, so only names containing it
    // need the costlier round trip. A file whose name really holds U+FFFD encodes back to the same
    // bytes and is kept.
    if (name.contains(QChar::ReplacementCharacter) && QFile::encodeName(name) != raw) return std::nullopt;
    return name;
}

// Without regard to case first, then exactly, so that the order is fixed.
bool InNameOrder(const QString& foldedA, const QString& a, const QString& foldedB, const QString& b) {
    // Both folded names are ready for a plain comparison. "A.bmp" and "a.BMP" both fold to
    // "a.bmp", so the original spellings decide and "A.bmp" comes first.
    const int order = QString::compare(foldedA, foldedB, Qt::CaseSensitive);
    return order != 0 ? order < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
}

QStringList ReadFolder(const QString& hostFolder, EntryKind kind, const std::function<bool(const QString&)>& accept) {
    QStringList names;
    WalkFolder(hostFolder, [&](QString&& name, int folderFd, const dirent& entry) {
        // `accept` runs first to spare rejected names the stat, and the name is moved only after
        // both tests have used it.
        if (accept(name) && KindOf(folderFd, entry) == kind) names.push_back(std::move(name));
    });
    return names;
}

FolderSnapshot::FolderSnapshot(const QString& hostFolder) {
    WalkFolder(hostFolder, [this](QString&& name, int folderFd, const dirent& entry) {
        const std::optional<EntryKind> kind = KindOf(folderFd, entry);
        if (!kind) return;
        // Must come before the next line, which moves `name` away.
        QString folded = name.toCaseFolded();
        entries_.push_back({std::move(name), std::move(folded), *kind});
    });
}

QStringList FolderSnapshot::Folders() const {
    // Pointers spare copying the entries while sorting; they stay valid because entries_ does not
    // change after the constructor.
    std::vector<const Entry*> folders;
    for (const Entry& entry : entries_) {
        if (entry.kind == EntryKind::Folder) folders.push_back(&entry);
    }
    return Sorted(std::move(folders));
}

QStringList FolderSnapshot::Files(const WildcardPattern& pattern) const {
    std::vector<const Entry*> files;
    for (const Entry& entry : entries_) {
        // The pattern gets the stored folded name, so asking for another pattern folds no file
        // name again.
        if (entry.kind == EntryKind::File && pattern.matchesFolded(entry.folded)) files.push_back(&entry);
    }
    return Sorted(std::move(files));
}

QStringList FolderSnapshot::Sorted(std::vector<const Entry*> entries) {
    std::sort(entries.begin(), entries.end(),
              [](const Entry* a, const Entry* b) { return InNameOrder(a->folded, a->name, b->folded, b->name); });
    QStringList names;
    names.reserve(static_cast<qsizetype>(entries.size()));
    // Names are copied, not moved, as the snapshot may be asked again.
    for (const Entry* entry : entries) names.push_back(entry->name);
    return names;
}

// Folding each name once beforehand makes every comparison a plain one.
void SortNames(QStringList& names) {
    struct Keyed {
        QString folded;
        QString name;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(static_cast<std::size_t>(names.size()));
    // Braced initializers are evaluated from left to right, so the name is folded before it is
    // moved. `names` keeps its size and is refilled below.
    for (QString& name : names) keyed.push_back({name.toCaseFolded(), std::move(name)});
    std::sort(keyed.begin(), keyed.end(),
              [](const Keyed& a, const Keyed& b) { return InNameOrder(a.folded, a.name, b.folded, b.name); });
    for (qsizetype i = 0; i < names.size(); ++i) names[i] = std::move(keyed[static_cast<std::size_t>(i)].name);
}

QString FindIgnoringCase(const QString& hostFolder, const QString& name) {
    const DirHandle folder = OpenFolder(hostFolder);
    if (!folder) return {};
    QStringList matches;
    while (const dirent* entry = readdir(folder.get())) {
        // Hidden names and names with a backslash count here, as do entries of whatever kind.
        const QString candidate = QFile::decodeName(entry->d_name);
        if (QString::compare(candidate, name, Qt::CaseInsensitive) == 0) matches.push_back(candidate);
    }
    SortNames(matches);
    // Gives an empty string when nothing matched.
    return matches.value(0);
}

}  // namespace platform
