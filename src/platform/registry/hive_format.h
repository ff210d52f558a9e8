#pragma once

#include <QByteArray>

#include <cstdint>
#include <map>
#include <optional>

namespace platform {

struct HiveValue {
    QByteArray name;
    std::uint32_t type = 0;
    QByteArray data;
};

struct HiveKey {
    QByteArray path;                          // as first created, parts joined by '\'
    std::map<QByteArray, HiveValue> values;  // by case-folded name
};

// The keys and values of one hive file, in memory. Key paths are given with
// '\' between parts (empty parts are ignored); paths and value names compare
// without regard to case. The root key (empty path) always exists; a key's
// parents exist whenever it does.
class Hive {
public:
    bool hasKey(const QByteArray& path) const;
    const HiveValue* value(const QByteArray& path, const QByteArray& name) const;

    // Both report whether the hive changed.
    bool createKey(const QByteArray& path);
    bool setValue(const QByteArray& path, const QByteArray& name, std::uint32_t type, const QByteArray& data);

    QByteArray serialize() const;
    // Nothing when the text is not a whole, well-formed hive.
    static std::optional<Hive> parse(const QByteArray& text);

private:
    HiveKey& key(const QByteArray& path);

    std::map<QByteArray, HiveKey> keys_;  // by case-folded path
};

// Parts joined by '\', empty parts dropped: "A\\B\" gives "A\B".
QByteArray NormalizeKeyPath(const QByteArray& path);
QByteArray JoinKeyPath(const QByteArray& parent, const QByteArray& child);

}  // namespace platform
