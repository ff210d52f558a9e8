#include "platform/files/host_copy.h"

#include "platform/core/error.h"
#include "platform/core/posix_file.h"

#include <QByteArray>
#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

namespace {

constexpr std::size_t kChunkSize = 1 << 20;
constexpr char kHiddenPrefix[] = ".qpcopy.";
// A hidden copy untouched for this long belongs to a copy that died: a live
// one writes to it at least once per chunk.
constexpr auto kStaleAfter = std::chrono::minutes(10);

[[noreturn]] void FailErrno(const std::string& what) { throw Error(what + ": " + std::strerror(errno)); }

// O_NONBLOCK keeps a named pipe given as source from blocking the open; it
// changes nothing for the regular file that is required afterwards.
UniqueFd OpenSource(const QByteArray& source, struct stat& info) {
    UniqueFd fd = OpenFile(source, O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (!fd.valid()) FailErrno("Cannot open " + source.toStdString());
    if (fstat(fd.get(), &info) != 0) FailErrno("Cannot read " + source.toStdString());
    if (!S_ISREG(info.st_mode)) throw Error("Not a file: " + source.toStdString());
    return fd;
}

void CheckDestination(const struct stat& source, const QByteArray& destination) {
    struct stat info {};
    if (stat(destination.constData(), &info) != 0) return;
    if (info.st_dev == source.st_dev && info.st_ino == source.st_ino) {
        throw Error("Cannot copy a file onto itself: " + destination.toStdString());
    }
    if (S_ISDIR(info.st_mode)) throw Error("A folder is in the way: " + destination.toStdString());
    // A read-only file is usually read-only on purpose. The mode bits decide
    // even for root, whom access() would let through.
    if ((info.st_mode & 0222) == 0 || faccessat(AT_FDCWD, destination.constData(), W_OK, AT_EACCESS) != 0) {
        throw Error("The file in the way is read-only: " + destination.toStdString());
    }
}

bool AllOf(std::string_view text, int (*test)(int)) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (test(static_cast<unsigned char>(c)) == 0) return false;
    }
    return true;
}

// The names our hidden copies get: mkostemp's six letters and digits, or a
// process id and a counter.
bool IsHiddenCopyName(std::string_view name) {
    if (name.substr(0, sizeof kHiddenPrefix - 1) != kHiddenPrefix) return false;
    const std::string_view rest = name.substr(sizeof kHiddenPrefix - 1);
    const std::size_t dot = rest.find('.');
    if (dot == std::string_view::npos) return rest.size() == 6 && AllOf(rest, std::isalnum);
    return AllOf(rest.substr(0, dot), std::isdigit) && AllOf(rest.substr(dot + 1), std::isdigit);
}

// Removes hidden copies of ours that a killed copy left in the folder. Only
// plain files of this user, unchanged for a while, are taken; anything else
// is left, and a folder that cannot be read is no reason to fail the copy.
void RemoveStaleCopies(const QByteArray& folder) {
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.constData()), closedir);
    if (!dir) return;
    const std::time_t staleBefore = std::time(nullptr) - std::chrono::seconds(kStaleAfter).count();
    while (const dirent* entry = readdir(dir.get())) {
        if (!IsHiddenCopyName(entry->d_name)) continue;
        struct stat info {};
        if (fstatat(dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(info.st_mode) && info.st_uid == geteuid() && info.st_mtime < staleBefore) {
            unlinkat(dirfd(dir.get()), entry->d_name, 0);
        }
    }
}

// An unnamed file in the folder where the file system offers them, else a
// hidden one, whose name goes to `path`.
int OpenTemporary(const QByteArray& folder, const CopyCalls& calls, QByteArray& path) {
    const int fd = RetryOnInterrupt([&] { return calls.openUnnamed(folder.constData()); });
    if (fd >= 0) return fd;
    path = folder + '/' + kHiddenPrefix + "XXXXXX";
    return mkostemp(path.data(), O_CLOEXEC);
}

int OpenUnnamed(const char* folder) { return open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600); }

// The copy, written beside the destination. Unnamed until it is complete, a
// copy killed on the way leaves nothing behind; a hidden one (where the file
// system has no unnamed files) is removed unless renamed into place.
class TempFile {
public:
    TempFile(const QByteArray& destination, const CopyCalls& calls)
        : folder_(FolderOf(destination)), fd_(OpenTemporary(folder_, calls, path_)) {
        if (!fd_.valid()) FailErrno("Cannot create a file in " + folder_.toStdString());
    }
    ~TempFile() {
        fd_.reset();
        if (!path_.isEmpty()) unlink(path_.constData());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int fd() const { return fd_.get(); }

    void commit(const QByteArray& destination) {
        if (path_.isEmpty()) name();
        if (!ReplaceWithFile(fd_, path_, destination)) FailErrno("Cannot replace " + destination.toStdString());
        path_.clear();
    }

private:
    // Gives the finished unnamed file a hidden name, for the rename.
    void name() {
        const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
        for (int n = 0;; ++n) {
            const QByteArray candidate =
                folder_ + '/' + kHiddenPrefix + QByteArray::number(getpid()) + '.' + QByteArray::number(n);
            if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.constData(), AT_SYMLINK_FOLLOW) == 0) {
                path_ = candidate;
                return;
            }
            if (errno != EEXIST) FailErrno("Cannot write the copy in " + folder_.toStdString());
        }
    }

    QByteArray folder_;
    QByteArray path_;  // empty while the file is unnamed, and once renamed into place
    UniqueFd fd_;
};

void CopyContents(int from, int to) {
    std::vector<char> buffer(kChunkSize);
    for (;;) {
        const ssize_t got = RetryOnInterrupt([&] { return read(from, buffer.data(), buffer.size()); });
        if (got < 0) FailErrno("Cannot read the source");
        if (got == 0) return;
        if (!WriteAll(to, buffer.data(), static_cast<std::size_t>(got))) FailErrno("Cannot write the copy");
    }
}

// The mode is kept where the file system takes it; FAT and some shares refuse
// it, and the copy is no less good without.
void KeepAttributes(int fd, const struct stat& source, const CopyCalls& calls) {
    calls.setMode(fd, source.st_mode & 0777);
    const struct timespec times[2] = {{0, UTIME_OMIT}, source.st_mtim};
    if (futimens(fd, times) != 0) FailErrno("Cannot set the copy's date");
}

}  // namespace

const CopyCalls& HostCopyCalls() {
    static const CopyCalls calls{OpenUnnamed, fchmod};
    return calls;
}

void CopyHostFile(const QString& source, const QString& destination, const CopyCalls& calls) {
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(destination);
    struct stat info {};
    const UniqueFd input = OpenSource(from, info);
    CheckDestination(info, to);
    RemoveStaleCopies(FolderOf(to));
    TempFile output(to, calls);
    CopyContents(input.get(), output.fd());
    KeepAttributes(output.fd(), info, calls);
    output.commit(to);
}

}  // namespace platform
