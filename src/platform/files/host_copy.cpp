#include "platform/files/host_copy.h"

#include "platform/core/error.h"
#include "platform/core/posix_file.h"

#include <QByteArray>
#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

namespace {

constexpr std::size_t kChunkSize = 1 << 20;
constexpr char kHiddenPrefix[] = ".qpcopy.";
// A sweep may take a hidden file in the moment between its creation and its
// lock; so many fresh tries in a row mean something else is wrong.
constexpr int kCreateTries = 8;

[[noreturn]] void Fail(const std::string& what, Access access) { throw ErrnoError(what, errno, access); }

void CheckStop(const std::stop_token& stop) {
    if (stop.stop_requested()) throw Error("The copy was cancelled", Cause::Cancelled);
}

FileFacts FactsOf(const struct stat& info) {
    return {info.st_size, QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec)};
}

// O_NONBLOCK keeps a named pipe given as source from blocking the open; it
// changes nothing for the regular file that is required afterwards.
UniqueFd OpenSource(const QByteArray& source, struct stat& info) {
    UniqueFd fd = OpenFile(source, O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (!fd.valid()) Fail("Cannot open " + source.toStdString(), Access::Read);
    if (fstat(fd.get(), &info) != 0) Fail("Cannot read " + source.toStdString(), Access::Read);
    if (!S_ISREG(info.st_mode)) throw Error("Not a file: " + source.toStdString());
    return fd;
}

// A read-only file is usually read-only on purpose: its owner is refused
// whatever else would let the write through (root's rights, the group's
// write bit), as is anyone the mode bits do not let write.
bool ReadOnly(const QByteArray& path, const struct stat& info) {
    if (info.st_uid == geteuid()) return (info.st_mode & S_IWUSR) == 0;
    return (info.st_mode & 0222) == 0 || faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) != 0;
}

// The file in the way, if any, unless it is the source itself or a folder.
bool Destination(const struct stat& source, const QByteArray& destination, struct stat& info) {
    if (stat(destination.constData(), &info) != 0) return false;
    if (info.st_dev == source.st_dev && info.st_ino == source.st_ino) {
        throw Error("Cannot copy a file onto itself: " + destination.toStdString(), Cause::SameFile);
    }
    if (S_ISDIR(info.st_mode)) throw Error("A folder is in the way: " + destination.toStdString());
    return true;
}

void RefuseReadOnly(const QByteArray& destination, const struct stat& info) {
    if (ReadOnly(destination, info)) {
        throw Error("The file in the way is read-only: " + destination.toStdString(), Cause::ReadOnlyTarget);
    }
}

// Reads up to a buffer's worth, whole unless the file ends.
std::size_t ReadPiece(int fd, std::vector<char>& buffer) {
    std::size_t got = 0;
    while (got < buffer.size()) {
        const ssize_t n = RetryOnInterrupt([&] { return read(fd, buffer.data() + got, buffer.size() - got); });
        if (n < 0) Fail("Cannot read the file", Access::Read);
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

bool SameBytes(int a, int b, const std::stop_token& stop) {
    std::vector<char> left(kChunkSize);
    std::vector<char> right(kChunkSize);
    for (;;) {
        CheckStop(stop);
        const std::size_t got = ReadPiece(a, left);
        if (ReadPiece(b, right) != got || std::memcmp(left.data(), right.data(), got) != 0) return false;
        if (got == 0) return true;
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

// Removes hidden copies of ours that a killed copy left in the folder: a
// live copy holds its file locked, so one nobody holds is a leftover. Only
// plain files of this user are taken; anything else is left, and a folder
// that cannot be read is no reason to fail the copy.
void RemoveLeftoverCopies(const QByteArray& folder) {
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.constData()), closedir);
    if (!dir) return;
    while (const dirent* entry = readdir(dir.get())) {
        if (IsHiddenCopyName(entry->d_name)) RemoveIfUnheld(dirfd(dir.get()), entry->d_name);
    }
}

int OpenUnnamed(const char* folder) { return open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600); }

// "NAME (n).EXT" for "NAME.EXT"; a name whose only dot leads it has no extension.
QByteArray Numbered(const QByteArray& path, int n) {
    const qsizetype slash = path.lastIndexOf('/');
    const qsizetype dot = path.lastIndexOf('.');
    const qsizetype split = dot > slash + 1 ? dot : path.size();
    return path.left(split) + " (" + QByteArray::number(n) + ')' + path.mid(split);
}

// The copy, written beside the destination. Unnamed until it is complete, a
// copy killed on the way leaves nothing behind; a hidden one (where the file
// system has no unnamed files) is held locked while written and removed
// unless renamed into place.
class TempFile {
public:
    TempFile(const QByteArray& destination, const CopyCalls& calls)
        : folder_(FolderOf(destination)),
          fd_(RetryOnInterrupt([&] { return calls.openUnnamed(folder_.constData()); })) {
        if (fd_.valid()) {
            flock(fd_.get(), LOCK_EX);  // its hidden name, given at the end, is held as well
            return;
        }
        for (int tries = 0; tries < kCreateTries; ++tries) {
            path_ = folder_ + '/' + kHiddenPrefix + "XXXXXX";
            fd_ = UniqueFd(mkostemp(path_.data(), O_CLOEXEC));
            if (!fd_.valid()) break;
            if (HoldCreated(fd_.get(), path_)) return;
            fd_.reset();  // swept before it was held: it is gone
        }
        path_.clear();
        Fail("Cannot create a file in " + folder_.toStdString(), Access::Write);
    }
    ~TempFile() {
        if (!path_.isEmpty()) unlink(path_.constData());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int fd() const { return fd_.get(); }

    // Puts the copy in place and returns where it went.
    QByteArray commit(const QByteArray& destination, Existing existing) {
        // Flushed while still unnamed, so a hidden name lives only for the rename.
        if (RetryOnInterrupt([&] { return fsync(fd_.get()); }) != 0) Fail("Cannot write the copy", Access::Write);
        if (path_.isEmpty()) name();
        if (existing == Existing::Replace) {
            if (!PlaceFile(fd_, path_, destination, true))
                Fail("Cannot replace " + destination.toStdString(), Access::Write);
            path_.clear();
            return destination;
        }
        for (int n = 1;; ++n) {
            const QByteArray candidate = n == 1 ? destination : Numbered(destination, n);
            if (PlaceFile(fd_, path_, candidate, false)) {
                path_.clear();
                return candidate;
            }
            if (errno != EEXIST) Fail("Cannot write " + candidate.toStdString(), Access::Write);
        }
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
            if (errno != EEXIST) Fail("Cannot write the copy in " + folder_.toStdString(), Access::Write);
        }
    }

    QByteArray folder_;
    QByteArray path_;  // empty while the file is unnamed, and once renamed into place
    UniqueFd fd_;
};

void CopyContents(int from, int to, std::int64_t total, const CopyWatch& watch) {
    std::vector<char> buffer(kChunkSize);
    std::int64_t done = 0;
    for (;;) {
        CheckStop(watch.stop);
        const std::size_t got = ReadPiece(from, buffer);
        if (got == 0) return;
        if (!WriteAll(to, buffer.data(), got)) Fail("Cannot write the copy", Access::Write);
        done += static_cast<std::int64_t>(got);
        if (watch.progress) watch.progress(done, std::max(done, total));
    }
}

// The mode is kept where the file system takes it; FAT and some shares refuse
// it, and the copy is no less good without.
void KeepAttributes(int fd, const struct stat& source, const CopyCalls& calls) {
    calls.setMode(fd, source.st_mode & 0777);
    const struct timespec times[2] = {{0, UTIME_OMIT}, source.st_mtim};
    if (futimens(fd, times) != 0) Fail("Cannot set the copy's date", Access::Write);
}

}  // namespace

const CopyCalls& HostCopyCalls() {
    static const CopyCalls calls{OpenUnnamed, fchmod};
    return calls;
}

CopyCheck CheckHostCopy(const QString& source, const QString& destination, const std::stop_token& stop) {
    const QByteArray to = QFile::encodeName(destination);
    struct stat info {};
    const UniqueFd input = OpenSource(QFile::encodeName(source), info);
    CopyCheck check;
    check.source = FactsOf(info);
    struct stat target {};
    check.exists = Destination(info, to, target);
    if (!check.exists) return check;
    check.target = FactsOf(target);
    if (target.st_size == info.st_size) {
        const UniqueFd other = OpenFile(to, O_RDONLY | O_NOCTTY | O_NONBLOCK);
        check.identical = other.valid() && SameBytes(input.get(), other.get(), stop);
    }
    if (!check.identical) RefuseReadOnly(to, target);  // one that needs no writing may be read-only
    return check;
}

QString CopyHostFile(const QString& source, const QString& destination, Existing existing, const CopyWatch& watch,
                     const CopyCalls& calls) {
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(destination);
    struct stat info {};
    const UniqueFd input = OpenSource(from, info);
    struct stat target {};
    if (existing == Existing::Replace && Destination(info, to, target)) RefuseReadOnly(to, target);
    RemoveLeftoverCopies(FolderOf(to));
    TempFile output(to, calls);
    CopyContents(input.get(), output.fd(), info.st_size, watch);
    KeepAttributes(output.fd(), info, calls);
    CheckStop(watch.stop);
    return QFile::decodeName(output.commit(to, existing));
}

}  // namespace platform
