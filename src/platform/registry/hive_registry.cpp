#include "platform/registry/hive_registry.h"

#include "platform/registry/hive_file.h"

#include <QDir>
#include <QFile>

#include <cstring>

namespace platform {
namespace {

// Handles stay below the predefined root keys (0x80000000 and up).
constexpr HKEY kLastHandle = 0x7FFFFFFFu;

}  // namespace

HiveRegistry::HiveRegistry(const QString& hivePath, LockClock clock)
    : hivePath_(QFile::encodeName(hivePath)), lockPatience_(std::move(clock)) {
    RemoveLeftoverTemporary(hivePath_, lockPatience_);
}

QString HiveRegistry::DefaultHivePath() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || QDir::isRelativePath(config)) config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/quorvane-preview/registry.hive");
}

long HiveRegistry::RegOpenKeyA(HKEY root, const QByteArray& subKey, HKEY* result) {
    if (result == nullptr) return ERROR_INVALID_HANDLE;
    *result = 0;
    const std::optional<QByteArray> base = keyPath(root);
    if (!base) return ERROR_INVALID_HANDLE;
    const QByteArray path = JoinKeyPath(*base, NormalizeKeyPath(subKey));
    if (!LoadHive(hivePath_).hive.hasKey(path)) return ERROR_FILE_NOT_FOUND;
    *result = newHandle(path);
    return ERROR_SUCCESS;
}

long HiveRegistry::RegQueryValueExA(HKEY key, const QByteArray& valueName, std::uint32_t* type, QByteArray* data,
                                    std::uint32_t* size) {
    const std::optional<QByteArray> path = keyPath(key);
    if (!path) return ERROR_INVALID_HANDLE;
    const LoadedHive loaded = LoadHive(hivePath_);
    const HiveValue* value = loaded.hive.value(*path, valueName);
    if (value == nullptr) return ERROR_FILE_NOT_FOUND;
    if (type != nullptr) *type = value->type;
    const auto stored = static_cast<std::uint32_t>(value->data.size());
    const std::uint32_t capacity = size != nullptr ? *size : 0;
    if (size != nullptr) *size = stored;
    if (data == nullptr) return ERROR_SUCCESS;
    if (stored > capacity) return ERROR_MORE_DATA;
    // Like the real call, fill the front of the caller's buffer and leave the rest.
    if (data->size() < value->data.size()) data->resize(value->data.size());
    std::memcpy(data->data(), value->data.constData(), stored);
    return ERROR_SUCCESS;
}

long HiveRegistry::RegCreateKeyA(HKEY root, const QByteArray& subKey, HKEY* result) {
    if (result == nullptr) return ERROR_INVALID_HANDLE;
    *result = 0;
    const std::optional<QByteArray> base = keyPath(root);
    if (!base) return ERROR_INVALID_HANDLE;
    const QByteArray path = JoinKeyPath(*base, NormalizeKeyPath(subKey));
    if (!Hive::isValidKeyPath(path)) return ERROR_INVALID_PARAMETER;
    const long code = change([&](Hive& hive) { return hive.createKey(path); });
    if (code == ERROR_SUCCESS) *result = newHandle(path);
    return code;
}

long HiveRegistry::RegSetValueExA(HKEY key, const QByteArray& valueName, std::uint32_t type, const QByteArray& data) {
    const std::optional<QByteArray> path = keyPath(key);
    if (!path) return ERROR_INVALID_HANDLE;
    if (data.size() > kMaxHiveBytes) return ERROR_ACCESS_DENIED;
    return change([&](Hive& hive) { return hive.setValue(*path, valueName, type, data); });
}

long HiveRegistry::RegCloseKey(HKEY key) { return handles_.erase(key) > 0 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE; }

std::optional<QByteArray> HiveRegistry::keyPath(HKEY key) const {
    if (key == HKEY_CURRENT_USER) return QByteArray();
    const auto found = handles_.find(key);
    if (found == handles_.end()) return std::nullopt;
    return found->second;
}

HKEY HiveRegistry::newHandle(const QByteArray& path) {
    do { lastHandle_ = lastHandle_ % kLastHandle + 1; } while (handles_.contains(lastHandle_));
    handles_.emplace(lastHandle_, path);
    return lastHandle_;
}

long HiveRegistry::change(const std::function<bool(Hive&)>& edit) {
    // What would change nothing as the hive stands needs neither the lock nor
    // a write: the toolbar toggle's first write, storing what is shown, then
    // costs no wait while another instance holds the lock.
    LoadedHive current = LoadHive(hivePath_);
    if (current.state == HiveState::Unreadable) return ERROR_ACCESS_DENIED;
    if (!edit(current.hive)) return ERROR_SUCCESS;
    if (!EnsureFolderOf(hivePath_)) return ERROR_ACCESS_DENIED;
    const HiveLock lock(hivePath_ + ".lock", lockPatience_);
    if (!lock.held()) return ERROR_ACCESS_DENIED;
    LoadedHive loaded = LoadHive(hivePath_);
    if (loaded.state == HiveState::Unreadable) return ERROR_ACCESS_DENIED;
    // A file written more compactly than we write it (sub-keys of deep keys
    // listed only by their leaves) may not fit the bound once written back;
    // kept, it would refuse every change from now on. It goes aside as a
    // broken one does, and the change starts a new hive.
    if (loaded.hive.serialize(kMaxHiveBytes).size() > kMaxHiveBytes) loaded = {HiveState::Broken, Hive()};
    if (!edit(loaded.hive)) return ERROR_SUCCESS;
    const QByteArray bytes = loaded.hive.serialize(kMaxHiveBytes);
    if (bytes.size() > kMaxHiveBytes) return ERROR_ACCESS_DENIED;
    if (loaded.state == HiveState::Broken && !SetHiveAside(hivePath_)) return ERROR_ACCESS_DENIED;
    return ReplaceHive(hivePath_, bytes) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

}  // namespace platform
