/*
 * Implements closing, opening, full writes and crash-safe replacement of files on plain POSIX
 * calls, with failures left in errno.
 */
#include "platform/core/posix_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace platform {

namespace {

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

bool ReplaceWithFile(UniqueFd& temporary, const QByteArray& temporaryPath, const QByteArray& target) {
    // The bytes must be on disk before the rename makes them the target. The && chain stops at the
    // first failure, so a failed flush or close never reaches the rename.
    return RetryOnInterrupt([&] { return fsync(temporary.get()); }) == 0 && temporary.reset() == 0 &&
           std::rename(temporaryPath.constData(), target.constData()) == 0 && SyncFolder(FolderOf(target));
}

}  // namespace platform
