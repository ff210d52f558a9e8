#include "platform/files/host_copy.h"

#include "platform/core/error.h"
#include "platform/files/unique_fd.h"

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace platform {

namespace {

constexpr std::size_t kChunkSize = 1 << 20;

[[noreturn]] void FailErrno(const std::string& what) { throw Error(what + ": " + std::strerror(errno)); }

template <typename Call>
auto RetryOnInterrupt(Call call) {
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR) return result;
    }
}

// O_NONBLOCK keeps a named pipe given as source from blocking the open; it
// changes nothing for the regular file that is required afterwards.
UniqueFd OpenSource(const QByteArray& source, struct stat& info) {
    UniqueFd fd(RetryOnInterrupt([&] { return open(source.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); }));
    if (!fd.valid()) FailErrno("Cannot open " + source.toStdString());
    if (fstat(fd.get(), &info) != 0) FailErrno("Cannot read " + source.toStdString());
    if (!S_ISREG(info.st_mode)) throw Error("Not a file: " + source.toStdString());
    return fd;
}

void RefuseSameFile(const struct stat& source, const QByteArray& destination) {
    struct stat info {};
    if (stat(destination.constData(), &info) != 0) return;
    if (info.st_dev == source.st_dev && info.st_ino == source.st_ino) {
        throw Error("Cannot copy a file onto itself: " + destination.toStdString());
    }
    if (S_ISDIR(info.st_mode)) throw Error("A folder is in the way: " + destination.toStdString());
}

QByteArray FolderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// An unnamed file in the folder where the file system offers them, else a
// hidden one, whose name goes to `path`.
int OpenTemporary(const QByteArray& folder, QByteArray& path) {
    const int fd = RetryOnInterrupt([&] { return open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600); });
    if (fd >= 0) return fd;
    path = folder + "/.qpcopy.XXXXXX";
    return mkostemp(path.data(), O_CLOEXEC);
}

// The copy, written beside the destination. Unnamed until it is complete, a
// copy killed on the way leaves nothing behind; a hidden one (where the file
// system has no unnamed files) is removed unless renamed into place.
class TempFile {
public:
    explicit TempFile(const QByteArray& destination)
        : folder_(FolderOf(destination)), fd_(OpenTemporary(folder_, path_)) {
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
        if (RetryOnInterrupt([&] { return fsync(fd_.get()); }) != 0) FailErrno("Cannot flush " + destination.toStdString());
        if (path_.isEmpty()) name();
        if (fd_.reset() != 0) FailErrno("Cannot write " + destination.toStdString());
        if (rename(path_.constData(), destination.constData()) != 0) FailErrno("Cannot replace " + destination.toStdString());
        path_.clear();
    }

private:
    // Gives the finished unnamed file a hidden name, for the rename.
    void name() {
        const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
        for (int n = 0;; ++n) {
            const QByteArray candidate = folder_ + "/.qpcopy." + QByteArray::number(getpid()) + "." + QByteArray::number(n);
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

void WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = RetryOnInterrupt([&] { return write(fd, data, size); });
        if (written < 0) FailErrno("Cannot write the copy");
        if (written == 0) throw Error("Cannot write the copy: no space left");
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

void CopyContents(int from, int to) {
    std::vector<char> buffer(kChunkSize);
    for (;;) {
        const ssize_t got = RetryOnInterrupt([&] { return read(from, buffer.data(), buffer.size()); });
        if (got < 0) FailErrno("Cannot read the source");
        if (got == 0) return;
        WriteAll(to, buffer.data(), static_cast<std::size_t>(got));
    }
}

void KeepAttributes(int fd, const struct stat& source) {
    if (fchmod(fd, source.st_mode & 0777) != 0) FailErrno("Cannot set the copy's permissions");
    const struct timespec times[2] = {{0, UTIME_OMIT}, source.st_mtim};
    if (futimens(fd, times) != 0) FailErrno("Cannot set the copy's date");
}

}  // namespace

void CopyHostFile(const QString& source, const QString& destination) {
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(destination);
    struct stat info {};
    const UniqueFd input = OpenSource(from, info);
    RefuseSameFile(info, to);
    TempFile output(to);
    CopyContents(input.get(), output.fd());
    KeepAttributes(output.fd(), info);
    output.commit(to);
}

}  // namespace platform
