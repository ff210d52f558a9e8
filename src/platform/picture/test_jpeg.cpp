#include "platform/picture/test_jpeg.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <jpeglib.h>

namespace test_jpeg {

namespace {

// Compresses rows given by `row(y)`, after `configure` has set the coding.
QByteArray Compress(QSize size, J_COLOR_SPACE space, const std::function<void(jpeg_compress_struct&)>& configure,
                    const std::function<const JSAMPLE*(int y)>& row) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&info, &out, &length);
    info.image_width = static_cast<JDIMENSION>(size.width());
    info.image_height = static_cast<JDIMENSION>(size.height());
    info.input_components = 4;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    configure(info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[] = {const_cast<JSAMPROW>(row(static_cast<int>(info.next_scanline)))};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(out), static_cast<qsizetype>(length));
    std::free(out);
    return bytes;
}

}  // namespace

QByteArray WriteJpeg(const QImage& image, Coding coding, int quality) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const J_COLOR_SPACE space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    return Compress(
        rgb.size(), space,
        [&](jpeg_compress_struct& info) {
            jpeg_set_quality(&info, quality, TRUE);
            if (coding == Coding::Progressive) jpeg_simple_progression(&info);
            info.arith_code = coding == Coding::Arithmetic ? TRUE : FALSE;
        },
        [&](int y) { return rgb.constScanLine(y); });
}

QByteArray WriteCmykJpeg(QSize size, Cmyk colour) {
    std::vector<JSAMPLE> row;
    for (int x = 0; x < size.width(); ++x) row.insert(row.end(), {colour.c, colour.m, colour.y, colour.k});
    return Compress(size, JCS_CMYK, [](jpeg_compress_struct&) {}, [&](int) { return row.data(); });
}

QByteArray WithFrameSize(QByteArray jpeg, int width, int height) {
    qsizetype sof = -1;
    for (const char* marker : {"\xFF\xC0", "\xFF\xC2", "\xFF\xC9", "\xFF\xCA"}) {
        const qsizetype at = jpeg.indexOf(marker);
        if (at >= 0 && (sof < 0 || at < sof)) sof = at;
    }
    const char size[] = {char(height >> 8), char(height & 255), char(width >> 8), char(width & 255)};
    return jpeg.replace(sof + 5, 4, size, 4);
}

}  // namespace test_jpeg
