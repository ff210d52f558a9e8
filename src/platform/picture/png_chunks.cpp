#include "platform/picture/png_chunks.h"

namespace platform {
namespace {

constexpr std::uint64_t kSignatureBytes = 8;
constexpr std::uint64_t kChunkFraming = 12;  // length, type, CRC

bool IsText(Bytes chunkType) {
    return StartsWith(chunkType, "tEXt") || StartsWith(chunkType, "zTXt") || StartsWith(chunkType, "iTXt");
}

// Adds a run, joined to the last one when it follows it in the file.
void Keep(std::vector<FileRange>& runs, std::uint64_t offset, std::uint64_t length) {
    if (length == 0) return;
    if (!runs.empty() && static_cast<std::uint64_t>(runs.back().offset + runs.back().length) == offset) {
        runs.back().length += static_cast<std::int64_t>(length);
        return;
    }
    const std::int64_t start = runs.empty() ? 0 : runs.back().streamStart + runs.back().length;
    runs.push_back({static_cast<std::int64_t>(offset), static_cast<std::int64_t>(length), start});
}

}  // namespace

std::vector<FileRange> PngRunsWithoutText(Bytes png) {
    std::vector<FileRange> runs;
    Keep(runs, 0, std::min<std::uint64_t>(kSignatureBytes, png.size()));
    for (std::uint64_t at = kSignatureBytes; at < png.size();) {
        ByteReader r(png, at);
        const std::uint64_t length = r.u32be();
        const Bytes type = r.bytes(4);
        const std::uint64_t end = at + kChunkFraming + length;
        if (!r.ok() || end > png.size()) {
            // Past the end nothing more can follow. Pixels cut short are the
            // decoder's to report; any other chunk libpng may allocate all
            // it claims for before it finds the file cut short.
            if (!r.ok() || StartsWith(type, "IDAT")) Keep(runs, at, png.size() - at);
            break;
        }
        if (!IsText(type)) Keep(runs, at, end - at);
        at = end;
    }
    return runs;
}

QByteArray PngWithoutText(Bytes png) {
    QByteArray out;
    for (const FileRange& run : PngRunsWithoutText(png))
        out.append(reinterpret_cast<const char*>(png.data()) + run.offset, static_cast<qsizetype>(run.length));
    return out;
}

}  // namespace platform
