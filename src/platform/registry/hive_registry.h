#pragma once

// The registry stand-in: one per-user hive file holding every key below
// HKEY_CURRENT_USER. The file is UTF-8 text, one item per line:
//
//   qp-hive 1
//
//   [Software\Quorvane Preview]
//   "Speed" 1 "700"
//   "Toolbar" 1 "1"
//
// The first line names the format. "[path]" starts a key (parts joined by '\';
// "[]" is the root key); each value line below it holds the quoted name, the
// value type as a decimal number and the quoted data. Names, paths and data
// are written as they are, except that control bytes, DEL, '%', '"' and bytes
// outside well-formed UTF-8 appear as %HH, so any bytes (NUL included) survive
// exactly. Blank lines are ignored; every line ends with a newline (a file
// edited by hand may lack the last one). A file that
// breaks these rules, or is larger than 1 MiB, reads as an empty hive and is
// renamed to "<hive>.broken-<UTC time>" before the next write replaces it;
// so is a readable file that would not fit 1 MiB once written back.
//
// Nothing is cached: every call reads the file again, so the writes of other
// running instances show at once. Every change takes an exclusive lock on
// "<hive>.lock", re-reads the hive, applies its one change and replaces the
// file atomically ("<hive>.tmp", fsync, rename, fsync of the folder), so two
// instances never lose each other's values; a call that would change nothing
// (creating a key that exists, storing the same data again) writes nothing
// and takes no lock. While another instance holds the lock, a change waits
// for it at most a second, shared with the changes that follow within a
// second, and is then refused. The hive has mode 0600; folders it creates have mode 0700.
//
// Handles are small non-zero numbers, fresh for each open or create, naming a
// key path until RegCloseKey; HKEY_CURRENT_USER is the only root and is never
// closed. Result codes: ERROR_INVALID_HANDLE for handle 0, any other number
// that names no open key, or a missing out-pointer; ERROR_FILE_NOT_FOUND for a missing key or value; ERROR_MORE_DATA
// for a small buffer; ERROR_ACCESS_DENIED when the hive cannot be changed (no
// folder, no lock, a write or sync that fails, or a hive that would outgrow
// 1 MiB); ERROR_INVALID_PARAMETER for a key path beyond the registry's limits
// (512 parts, 255 characters a part), which also make a file broken. Keys and value names compare without regard to
// case and keep the spelling they were created with.

#include "platform/registry/hive_file.h"
#include "platform/registry/hive_format.h"
#include "platform/registry/registry_api.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <optional>

namespace platform {

class HiveRegistry : public RegistryApi {
public:
    explicit HiveRegistry(const QString& hivePath, LockClock clock = SteadyLockClock());

    // $XDG_CONFIG_HOME/quorvane-preview/registry.hive, or ~/.config/... when
    // the variable is unset, empty or not an absolute path.
    static QString DefaultHivePath();

    long RegOpenKeyA(HKEY root, const QByteArray& subKey, HKEY* result) override;
    long RegQueryValueExA(HKEY key, const QByteArray& valueName, std::uint32_t* type, QByteArray* data,
                          std::uint32_t* size) override;
    long RegCreateKeyA(HKEY root, const QByteArray& subKey, HKEY* result) override;
    long RegSetValueExA(HKEY key, const QByteArray& valueName, std::uint32_t type, const QByteArray& data) override;
    long RegCloseKey(HKEY key) override;

private:
    // The key path a root or an open handle names.
    std::optional<QByteArray> keyPath(HKEY key) const;
    HKEY newHandle(const QByteArray& path);
    // Locked read-change-write; the edit reports whether it changed anything.
    long change(const std::function<bool(Hive&)>& edit);

    QByteArray hivePath_;  // native encoding
    std::map<HKEY, QByteArray> handles_;
    HKEY lastHandle_ = 0;
    LockPatience lockPatience_;
};

}  // namespace platform
