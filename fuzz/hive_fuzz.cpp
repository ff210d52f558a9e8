// The settings hive's text: what parses must write back to text that parses
// to the same hive, and escaping must give back every byte.
#include "fuzz_support.h"

#include "platform/registry/hive_format.h"
#include "platform/registry/hive_text.h"

#include <algorithm>

namespace {

bool IsReadable(char c) { return static_cast<unsigned char>(c) >= 0x20 && c != 0x7F && c != '"'; }

void CheckEscaping(const QByteArray& bytes) {
    const QByteArray escaped = platform::EscapeHiveText(bytes);
    fuzz::Require(std::all_of(escaped.begin(), escaped.end(), IsReadable),
                  "escaped text holds a control byte or quote");
    fuzz::Require(platform::UnescapeHiveText(escaped) == bytes, "escaping loses bytes");
}

void CheckRoundTrip(const QByteArray& text) {
    const std::optional<platform::Hive> hive = platform::Hive::parse(text);
    if (!hive) return;
    const QByteArray written = hive->serialize();
    const std::optional<platform::Hive> again = platform::Hive::parse(written);
    fuzz::Require(again.has_value(), "a written hive does not parse");
    fuzz::Require(again->serialize() == written, "a written hive reads back different");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = fuzz::Bytes(data, size);
    CheckEscaping(bytes);
    CheckRoundTrip(bytes);
    return 0;
}
