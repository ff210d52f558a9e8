#include "platform/picture/test_png.h"

#include "platform/picture/test_bitmaps.h"

#include <spng.h>

#include <gtest/gtest.h>

#include <QtEndian>

#include <cstdlib>
#include <memory>

namespace test_png {
namespace {

int Channels(int colourType) {
    switch (colourType) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
    }
}

// The image's rows as the PNG stores them, samples packed big-endian.
std::vector<std::uint8_t> StoredRows(const PngDesign& d) {
    const int channels = Channels(d.colourType);
    const std::size_t rowBytes = (static_cast<std::size_t>(d.width) * channels * d.bitDepth + 7) / 8;
    std::vector<std::uint8_t> rows(rowBytes * d.height, 0);
    for (int y = 0; y < d.height; ++y) {
        std::uint8_t* row = rows.data() + rowBytes * y;
        std::size_t bit = 0;
        for (int x = 0; x < d.width; ++x) {
            for (int c = 0; c < channels; ++c, bit += d.bitDepth) {
                const std::uint32_t value = d.sample(x, y, c);
                if (d.bitDepth == 16) {
                    row[bit / 8] = static_cast<std::uint8_t>(value >> 8);
                    row[bit / 8 + 1] = static_cast<std::uint8_t>(value);
                } else {
                    row[bit / 8] |= static_cast<std::uint8_t>(value << (8 - d.bitDepth - bit % 8));
                }
            }
        }
    }
    return rows;
}

struct Deleter {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

}  // namespace

QByteArray WritePng(const PngDesign& d) {
    const std::unique_ptr<spng_ctx, Deleter> context(spng_ctx_new(SPNG_CTX_ENCODER));
    spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{static_cast<std::uint32_t>(d.width),
                   static_cast<std::uint32_t>(d.height),
                   static_cast<std::uint8_t>(d.bitDepth),
                   static_cast<std::uint8_t>(d.colourType),
                   0,
                   0,
                   static_cast<std::uint8_t>(d.interlaced ? 1 : 0)};
    spng_set_ihdr(context.get(), &ihdr);
    if (!d.palette.empty()) {
        spng_plte plte{};
        plte.n_entries = static_cast<std::uint32_t>(d.palette.size() / 3);
        for (std::uint32_t i = 0; i < plte.n_entries; ++i)
            plte.entries[i] = {d.palette[3 * i], d.palette[3 * i + 1], d.palette[3 * i + 2], 255};
        spng_set_plte(context.get(), &plte);
    }
    std::vector<std::uint8_t> rows = StoredRows(d);
    EXPECT_EQ(spng_encode_image(context.get(), rows.data(), rows.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE), 0);
    std::size_t size = 0;
    int error = 0;
    void* buffer = spng_get_png_buffer(context.get(), &size, &error);
    QByteArray png(static_cast<const char*>(buffer), static_cast<qsizetype>(size));
    std::free(buffer);
    // Chunks libspng would check are put in by hand, before the pixels.
    QByteArray extra;
    if (!d.transparency.isEmpty()) extra += test_bitmaps::PngChunk("tRNS", d.transparency);
    for (const QByteArray& chunk : d.extraChunks) extra += chunk;
    png.insert(ChunkOffset(png, "IDAT"), extra);
    return png;
}

qsizetype ChunkOffset(const QByteArray& png, const char* type) {
    for (qsizetype at = 8; at + 8 <= png.size();) {
        const auto length = static_cast<qsizetype>(qFromBigEndian<quint32>(png.constData() + at));
        if (png.mid(at + 4, 4) == type) return at;
        at += 12 + length;
    }
    return -1;
}

QByteArray MoveChunkBefore(QByteArray png, const char* type, const char* before) {
    const qsizetype at = ChunkOffset(png, type);
    if (at < 0) return png;
    const qsizetype length = 12 + static_cast<qsizetype>(qFromBigEndian<quint32>(png.constData() + at));
    const QByteArray chunk = png.mid(at, length);
    png.remove(at, length);
    png.insert(ChunkOffset(png, before), chunk);
    return png;
}

QByteArray ExifOrientation(int value, int padding) {
    QByteArray exif("MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\0\0\0\0\0\0\0", 26);
    exif[19] = static_cast<char>(value);
    return exif + QByteArray(padding, '\0');
}

}  // namespace test_png
