#include "platform/picture/test_tiff.h"

#include <QtEndian>

#include <tiffio.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace test_tiff {
namespace {

struct Memory {
    QByteArray bytes;
    qint64 position = 0;
};

Memory& Of(thandle_t handle) { return *static_cast<Memory*>(handle); }

tmsize_t Read(thandle_t handle, void* into, tmsize_t size) {
    Memory& m = Of(handle);
    const qint64 n = std::clamp<qint64>(m.bytes.size() - m.position, 0, size);
    std::memcpy(into, m.bytes.constData() + m.position, static_cast<std::size_t>(n));
    m.position += n;
    return n;
}
tmsize_t Write(thandle_t handle, void* from, tmsize_t size) {
    Memory& m = Of(handle);
    if (m.position + size > m.bytes.size()) m.bytes.resize(m.position + size, '\0');
    std::memcpy(m.bytes.data() + m.position, from, static_cast<std::size_t>(size));
    m.position += size;
    return size;
}
toff_t Seek(thandle_t handle, toff_t offset, int whence) {
    Memory& m = Of(handle);
    const auto signedOffset = static_cast<qint64>(offset);
    if (whence == SEEK_SET) m.position = signedOffset;
    if (whence == SEEK_CUR) m.position += signedOffset;
    if (whence == SEEK_END) m.position = m.bytes.size() + signedOffset;
    return static_cast<toff_t>(m.position);
}
int Close(thandle_t) { return 0; }
toff_t Size(thandle_t handle) { return static_cast<toff_t>(Of(handle).bytes.size()); }
int Map(thandle_t, void**, toff_t*) { return 0; }
void Unmap(thandle_t, void*, toff_t) {}

// Samples of pixels [x0, x0 + width) of row y, of the given channels, packed as libtiff takes them.
std::vector<std::uint8_t> Pack(const TiffDesign& d, int y, int x0, int width, int firstChannel, int channels) {
    const std::size_t bytes = (static_cast<std::size_t>(width) * channels * d.bits + 7) / 8;
    std::vector<std::uint8_t> out(bytes, 0);
    std::size_t bit = 0;
    for (int x = x0; x < x0 + width; ++x) {
        for (int c = firstChannel; c < firstChannel + channels; ++c, bit += d.bits) {
            const std::uint32_t value = x < d.width && y < d.height ? d.sample(x, y, c) : 0;
            if (d.bits == 16) {
                const auto v = static_cast<std::uint16_t>(value);
                std::memcpy(out.data() + bit / 8, &v, 2);
            } else {
                out[bit / 8] |= static_cast<std::uint8_t>(value << (8 - d.bits - bit % 8));
            }
        }
    }
    return out;
}

void WriteStrips(TIFF* tiff, const TiffDesign& d) {
    const int planes = d.planar ? d.samples : 1;
    for (int plane = 0; plane < planes; ++plane) {
        for (int y = 0; y < d.height; ++y) {
            std::vector<std::uint8_t> row = Pack(d, y, 0, d.width, d.planar ? plane : 0, d.planar ? 1 : d.samples);
            ASSERT_EQ(
                TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), static_cast<std::uint16_t>(plane)),
                1);
        }
    }
}

void WriteTiles(TIFF* tiff, const TiffDesign& d) {
    const int side = d.tileSide;
    const int planes = d.planar ? d.samples : 1;
    for (int plane = 0; plane < planes; ++plane) {
        for (int ty = 0; ty < d.height; ty += side) {
            for (int tx = 0; tx < d.width; tx += side) {
                std::vector<std::uint8_t> tile;
                for (int y = ty; y < ty + side; ++y) {
                    const std::vector<std::uint8_t> row =
                        Pack(d, y, tx, side, d.planar ? plane : 0, d.planar ? 1 : d.samples);
                    tile.insert(tile.end(), row.begin(), row.end());
                }
                ASSERT_GE(TIFFWriteTile(tiff, tile.data(), static_cast<std::uint32_t>(tx),
                                        static_cast<std::uint32_t>(ty), 0, static_cast<std::uint16_t>(plane)),
                          0);
            }
        }
    }
}

}  // namespace

QByteArray WriteTiff(const TiffDesign& d) {
    Memory memory;
    TIFF* tiff = TIFFClientOpen("test", d.bigTiff ? "w8" : "w", &memory, Read, Write, Seek, Close, Size, Map, Unmap);
    EXPECT_NE(tiff, nullptr);
    if (tiff == nullptr) return {};
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, d.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, d.height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, d.samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, d.bits);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, d.photometric);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, d.compression);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, d.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, d.orientation);
    if (d.alpha != 0) {
        const std::uint16_t kind = static_cast<std::uint16_t>(d.alpha);
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &kind);
    }
    if (d.compression == COMPRESSION_JPEG) {
        TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, d.jpegQuality);
        if (d.photometric == PHOTOMETRIC_YCBCR) TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    if (d.tileSide > 0) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, d.tileSide);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, d.tileSide);
        WriteTiles(tiff, d);
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, d.rowsPerStrip > 0 ? d.rowsPerStrip : TIFFDefaultStripSize(tiff, 0));
        WriteStrips(tiff, d);
    }
    TIFFClose(tiff);
    return memory.bytes;
}

QByteArray WithTag(const QByteArray& tiff, int tag, std::uint32_t value) {
    std::vector<char> bytes(tiff.begin(), tiff.end());
    const auto u16 = [&](std::size_t at) {
        return at + 2 <= bytes.size() ? qFromLittleEndian<quint16>(bytes.data() + at) : 0;
    };
    const std::size_t directory = bytes.size() >= 8 ? qFromLittleEndian<quint32>(bytes.data() + 4) : bytes.size();
    for (int i = 0; i < u16(directory); ++i) {
        const std::size_t entry = directory + 2 + 12 * static_cast<std::size_t>(i);
        if (entry + 12 > bytes.size() || u16(entry) != tag) continue;
        qToLittleEndian<quint16>(TIFF_LONG, bytes.data() + entry + 2);
        qToLittleEndian<quint32>(value, bytes.data() + entry + 8);
    }
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace test_tiff
