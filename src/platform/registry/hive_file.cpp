#include "platform/registry/hive_file.h"

#include "platform/core/posix_file.h"

#include <QDateTime>

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr auto kLockPatience = std::chrono::seconds(1);
constexpr auto kLockRetry = std::chrono::microseconds(500);

// Reads at most limit + 1 bytes, so that an oversized file shows as such.
std::optional<QByteArray> ReadBounded(int fd, qsizetype limit) {
    QByteArray bytes;
    char chunk[65536];
    while (bytes.size() <= limit) {
        const ssize_t got = RetryOnInterrupt([&] { return ::read(fd, chunk, sizeof chunk); });
        if (got < 0) return std::nullopt;
        if (got == 0) return bytes;
        bytes.append(chunk, got);
    }
    return bytes;
}

bool Exists(const QByteArray& path) {
    struct stat info;
    return ::lstat(path.constData(), &info) == 0;
}

}  // namespace

LoadedHive LoadHive(const QByteArray& path) {
    // O_NONBLOCK: a FIFO planted in the hive's place must not stall us.
    const UniqueFd fd = OpenFile(path, O_RDONLY | O_NONBLOCK);
    if (!fd.valid()) return {errno == ENOENT || errno == ENOTDIR ? HiveState::Missing : HiveState::Unreadable, {}};
    struct stat info;
    if (::fstat(fd.get(), &info) != 0) return {HiveState::Unreadable, {}};
    if (!S_ISREG(info.st_mode) || info.st_size > kMaxHiveBytes) return {HiveState::Broken, {}};
    const std::optional<QByteArray> bytes = ReadBounded(fd.get(), kMaxHiveBytes);
    if (!bytes) return {HiveState::Unreadable, {}};
    if (bytes->size() > kMaxHiveBytes) return {HiveState::Broken, {}};
    std::optional<Hive> hive = Hive::parse(*bytes);
    if (!hive) return {HiveState::Broken, {}};
    return {HiveState::Read, std::move(*hive)};
}

bool EnsureFolderOf(const QByteArray& path) {
    const QByteArray folder = FolderOf(path);
    for (qsizetype end = folder.indexOf('/', 1);; end = folder.indexOf('/', end + 1)) {
        const QByteArray prefix = end < 0 ? folder : folder.left(end);
        if (::mkdir(prefix.constData(), 0700) != 0 && errno != EEXIST) return false;
        if (end < 0) break;
    }
    struct stat info;
    return ::stat(folder.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool SetHiveAside(const QByteArray& path) {
    const QByteArray stamp = QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd'T'HHmmss.zzz'Z'").toLatin1();
    const QByteArray base = path + ".broken-" + stamp;
    QByteArray target = base;
    for (int n = 1; Exists(target); ++n) target = base + '-' + QByteArray::number(n);
    return ::rename(path.constData(), target.constData()) == 0;
}

namespace {

// A side file of the hive ("<hive>.tmp", "<hive>.lock") that is a folder, a
// link or anything but a plain file was not made by us: it is set aside as a
// broken hive is, so that settings can be saved again. A plain one is kept,
// or removed when it is to be made afresh. Reports whether the name is now
// free or holds a plain file to keep.
enum class SideFile { Kept, Fresh };

bool ClearSideFile(const QByteArray& path, SideFile kind) {
    struct stat info;
    if (::lstat(path.constData(), &info) != 0) return errno == ENOENT;
    if (!S_ISREG(info.st_mode)) return SetHiveAside(path);
    return kind == SideFile::Kept || ::unlink(path.constData()) == 0;
}

}  // namespace

bool ReplaceHive(const QByteArray& path, const QByteArray& bytes) {
    // Made afresh: a file planted under this name (a hard link to another
    // file, a link) is never written through.
    const QByteArray temporary = path + ".tmp";
    if (!ClearSideFile(temporary, SideFile::Fresh)) return false;
    UniqueFd fd = OpenFile(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (!fd.valid()) return false;
    const bool replaced = HoldCreated(fd.get(), temporary) && ::fchmod(fd.get(), 0600) == 0 &&
                          WriteAll(fd.get(), bytes.constData(), static_cast<std::size_t>(bytes.size())) &&
                          ReplaceWithFile(fd, temporary, path);
    if (!replaced) ::unlink(temporary.constData());
    return replaced;
}

void RemoveLeftoverTemporary(const QByteArray& path, LockPatience& patience) {
    const QByteArray temporary = path + ".tmp";
    struct stat info;
    if (::lstat(temporary.constData(), &info) != 0) return;
    // Under the lock no writer of ours is at work, and the file's own lock
    // shows whether one of another build still is.
    const HiveLock lock(path + ".lock", patience);
    if (!lock.held()) return;
    const UniqueFd folder = OpenFile(FolderOf(temporary), O_RDONLY | O_DIRECTORY);
    const qsizetype slash = temporary.lastIndexOf('/');
    if (folder.valid()) RemoveIfUnheld(folder.get(), temporary.constData() + slash + 1);
}

const LockClock& SteadyLockClock() {
    static const LockClock clock{[] { return std::chrono::steady_clock::now(); },
                                 [](std::chrono::steady_clock::duration pause) { std::this_thread::sleep_for(pause); }};
    return clock;
}

std::chrono::steady_clock::time_point LockPatience::deadline() const {
    const auto now = clock_.now();
    return gaveUpAt_ && now < *gaveUpAt_ + kLockPatience ? now : now + kLockPatience;
}

HiveLock::HiveLock(const QByteArray& lockPath, LockPatience& patience) {
    if (!ClearSideFile(lockPath, SideFile::Kept)) return;
    UniqueFd fd = OpenFile(lockPath, O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
    if (!fd.valid()) return;
    // Only a lock that is held elsewhere costs patience.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) return;
        if (!deadline) deadline = patience.deadline();
        if (patience.clock().now() >= *deadline) {
            patience.gaveUp();
            return;
        }
        patience.clock().sleep(kLockRetry);
    }
    fd_ = std::move(fd);
}

}  // namespace platform
