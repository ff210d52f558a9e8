/*
 * Turns hive text into a tree of keys and back, and answers lookups in that tree. Parsing runs
 * line by line: a section line creates a key, and the value lines after it are stored under that
 * key. Lookups and insertions both walk down from the root, folding one path part at a time, so
 * they agree on which key a path means. Names and data are held raw in the tree; escaping is
 * undone on reading and applied on writing.
 */
#include "platform/registry/hive_format.h"

#include "platform/registry/hive_text.h"

#include <QList>

#include <QString>

#include <algorithm>
#include <limits>
#include <vector>

namespace platform {
namespace {

constexpr char kHeader[] = "qp-hive 1";

// Only digits pass, so a sign or a space is refused. Ten is the length of 4294967295; 4294967296
// has that length too and falls to the range check below.
std::optional<std::uint32_t> ParseType(const QByteArray& digits) {
    if (digits.isEmpty() || digits.size() > 10) return std::nullopt;
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    const qulonglong type = digits.toULongLong();
    if (type > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(type);
}

// "name" type "data"
std::optional<HiveValue> ParseValueLine(const QByteArray& line) {
    // A lone quote would both start and end the line, hence the length check.
    if (line.size() < 2 || !line.startsWith('"') || !line.endsWith('"')) return std::nullopt;
    // Quotes inside a name are written as %22, so the next bare quote must close it.
    const qsizetype nameEnd = line.indexOf('"', 1);
    if (nameEnd < 0) return std::nullopt;
    const qsizetype dataStart = line.indexOf('"', nameEnd + 1);
    // When the quote that opens the data is also the line's last character, as in "x" 1 ", nothing
    // closes the data.
    if (dataStart < 0 || dataStart == line.size() - 1) return std::nullopt;
    const QByteArray typeField = line.mid(nameEnd + 1, dataStart - nameEnd - 1);
    // The field still has its two separating spaces, so " 1 " is the shortest allowed. A second
    // space on either side stays in the digits and fails in ParseType.
    if (typeField.size() < 3 || !typeField.startsWith(' ') || !typeField.endsWith(' ')) return std::nullopt;
    const std::optional<std::uint32_t> type = ParseType(typeField.mid(1, typeField.size() - 2));
    const std::optional<QByteArray> name = UnescapeHiveText(line.mid(1, nameEnd - 1));
    // A stray quote within the data is still in this slice, and UnescapeHiveText refuses it.
    const std::optional<QByteArray> data = UnescapeHiveText(line.mid(dataStart + 1, line.size() - dataStart - 2));
    if (!type || !name || !data) return std::nullopt;
    return HiveValue{*name, *type, *data};
}

// The parts of a key path, empty ones dropped.
QList<QByteArray> KeyParts(const QByteArray& path) {
    QList<QByteArray> parts = path.split('\\');
    parts.removeIf([](const QByteArray& part) { return part.isEmpty(); });
    return parts;
}

}  // namespace

QByteArray NormalizeKeyPath(const QByteArray& path) { return KeyParts(path).join('\\'); }

QByteArray JoinKeyPath(const QByteArray& parent, const QByteArray& child) {
    if (parent.isEmpty()) return child;
    if (child.isEmpty()) return parent;
    return parent + '\\' + child;
}

bool Hive::isValidKeyPath(const QByteArray& path) {
    const QList<QByteArray> parts = KeyParts(path);
    // UTF-8 never takes fewer bytes than QString takes UTF-16 units, so a part short enough in
    // bytes need not be decoded.
    return parts.size() <= kMaxKeyDepth && std::all_of(parts.begin(), parts.end(), [](const QByteArray& part) {
               return part.size() <= kMaxKeyNameCharacters || QString::fromUtf8(part).size() <= kMaxKeyNameCharacters;
           });
}

// Each part folds on its own, so that a key always shares its parents'
// identity: a part that is not text (compared byte for byte) cannot keep the
// parts above it from folding.
const Hive::Key* Hive::find(const QByteArray& path) const {
    const Key* key = &root_;
    for (const QByteArray& part : KeyParts(path)) {
        const auto found = key->subKeys.find(FoldHiveName(part));
        if (found == key->subKeys.end()) return nullptr;
        key = &found->second;
    }
    return key;
}

Hive::Key& Hive::key(const QByteArray& path) {
    Key* key = &root_;
    for (const QByteArray& part : KeyParts(path)) {
        // try_emplace leaves an existing key alone, which is how the first spelling survives.
        key = &key->subKeys.try_emplace(FoldHiveName(part), Key{part, {}, {}}).first->second;
    }
    return *key;
}

bool Hive::hasKey(const QByteArray& path) const { return find(path) != nullptr; }

const HiveValue* Hive::value(const QByteArray& path, const QByteArray& name) const {
    const Key* key = find(path);
    if (key == nullptr) return nullptr;
    const auto found = key->values.find(FoldHiveName(name));
    return found == key->values.end() ? nullptr : &found->second;
}

bool Hive::createKey(const QByteArray& path) {
    if (hasKey(path)) return false;
    key(path);
    return true;
}

bool Hive::setValue(const QByteArray& path, const QByteArray& name, std::uint32_t type, const QByteArray& data) {
    Key& target = key(path);
    const auto [found, added] = target.values.try_emplace(FoldHiveName(name), HiveValue{name, type, data});
    if (added) return true;
    if (found->second.type == type && found->second.data == data) return false;
    // The name is not updated: setting "SPEED" over "Speed" changes the value and keeps "Speed".
    found->second.type = type;
    found->second.data = data;
    return true;
}

// Keys in depth-first order, each after its parent and its sub-keys by their
// folded names; the root key only when it holds values. Walked with a stack
// of its own, so that no depth can exhaust the thread's.
QByteArray Hive::serialize(qsizetype limit) const {
    struct Pending {
        const Key* key;
        qsizetype parentLength;  // of the escaped path of its parent
    };
    QByteArray out = QByteArray(kHeader) + '\n';
    QByteArray path;  // escaped, of the key being written
    // The root's -1 and the 0 of its direct sub-keys both mean that no separator precedes the
    // name.
    std::vector<Pending> pending{{&root_, -1}};
    // Checked between keys, so the last key is written whole and a result longer than the limit
    // tells the caller that it was reached.
    while (!pending.empty() && out.size() <= limit) {
        const Pending next = pending.back();
        pending.pop_back();
        // Cuts the shared path back to the parent: after "A\B", a sibling C with parent length 1
        // leaves "A", then gives "A\C".
        path.truncate(std::max<qsizetype>(next.parentLength, 0));
        if (next.parentLength > 0) path += '\\';
        path += EscapeHiveText(next.key->name);
        if (next.key != &root_ || !root_.values.empty()) out += "\n[" + path + "]\n";
        for (const auto& [foldedName, value] : next.key->values) {
            out += '"' + EscapeHiveText(value.name) + "\" " + QByteArray::number(value.type) + " \"" +
                   EscapeHiveText(value.data) + "\"\n";
        }
        // Pushed in reverse, so that the smallest folded name is popped first.
        for (auto sub = next.key->subKeys.rbegin(); sub != next.key->subKeys.rend(); ++sub) {
            pending.push_back({&sub->second, path.size()});
        }
    }
    return out;
}

std::optional<Hive> Hive::parse(const QByteArray& text) {
    const QList<QByteArray> lines = (text.endsWith('\n') ? text.chopped(1) : text).split('\n');
    if (lines.first() != kHeader) return std::nullopt;
    Hive hive;
    // Unset until the first section line; an empty path is different, being the root's section
    // "[]".
    std::optional<QByteArray> section;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.isEmpty()) continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            section = UnescapeHiveText(line.mid(1, line.size() - 2));
            if (!section || !isValidKeyPath(*section)) return std::nullopt;
            // A repeated section is no error: its values join the key that is already there.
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
