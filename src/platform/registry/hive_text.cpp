/*
 * Turns arbitrary bytes into one line of text and back, and folds names so that spellings
 * differing only in case compare equal. The escaper walks its input once, copying readable runs
 * and writing each other byte as %HH; since '%' is itself escaped, the decoder can take each '%'
 * as the start of an escape and gets the original bytes back. Utf8SequenceLength decides what
 * counts as well-formed for both the escaper and the folding. The functions keep no state between
 * calls.
 */
#include "platform/registry/hive_text.h"

#include <QString>

#include <algorithm>

namespace platform {
namespace {

struct Utf8Lead {
    unsigned char first, last;  // range of lead bytes
    int length;                 // bytes in the sequence
    unsigned char low, high;    // range of the second byte (no overlongs, surrogates or > U+10FFFF)
};

constexpr Utf8Lead kUtf8Leads[] = {
    {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x80, 0xBF}, {0xED, 0xED, 3, 0x80, 0x9F},
    {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF}, {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

unsigned char ByteAt(const QByteArray& bytes, qsizetype i) { return static_cast<unsigned char>(bytes[i]); }

// Length of the well-formed UTF-8 sequence starting at i, or 0.
int Utf8SequenceLength(const QByteArray& bytes, qsizetype i) {
    const unsigned char lead = ByteAt(bytes, i);
    for (const Utf8Lead& entry : kUtf8Leads) {
        if (lead < entry.first || lead > entry.last) continue;
        // Comes before the reads below, which it keeps inside the array: E2 82 at the very end has
        // 2 bytes left of 3 and yields 0.
        if (bytes.size() - i < entry.length) return 0;
        const unsigned char second = ByteAt(bytes, i + 1);
        if (second < entry.low || second > entry.high) return 0;
        for (int k = 2; k < entry.length; ++k) {
            if ((ByteAt(bytes, i + k) & 0xC0) != 0x80) return 0;
        }
        return entry.length;
    }
    // No row holds 0x80 to 0xC1 or 0xF5 to 0xFF, so a stray continuation byte ends here.
    return 0;
}

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Bytes below 0x80 that are written as they are.
bool IsPlainAscii(unsigned char c) { return c < 0x80 && !IsControl(c) && c != '%' && c != '"'; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool IsWellFormedUtf8(const QByteArray& bytes) {
    for (qsizetype i = 0; i < bytes.size();) {
        const int run = ByteAt(bytes, i) < 0x80 ? 1 : Utf8SequenceLength(bytes, i);
        if (run == 0) return false;
        i += run;
    }
    return true;
}

}  // namespace

QByteArray EscapeHiveText(const QByteArray& bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        const unsigned char c = ByteAt(bytes, i);
        const int run = c >= 0x80 ? Utf8SequenceLength(bytes, i) : (IsPlainAscii(c) ? 1 : 0);
        if (run > 0) {
            out.append(bytes.constData() + i, run);
            i += run;
        } else {
            out.append('%').append(kHex[c >> 4]).append(kHex[c & 0x0F]);
            // Moves on by a single byte, so what follows a broken lead byte is judged afresh: E2
            // 41 becomes %E2A.
            ++i;
        }
    }
    return out;
}

std::optional<QByteArray> UnescapeHiveText(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // Both digits must exist before they are read; "%4" has only 2 characters left and is
            // refused.
            if (text.size() - i < 3) return std::nullopt;
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            // Either case of hex digit is accepted: "%e9" gives 14 * 16 + 9 = 233. The decoded
            // byte may be a control byte, which is refused only when raw.
            out.append(static_cast<char>(high * 16 + low));
            i += 2;
        } else if (IsControl(static_cast<unsigned char>(c)) || c == '"') {
            return std::nullopt;
        } else {
            out.append(c);
        }
    }
    return out;
}

QByteArray FoldHiveName(const QByteArray& name) {
    // ASCII folds to its lower case; a name already folded is shared, not copied.
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return std::any_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; }) ? name.toLower()
                                                                                                  : name;
    }
    // Decoding malformed bytes would put the same replacement character for different ones, and
    // distinct names would then fold to the same result.
    if (!IsWellFormedUtf8(name)) return name;
    return QString::fromUtf8(name).toCaseFolded().toUtf8();
}

}  // namespace platform
