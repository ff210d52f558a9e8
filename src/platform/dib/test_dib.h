#pragma once

#include <QByteArray>
#include <QRgb>

#include <cstdint>
#include <functional>
#include <vector>

// The tests' writer of device-independent bitmaps, with or without the file
// header, for the bitmap files and the bitmaps inside icons and metafiles.
namespace test_bitmaps {

void Put16(QByteArray& out, int value);
void Put32(QByteArray& out, std::int64_t value);

struct BitmapDesign {
    int headerSize = 40;  // 12, 40, 52, 56, 64, 108 or 124
    int width = 1;
    int height = 1;  // negative: rows stored top-down
    int bitCount = 24;
    int compression = 0;
    std::vector<QRgb> palette;
    std::vector<quint32> masks;  // inside headers of 52 bytes or more, else after the header
    std::uint32_t colorsUsed = 0;
    QByteArray pixels;  // as stored in the file
    bool fileHeader = true;
    std::int64_t pixelOffset = -1;  // written into the file header; -1: the true offset
};

QByteArray WriteBitmap(const BitmapDesign& s);

// Rows of `width` raw pixel values of `bitCount` bits each, padded to four
// bytes; `value(x, y)` is asked for image rows, stored bottom-up unless topDown.
QByteArray PackRows(int width, int height, int bitCount, bool topDown,
                    const std::function<quint32(int x, int y)>& value);

}  // namespace test_bitmaps
