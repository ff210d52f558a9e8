/*
 * Wraps a pointer and a length so that parsers can read whole numbers out of file bytes by offset.
 * The numeric reads go through at(), which throws Error when has() refuses the range, while
 * from(), mid() and startsWith() answer bad ranges with an empty view or false. A view owns
 * nothing, so the bytes must outlive it and each view cut from it.
 */
#pragma once

#include "platform/core/error.h"

#include <QByteArray>

#include <algorithm>
#include <cstdint>

namespace platform {

// A read-only window on file bytes. Every read is checked: one that would
// leave the window raises Error, so a truncated header fails cleanly.
class ByteView {
public:
    ByteView(const uchar* data, std::int64_t size) : data_(data), size_(size < 0 ? 0 : size) {}
    explicit ByteView(const QByteArray& bytes)
        : ByteView(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size()) {}

    std::int64_t size() const { return size_; }
    bool has(std::int64_t offset, std::int64_t length) const {
        // The length is compared with what is left after the offset, because offset + length could
        // overflow. With 10 bytes, offset 8 and length 3 fail as 3 > 2, while offset 10 with
        // length 0 passes.
        return offset >= 0 && length >= 0 && offset <= size_ && length <= size_ - offset;
    }
    // The bytes from offset on (empty when offset lies beyond the end).
    ByteView from(std::int64_t offset) const {
        if (!has(offset, 0)) return ByteView(data_, 0);
        return ByteView(data_ + offset, size_ - offset);
    }
    // At most `length` bytes from offset on.
    ByteView mid(std::int64_t offset, std::int64_t length) const {
        const ByteView rest = from(offset);
        // A negative length gives an empty view, since the constructor raises it to zero.
        return ByteView(rest.data_, std::min(length, rest.size_));
    }
    const uchar* at(std::int64_t offset, std::int64_t length) const {
        require(offset, length);
        return data_ + offset;
    }
    quint8 u8(std::int64_t offset) const { return *at(offset, 1); }
    quint16 u16(std::int64_t offset) const {
        const uchar* p = at(offset, 2);
        return static_cast<quint16>(p[0] | p[1] << 8);
    }
    quint32 u32(std::int64_t offset) const {
        const uchar* p = at(offset, 4);
        // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or
        // more would run into the sign bit.
        return static_cast<quint32>(p[0]) | static_cast<quint32>(p[1]) << 8 |
               static_cast<quint32>(p[2]) << 16 | static_cast<quint32>(p[3]) << 24;
    }
    std::int32_t i32(std::int64_t offset) const { return static_cast<std::int32_t>(u32(offset)); }
    quint32 u32be(std::int64_t offset) const {
        const uchar* p = at(offset, 4);
        return static_cast<quint32>(p[0]) << 24 | static_cast<quint32>(p[1]) << 16 |
               static_cast<quint32>(p[2]) << 8 | static_cast<quint32>(p[3]);
    }
    bool startsWith(const char* text, std::int64_t length) const {
        return has(0, length) && std::equal(data_, data_ + length, reinterpret_cast<const uchar*>(text));
    }

private:
    void require(std::int64_t offset, std::int64_t length) const {
        if (!has(offset, length)) throw Error("The picture's data ends too early");
    }

    const uchar* data_;
    std::int64_t size_;
};

}  // namespace platform
