#pragma once

#include "platform/core/posix_file.h"
#include "platform/registry/hive_format.h"

#include <QByteArray>

#include <chrono>
#include <functional>
#include <optional>

namespace platform {

// A hive file larger than this is not read: it is treated as broken. The
// settings take a few hundred bytes; the bound keeps what a planted file can
// cost at each read (a key per two bytes, a few hundred bytes of memory each)
// to a moment and about 128 MiB. It is also the registry's own bound on one
// value in its standard format.
inline constexpr qsizetype kMaxHiveBytes = 1024 * 1024;

// Broken: the file is there but holds no hive (it is set aside before the
// next write). Unreadable: it could not be read just now (no access, an I/O
// error); it reads as empty and is never replaced, so nothing in it is lost.
enum class HiveState { Missing, Read, Broken, Unreadable };

struct LoadedHive {
    HiveState state = HiveState::Missing;
    Hive hive;  // empty unless state is Read
};

// Paths below are native (encoded) file names.
LoadedHive LoadHive(const QByteArray& path);

// Creates the folder that holds the file, and any missing parents, each with mode 0700.
bool EnsureFolderOf(const QByteArray& path);

// Renames a broken hive to "<path>.broken-<UTC timestamp>", never over another file.
bool SetHiveAside(const QByteArray& path);

// Writes "<path>.tmp" afresh (mode 0600, locked while written), syncs it, renames it over the hive
// and syncs the folder. On failure the old hive is untouched and the
// temporary file is removed.
bool ReplaceHive(const QByteArray& path, const QByteArray& bytes);

class LockPatience;

// Removes "<path>.tmp" left by a writer that died while writing it (the
// writer holds it locked while it lives). Changes nothing when there is none.
void RemoveLeftoverTemporary(const QByteArray& path, LockPatience& patience);

// Time as the wait for the lock sees it; tests stand in a clock of their own.
struct LockClock {
    std::function<std::chrono::steady_clock::time_point()> now;
    std::function<void(std::chrono::steady_clock::duration)> sleep;
};
const LockClock& SteadyLockClock();

// How long a wait for the lock may last: a second, unless a wait gave up
// within the last second. A change made of several writes (a toolbar toggle
// writes twice) so waits a second in all while another instance holds the
// lock, and the window never freezes for longer; a holder that is only busy
// is waited for as before.
class LockPatience {
public:
    explicit LockPatience(LockClock clock) : clock_(std::move(clock)) {}

    const LockClock& clock() const { return clock_; }
    // The moment until which a wait that starts now may last.
    std::chrono::steady_clock::time_point deadline() const;
    void gaveUp() { gaveUpAt_ = clock_.now(); }

private:
    LockClock clock_;
    std::optional<std::chrono::steady_clock::time_point> gaveUpAt_;
};

// An exclusive lock on a separate lock file, held for the object's lifetime
// (closing the file releases it). One that is taken waits for its holder as
// long as the patience allows.
class HiveLock {
public:
    HiveLock(const QByteArray& lockPath, LockPatience& patience);

    bool held() const { return fd_.valid(); }

private:
    UniqueFd fd_;
};

}  // namespace platform
