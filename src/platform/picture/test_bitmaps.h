#pragma once

#include <QByteArray>
#include <QImage>
#include <QRgb>
#include <QSize>

#include <cstdint>
#include <functional>
#include <vector>

// Writers of small picture files for the tests, each kept as plain as the
// format allows so a fixture shows exactly the variant under test.
namespace test_bitmaps {

void Put16(QByteArray& out, int value);
void Put32(QByteArray& out, std::int64_t value);

struct BitmapSpec {
    int headerSize = 40;  // 12, 40, 52, 56, 64, 108 or 124
    int width = 1;
    int height = 1;  // negative: rows stored top-down
    int bitCount = 24;
    int compression = 0;
    std::vector<QRgb> palette;
    std::vector<quint32> masks;  // inside headers of 52 bytes or more, else after the header
    std::uint32_t colorsUsed = 0;
    QByteArray pixels;           // as stored in the file
    bool fileHeader = true;
    std::int64_t pixelOffset = -1;  // written into the file header; -1: the true offset
};

QByteArray WriteBitmap(const BitmapSpec& design);

// Rows of `width` raw pixel values of `bitCount` bits each, padded to four
// bytes; `value(x, y)` is asked for image rows, stored bottom-up unless topDown.
QByteArray PackRows(int width, int height, int bitCount, bool topDown,
                    const std::function<quint32(int x, int y)>& value);

// A GIF of equally sized frames, each filled with one colour of `palette`
// (at most four colours).
QByteArray WriteGif(QSize size, const std::vector<QRgb>& palette, const std::vector<int>& frameColours);

struct IconImage {
    QByteArray data;  // a DIB with its mask, or a PNG
    int directoryWidth = 0;
    int directoryHeight = 0;
};

// A 32-bit DIB icon image of one colour, with its AND mask.
IconImage IconDib(int side, QRgb colour, int bitCount = 32);
IconImage IconPng(int side, QRgb colour);
// An ICO (type 1) or CUR (type 2) file.
QByteArray WriteIcon(int type, const std::vector<IconImage>& images);

QByteArray Encode(const QImage& image, const char* format, bool progressive = false);

}  // namespace test_bitmaps
