#pragma once

#include <QByteArray>

#include <cstdint>
#include <limits>
#include <map>
#include <optional>

namespace platform {

struct HiveValue {
    QByteArray name;
    std::uint32_t type = 0;
    QByteArray data;
};

// Limits of a key path, as the Windows registry has them.
inline constexpr qsizetype kMaxKeyDepth = 512;
inline constexpr qsizetype kMaxKeyNameCharacters = 255;

// The keys and values of one hive file, in memory: a tree of keys, so that
// its size and the work of building it grow with the text, not with the
// depth of its keys. Key paths are given with '\' between parts (empty parts
// are ignored); paths and value names compare without regard to case. The
// root key (empty path) always exists; a key's parents exist whenever it
// does.
class Hive {
public:
    bool hasKey(const QByteArray& path) const;
    const HiveValue* value(const QByteArray& path, const QByteArray& name) const;

    // Both report whether the hive changed. A path beyond the limits
    // (isValidKeyPath) must not be given.
    bool createKey(const QByteArray& path);
    bool setValue(const QByteArray& path, const QByteArray& name, std::uint32_t type, const QByteArray& data);

    // Stops soon after the text grows past `limit`, so that a caller who
    // refuses bigger text does not pay for all of it.
    QByteArray serialize(qsizetype limit = std::numeric_limits<qsizetype>::max()) const;
    // Nothing when the text is not a whole, well-formed hive within the
    // limits of key paths. A missing newline at the very end is forgiven.
    static std::optional<Hive> parse(const QByteArray& text);

    // At most kMaxKeyDepth parts of at most kMaxKeyNameCharacters each.
    static bool isValidKeyPath(const QByteArray& path);

private:
    struct Key {
        QByteArray name;                         // its own part, as first spelled
        std::map<QByteArray, Key> subKeys;       // by case-folded part
        std::map<QByteArray, HiveValue> values;  // by case-folded name
    };
    const Key* find(const QByteArray& path) const;
    // Adds the key and its parents, each keeping the spelling it was first given.
    Key& key(const QByteArray& path);

    Key root_;
};

// Parts joined by '\', empty parts dropped: "A\\B\" gives "A\B".
QByteArray NormalizeKeyPath(const QByteArray& path);
QByteArray JoinKeyPath(const QByteArray& parent, const QByteArray& child);

}  // namespace platform
