#pragma once

#include <QByteArray>

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <utility>

// The few POSIX file steps that the settings hive and the file copy share.
// Paths are native (encoded) file names. A function that reports false or
// an invalid descriptor leaves errno telling why.
namespace platform {

// Owns an open file descriptor and closes it on the way out.
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = other.release();
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Gives the descriptor up without closing it.
    int release() { return std::exchange(fd_, -1); }
    // Closes now and reports close()'s result (0, or -1 with errno).
    int reset();

private:
    int fd_;
};

// Calls again while the call fails with EINTR; returns its last result.
template <typename Call>
auto RetryOnInterrupt(Call call) {
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR) return result;
    }
}

// open() with O_CLOEXEC added, retried when interrupted.
UniqueFd OpenFile(const QByteArray& path, int flags, mode_t mode = 0);

// Writes every byte. A write that takes none (a full disk on some file
// systems) fails with ENOSPC.
bool WriteAll(int fd, const char* data, std::size_t size);

// The folder that holds a path: "a/b" -> "a", "/b" -> "/", and "." for a name
// without a slash, which open() takes from the current folder too. A slash
// doubled before the name is dropped ("a//b" -> "a").
QByteArray FolderOf(const QByteArray& path);

// Puts a complete temporary file in the place of `target`: flushes it to
// disk, closes it, renames it over the target, and flushes the folder so the
// rename too survives a crash. Either the target is the new file or (on a
// failure before the rename) it is untouched, and the temporary file is then
// still there for the caller to remove.
bool ReplaceWithFile(UniqueFd& temporary, const QByteArray& temporaryPath, const QByteArray& target);

}  // namespace platform
