#pragma once

#include <QByteArray>

#include <algorithm>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace platform {

using Bytes = std::span<const std::uint8_t>;

inline Bytes BytesOf(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

// The bytes from offset on, at most `length` of them (empty past the end).
inline Bytes Slice(Bytes bytes, std::uint64_t offset, std::uint64_t length = UINT64_MAX) {
    if (offset > bytes.size()) return {};
    const Bytes rest = bytes.subspan(static_cast<std::size_t>(offset));
    return rest.first(static_cast<std::size_t>(std::min<std::uint64_t>(length, rest.size())));
}

inline bool StartsWith(Bytes bytes, std::string_view text) {
    return bytes.size() >= text.size() && std::memcmp(bytes.data(), text.data(), text.size()) == 0;
}

// Reads from a bounded span, little-endian unless named otherwise. A read past
// the end gives zero and marks the reader as failed, so a parser checks ok()
// once after a group of reads instead of before each one.
class ByteReader {
public:
    explicit ByteReader(Bytes bytes, std::size_t pos = 0) : bytes_(bytes) { seek(pos); }

    bool ok() const { return ok_; }
    std::size_t size() const { return bytes_.size(); }
    std::size_t pos() const { return pos_; }
    std::size_t remaining() const { return ok_ ? bytes_.size() - pos_ : 0; }

    void seek(std::uint64_t pos) {
        if (pos > bytes_.size()) {
            ok_ = false;
            return;
        }
        pos_ = static_cast<std::size_t>(pos);
    }
    void skip(std::size_t n) { seek(n > remaining() ? std::uint64_t{bytes_.size()} + 1 : pos_ + n); }

    std::uint8_t u8() { return static_cast<std::uint8_t>(take(1, false)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(take(2, false)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(take(4, false)); }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::uint16_t u16be() { return static_cast<std::uint16_t>(take(2, true)); }
    std::uint32_t u32be() { return static_cast<std::uint32_t>(take(4, true)); }
    float f32() {
        const std::uint32_t bits = u32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // The next n bytes as a span (empty and failed when fewer remain).
    Bytes bytes(std::size_t n) {
        if (n > remaining()) {
            ok_ = false;
            return {};
        }
        auto out = bytes_.subspan(pos_, n);
        pos_ += n;
        return out;
    }

private:
    std::uint64_t take(int n, bool bigEndian) {
        if (remaining() < static_cast<std::size_t>(n)) {
            ok_ = false;
            return 0;
        }
        std::uint64_t value = 0;
        for (int i = 0; i < n; ++i) {
            const int shift = 8 * (bigEndian ? n - 1 - i : i);
            value |= std::uint64_t{bytes_[pos_ + static_cast<std::size_t>(i)]} << shift;
        }
        pos_ += static_cast<std::size_t>(n);
        return value;
    }

    Bytes bytes_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace platform
