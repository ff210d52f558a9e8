#include "platform/registry/hive_format.h"

#include "platform/registry/hive_text.h"

#include <QList>

#include <algorithm>
#include <limits>

namespace platform {
namespace {

constexpr char kHeader[] = "qp-hive 1";

std::optional<std::uint32_t> ParseType(const QByteArray& digits) {
    if (digits.isEmpty() || digits.size() > 10) return std::nullopt;
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    const qulonglong type = digits.toULongLong();
    if (type > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(type);
}

// "name" type "data"
std::optional<HiveValue> ParseValueLine(const QByteArray& line) {
    if (line.size() < 2 || !line.startsWith('"') || !line.endsWith('"')) return std::nullopt;
    const qsizetype nameEnd = line.indexOf('"', 1);
    if (nameEnd < 0) return std::nullopt;
    const qsizetype dataStart = line.indexOf('"', nameEnd + 1);
    if (dataStart < 0 || dataStart == line.size() - 1) return std::nullopt;
    const QByteArray typeField = line.mid(nameEnd + 1, dataStart - nameEnd - 1);
    if (typeField.size() < 3 || !typeField.startsWith(' ') || !typeField.endsWith(' ')) return std::nullopt;
    const std::optional<std::uint32_t> type = ParseType(typeField.mid(1, typeField.size() - 2));
    const std::optional<QByteArray> name = UnescapeHiveText(line.mid(1, nameEnd - 1));
    const std::optional<QByteArray> data = UnescapeHiveText(line.mid(dataStart + 1, line.size() - dataStart - 2));
    if (!type || !name || !data) return std::nullopt;
    return HiveValue{*name, *type, *data};
}

// A key path's identity folds each part on its own, so that a key always
// shares its parents' identity: a part that is not text (compared byte for
// byte) cannot keep the parts above it from folding.
QByteArray FoldKeyPath(const QByteArray& normalPath) {
    QByteArray folded;
    for (const QByteArray& part : normalPath.split('\\')) folded = JoinKeyPath(folded, FoldHiveName(part));
    return folded;
}

}  // namespace

QByteArray NormalizeKeyPath(const QByteArray& path) {
    QList<QByteArray> parts = path.split('\\');
    parts.removeIf([](const QByteArray& part) { return part.isEmpty(); });
    return parts.join('\\');
}

QByteArray JoinKeyPath(const QByteArray& parent, const QByteArray& child) {
    if (parent.isEmpty()) return child;
    if (child.isEmpty()) return parent;
    return parent + '\\' + child;
}

bool Hive::hasKey(const QByteArray& path) const {
    const QByteArray normal = NormalizeKeyPath(path);
    return normal.isEmpty() || keys_.count(FoldKeyPath(normal)) > 0;
}

const HiveValue* Hive::value(const QByteArray& path, const QByteArray& name) const {
    const auto key = keys_.find(FoldKeyPath(NormalizeKeyPath(path)));
    if (key == keys_.end()) return nullptr;
    const auto found = key->second.values.find(FoldHiveName(name));
    return found == key->second.values.end() ? nullptr : &found->second;
}

bool Hive::createKey(const QByteArray& path) {
    if (hasKey(path)) return false;
    key(NormalizeKeyPath(path));
    return true;
}

bool Hive::setValue(const QByteArray& path, const QByteArray& name, std::uint32_t type, const QByteArray& data) {
    HiveKey& target = key(NormalizeKeyPath(path));
    const auto [found, added] = target.values.try_emplace(FoldHiveName(name), HiveValue{name, type, data});
    if (added) return true;
    if (found->second.type == type && found->second.data == data) return false;
    found->second.type = type;
    found->second.data = data;
    return true;
}

// Adds the key and its parents, each keeping the spelling it was first given.
HiveKey& Hive::key(const QByteArray& path) {
    HiveKey* target = nullptr;
    QByteArray prefix;
    QByteArray folded;
    for (const QByteArray& part : path.split('\\')) {
        prefix = JoinKeyPath(prefix, part);
        folded = JoinKeyPath(folded, FoldHiveName(part));
        target = &keys_.try_emplace(folded, HiveKey{prefix, {}}).first->second;
    }
    return *target;
}

QByteArray Hive::serialize() const {
    QByteArray out = QByteArray(kHeader) + '\n';
    for (const auto& [folded, key] : keys_) {
        out += "\n[" + EscapeHiveText(key.path) + "]\n";
        for (const auto& [foldedName, value] : key.values) {
            out += '"' + EscapeHiveText(value.name) + "\" " + QByteArray::number(value.type) + " \"" +
                   EscapeHiveText(value.data) + "\"\n";
        }
    }
    return out;
}

std::optional<Hive> Hive::parse(const QByteArray& text) {
    if (!text.endsWith('\n')) return std::nullopt;
    const QList<QByteArray> lines = text.chopped(1).split('\n');
    if (lines.first() != kHeader) return std::nullopt;
    Hive hive;
    std::optional<QByteArray> section;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.isEmpty()) continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            section = UnescapeHiveText(line.mid(1, line.size() - 2));
            if (!section) return std::nullopt;
            hive.createKey(*section);
            continue;
        }
        const std::optional<HiveValue> value = ParseValueLine(line);
        if (!section || !value) return std::nullopt;
        hive.setValue(*section, value->name, value->type, value->data);
    }
    return hive;
}

}  // namespace platform
