#include "platform/core/posix_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace platform {

namespace {

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool SyncFolder(const QByteArray& folder) {
    UniqueFd fd = OpenFile(folder, O_RDONLY | O_DIRECTORY);
    return fd.valid() && fsync(fd.get()) == 0 && fd.reset() == 0;
}

}  // namespace

int UniqueFd::reset() {
    const int result = fd_ >= 0 ? ::close(fd_) : 0;
    // Forgotten even when close() fails: the number may soon belong to another file, so closing it
    // again could hit that one.
    fd_ = -1;
    return result;
}

UniqueFd OpenFile(const QByteArray& path, int flags, mode_t mode) {
    return UniqueFd(RetryOnInterrupt([&] { return ::open(path.constData(), flags | O_CLOEXEC, mode); }));
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = RetryOnInterrupt([&] { return ::write(fd, data, size); });
        if (written < 0) return false;
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        // write() may take only part of the bytes; the rest is offered again from where it
        // stopped.
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

QByteArray FolderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) return QByteArrayLiteral(".");
    qsizetype end = slash;
    while (end > 0 && path[end - 1] == '/') --end;
    return end == 0 ? QByteArrayLiteral("/") : path.left(end);
}

bool HoldCreated(int fd, const QByteArray& path) {
    struct stat held {};
    struct stat named {};
    return RetryOnInterrupt([&] { return flock(fd, LOCK_EX); }) == 0 && fstat(fd, &held) == 0 &&
           lstat(path.constData(), &named) == 0 && SameFile(held, named);
}

bool RemoveIfUnheld(int folder, const char* name) {
    const UniqueFd fd(RetryOnInterrupt(
        [&] { return openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); }));
    struct stat held {};
    if (!fd.valid() || fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode) || held.st_uid != geteuid()) return false;
    if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return false;  // its writer is alive
    // Still the file that was locked, not one a writer made since.
    struct stat named {};
    return fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(held, named) &&
           unlinkat(folder, name, 0) == 0;
}

namespace {

// A rename that never replaces; file systems without the flag get a link
// and an unlink, which fail the same way on a name that is taken.
bool RenameWithoutReplacing(const QByteArray& from, const QByteArray& to) {
    if (renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL) return false;
    return link(from.constData(), to.constData()) == 0 && unlink(from.constData()) == 0;
}

}  // namespace

bool PlaceFile(UniqueFd& temporary, const QByteArray& temporaryPath, const QByteArray& target, bool replace) {
    if (RetryOnInterrupt([&] { return fsync(temporary.get()); }) != 0) return false;
    const bool placed = replace ? std::rename(temporaryPath.constData(), target.constData()) == 0
                                : RenameWithoutReplacing(temporaryPath, target);
    return placed && temporary.reset() == 0 && SyncFolder(FolderOf(target));
}

}  // namespace platform
