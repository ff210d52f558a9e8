#include "platform/picture/test_jpeg.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <jpeglib.h>

namespace test_jpeg {

namespace {

using Configure = std::function<void(jpeg_compress_struct&)>;
using RowOf = std::function<const JSAMPLE*(int y)>;

// A QRgb is one 32-bit number with blue in its lowest byte, so blue comes first in memory on
// little-endian machines and the unused byte first on big-endian ones.
constexpr J_COLOR_SPACE kRgb32 = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;

Configure Coded(Coding coding, int quality) {
    return [=](jpeg_compress_struct& info) {
        jpeg_set_quality(&info, quality, TRUE);
        if (coding == Coding::Progressive) jpeg_simple_progression(&info);
        info.arith_code = coding == Coding::Arithmetic ? TRUE : FALSE;
    };
}

// Compresses rows given by `row(y)` into the destination `destine` sets,
// after `configure` has set the coding.
void Compress(QSize size, J_COLOR_SPACE space, const Configure& destine, const Configure& configure, const RowOf& row) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    destine(info);
    info.image_width = static_cast<JDIMENSION>(size.width());
    info.image_height = static_cast<JDIMENSION>(size.height());
    info.input_components = space == JCS_GRAYSCALE ? 1 : 4;
    info.in_color_space = space;
    // The defaults depend on in_color_space, so it is set before them, and they overwrite coding
    // settings, so configure runs after.
    jpeg_set_defaults(&info);
    configure(info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg takes non-const rows but only reads them when compressing. Each write advances
        // next_scanline, which ends the loop.
        JSAMPROW rows[] = {const_cast<JSAMPROW>(row(static_cast<int>(info.next_scanline)))};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
}

QByteArray CompressToMemory(QSize size, J_COLOR_SPACE space, const Configure& configure, const RowOf& row) {
    unsigned char* out = nullptr;
    unsigned long length = 0;
    Compress(
        size, space, [&](jpeg_compress_struct& info) { jpeg_mem_dest(&info, &out, &length); }, configure, row);
    // jpeg_mem_dest allocates the buffer and leaves it to the caller, so the bytes are copied
    // before it is freed.
    QByteArray bytes(reinterpret_cast<const char*>(out), static_cast<qsizetype>(length));
    std::free(out);
    return bytes;
}

}  // namespace

QByteArray WriteJpeg(const QImage& image, Coding coding, int quality, Sampling sampling) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const Configure coded = Coded(coding, quality);
    const Configure configure = [&](jpeg_compress_struct& info) {
        coded(info);
        info.comp_info[0].h_samp_factor = sampling == Sampling::Full ? 1 : 2;
        info.comp_info[0].v_samp_factor = sampling == Sampling::Half ? 2 : 1;
    };
    return CompressToMemory(rgb.size(), kRgb32, configure, [&](int y) { return rgb.constScanLine(y); });
}

bool WriteJpegFile(const QString& path, QSize size, Coding coding, const std::function<const QRgb*(int y)>& row) {
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (file == nullptr) return false;
    Compress(
        size, kRgb32, [&](jpeg_compress_struct& info) { jpeg_stdio_dest(&info, file); }, Coded(coding, 90),
        [&](int y) { return reinterpret_cast<const JSAMPLE*>(row(y)); });
    // Closing flushes what is still buffered, so a late write failure also returns false.
    return std::fclose(file) == 0;
}

QByteArray WriteGreyJpeg(QSize size, int grey, Coding coding) {
    const std::vector<JSAMPLE> row(static_cast<std::size_t>(size.width()), static_cast<JSAMPLE>(grey));
    return CompressToMemory(size, JCS_GRAYSCALE, Coded(coding, 90), [&](int) { return row.data(); });
}

QByteArray WriteCmykJpeg(QSize size, Cmyk colour) {
    std::vector<JSAMPLE> row;
    for (int x = 0; x < size.width(); ++x) row.insert(row.end(), {colour.c, colour.m, colour.y, colour.k});
    // No coding is configured here, so the library's defaults stand.
    return CompressToMemory(
        size, JCS_CMYK, [](jpeg_compress_struct&) {}, [&](int) { return row.data(); });
}

QByteArray WithFrameSize(QByteArray jpeg, int width, int height) {
    qsizetype sof = -1;
    for (const char* marker : {"\xFF\xC0", "\xFF\xC2", "\xFF\xC9", "\xFF\xCA"}) {
        const qsizetype at = jpeg.indexOf(marker);
        // The earliest frame marker wins, as the same two bytes could turn up again later in the
        // file.
        if (at >= 0 && (sof < 0 || at < sof)) sof = at;
    }
    const char size[] = {char(height >> 8), char(height & 255), char(width >> 8), char(width & 255)};
    // The marker, segment length and precision take 5 bytes; height and then width follow, high
    // byte first, so 300 is stored as 1, 44. The compressed data stays as it was.
    return jpeg.replace(sof + 5, 4, size, 4);
}

}  // namespace test_jpeg
