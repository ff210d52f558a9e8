#include "platform/files/folder_reader.h"

#include "platform/core/error.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

namespace {

struct CloseFolder {
    void operator()(DIR* folder) const { closedir(folder); }
};
using DirHandle = std::unique_ptr<DIR, CloseFolder>;

DirHandle OpenFolder(const QString& hostFolder) { return DirHandle(opendir(QFile::encodeName(hostFolder).constData())); }

// Names that a Windows path cannot carry, or that would not come back to the
// same bytes when the path is turned into a host path again.
std::optional<QString> CarriedName(const char* raw) {
    if (raw[0] == '.' || std::strchr(raw, '\\') != nullptr) return std::nullopt;
    QString name = QFile::decodeName(raw);
    if (name.contains(QChar::ReplacementCharacter) && QFile::encodeName(name) != raw) return std::nullopt;
    return name;
}

// d_type answers for ordinary filesystems; only links and filesystems that
// do not fill it in need a stat.
std::optional<EntryKind> KindOf(int folderFd, const dirent& entry) {
    if (entry.d_type == DT_REG) return EntryKind::File;
    if (entry.d_type == DT_DIR) return EntryKind::Folder;
    if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) return std::nullopt;
    struct stat info {};
    if (fstatat(folderFd, entry.d_name, &info, 0) != 0) return std::nullopt;
    if (S_ISREG(info.st_mode)) return EntryKind::File;
    if (S_ISDIR(info.st_mode)) return EntryKind::Folder;
    return std::nullopt;
}

}  // namespace

QStringList ReadFolder(const QString& hostFolder, EntryKind kind, const std::function<bool(const QString&)>& accept) {
    const DirHandle folder = OpenFolder(hostFolder);
    if (!folder) throw Error("Cannot read folder " + hostFolder.toStdString() + ": " + std::strerror(errno));
    QStringList names;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(folder.get());
        if (entry == nullptr) break;
        std::optional<QString> name = CarriedName(entry->d_name);
        if (!name || !accept(*name) || KindOf(dirfd(folder.get()), *entry) != kind) continue;
        names.push_back(std::move(*name));
    }
    if (errno != 0) throw Error("Cannot read folder " + hostFolder.toStdString() + ": " + std::strerror(errno));
    return names;
}

// Folding each name once beforehand makes every comparison a plain one; the
// order is that of a comparison without regard to case.
void SortNames(QStringList& names) {
    struct Keyed {
        QString folded;
        QString name;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(static_cast<std::size_t>(names.size()));
    for (QString& name : names) keyed.push_back({name.toCaseFolded(), std::move(name)});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        const int order = QString::compare(a.folded, b.folded, Qt::CaseSensitive);
        return order != 0 ? order < 0 : QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
    });
    for (qsizetype i = 0; i < names.size(); ++i) names[i] = std::move(keyed[static_cast<std::size_t>(i)].name);
}

QString FindIgnoringCase(const QString& hostFolder, const QString& name) {
    const DirHandle folder = OpenFolder(hostFolder);
    if (!folder) return {};
    QStringList matches;
    while (const dirent* entry = readdir(folder.get())) {
        const QString candidate = QFile::decodeName(entry->d_name);
        if (QString::compare(candidate, name, Qt::CaseInsensitive) == 0) matches.push_back(candidate);
    }
    SortNames(matches);
    return matches.value(0);
}

}  // namespace platform
