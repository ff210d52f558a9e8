#pragma once

#include <QByteArray>

#include <optional>

namespace platform {

// Any bytes as one line of readable text: printable ASCII and well-formed
// UTF-8 stay as they are; control bytes, DEL, '%', '"' and bytes that are not
// part of well-formed UTF-8 become %HH (two upper-case hex digits).
QByteArray EscapeHiveText(const QByteArray& bytes);
// The reverse; nothing for a malformed escape or a raw control byte, DEL or '"'.
std::optional<QByteArray> UnescapeHiveText(const QByteArray& text);

// Case-insensitive identity of a key path or value name: well-formed UTF-8 is
// case-folded, anything else is compared byte for byte.
QByteArray FoldHiveName(const QByteArray& name);

}  // namespace platform
