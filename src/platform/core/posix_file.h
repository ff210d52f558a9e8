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

// Temporary files that are written under a name (where the file system has
// no unnamed ones, and the settings') are held by an exclusive flock while
// their writer lives, so a file of that name that no process holds was left
// by a writer that died, and is removed at once.
//
// Takes the lock on a file just created at `path` and checks that the name
// still leads to it: a sweep may have taken the file away before the lock
// was taken. False (the caller creates it again) when it did.
bool HoldCreated(int fd, const QByteArray& path);
// Removes the plain file `name` in the folder `folder` (a descriptor) when
// no process holds it and it belongs to this user; true when it did.
bool RemoveIfUnheld(int folder, const char* name);

// Puts a complete temporary file in the place of `target`: flushes it to
// disk, renames it over the target, closes it (it stays held until it is in
// place), and flushes the folder so the rename too survives a crash. Either
// the target is the new file or (on a failure before the rename) it is
// untouched, and the temporary file is then still there for the caller to
// remove. With `replace` false an existing target is never replaced: the
// call fails with EEXIST.
bool PlaceFile(UniqueFd& temporary, const QByteArray& temporaryPath, const QByteArray& target, bool replace);
inline bool ReplaceWithFile(UniqueFd& temporary, const QByteArray& temporaryPath, const QByteArray& target) {
    return PlaceFile(temporary, temporaryPath, target, true);
}

}  // namespace platform
