#pragma once

#include "platform/core/error.h"
#include "platform/picture/format_table.h"

#include <new>

// Inside the format module: its file, its decoders and how they fail.
namespace platform::formats {

// The module's file as the decoders read it: raises Error when a read fails.
class Reading {
public:
    explicit Reading(const File& file) : file_(file) {}
    std::int64_t size() const { return file_.size; }
    std::int64_t read(std::int64_t offset, void* into, std::int64_t length) const {
        const std::int64_t got = file_.read(offset, into, length);
        if (got < 0) throw Error("The picture file cannot be read");
        return got;
    }

private:
    const File& file_;
};

// What `work` gives, or the Error it raised (the module's own, caught inside
// it) as text and cause.
template <typename Work>
auto Guarded(Work work) -> Result<decltype(work())> {
    try {
        return {work(), {}, Cause::Other};
    } catch (const Error& error) { return {{}, error.what(), error.cause()}; } catch (const std::bad_alloc&) {
        return {{}, "Out of memory decoding the picture", Cause::Other};
    }
}

JpegHeader ReadJpegHeader(const Reading& reading);
QImage DecodeJpeg(const Reading& reading, QSize target, const std::stop_token& stop);
QImage DecodeJpegRegion(const Reading& reading, unsigned eighths, QRect region, const std::stop_token& stop);

QImage InSrgb(QImage image, const ColourDescription& colour);

PngHead ReadPngHead(const Reading& reading);
QImage DecodePng(const Reading& reading, const PngHead& head, QSize target, const std::stop_token& stop);

WebpLayout ReadWebpLayout(const Reading& reading);
QImage DecodeWebp(const Reading& reading, const WebpLayout& layout, QSize drawn, const std::stop_token& stop);

TiffHead ReadTiffHead(const Reading& reading);
QImage DecodeTiff(const Reading& reading, const TiffHead& head, QSize target, const std::stop_token& stop);

}  // namespace platform::formats
