#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace metafile {

// Little-endian reads from a bounded span. A read past the end gives zero and
// marks the reader as failed, so a parser checks ok() once after a group of
// reads instead of before each one.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool ok() const { return ok_; }
    std::size_t size() const { return bytes_.size(); }
    std::size_t pos() const { return pos_; }
    std::size_t remaining() const { return ok_ ? bytes_.size() - pos_ : 0; }

    void seek(std::size_t pos) {
        if (pos > bytes_.size()) {
            ok_ = false;
            return;
        }
        pos_ = pos;
    }
    void skip(std::size_t n) { seek(n > remaining() ? bytes_.size() + 1 : pos_ + n); }

    std::uint8_t u8() { return static_cast<std::uint8_t>(take(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(take(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(take(4)); }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    float f32() {
        const std::uint32_t bits = u32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // The next n bytes as a span (empty and failed when fewer remain).
    std::span<const std::uint8_t> bytes(std::size_t n) {
        if (n > remaining()) {
            ok_ = false;
            return {};
        }
        auto out = bytes_.subspan(pos_, n);
        pos_ += n;
        return out;
    }

private:
    std::uint64_t take(int n) {
        if (remaining() < static_cast<std::size_t>(n)) {
            ok_ = false;
            return 0;
        }
        std::uint64_t value = 0;
        for (int i = 0; i < n; ++i) value |= std::uint64_t{bytes_[pos_ + i]} << (8 * i);
        pos_ += n;
        return value;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace metafile
