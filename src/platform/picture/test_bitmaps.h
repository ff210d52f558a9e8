#pragma once

#include "platform/dib/test_dib.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QRgb>
#include <QSize>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// Writers of small picture files for the tests, each kept as plain as the
// format allows so a fixture shows exactly the variant under test.
namespace test_bitmaps {

// One image block of a GIF and the graphic control before it.
struct GifBlock {
    QRect rect;
    std::function<int(int x, int y)> index;  // 0 to 3, by the block's own coordinates
    int disposal = 0;
    int delay = 0;         // hundredths of a second
    int transparent = -1;  // an index, or none
    bool interlaced = false;
    QByteArray data = {};  // LZW data (with its sub-blocks) written as is, in place of `index`'s
};

// The LZW data of `count` pixels of one index as an encoder of a flat area
// writes it: each code one pixel longer than the last, the code width growing
// to 12 bits, the table cleared when it is full. About 25 KB a 36 MP screen.
QByteArray FlatGifPixels(std::int64_t count, int index);

// A GIF with a global table of (at most) four colours.
QByteArray WriteGifBlocks(QSize screen, const std::vector<QRgb>& palette, const std::vector<GifBlock>& blocks,
                          int backgroundIndex = 0);

// A GIF of equally sized frames, each filled with one colour of `palette`
// (at most four colours) and followed by a delay.
QByteArray WriteGif(QSize size, const std::vector<QRgb>& palette, const std::vector<int>& frameColours);

struct IconImage {
    QByteArray data;  // a DIB with its mask, or a PNG
    int directoryWidth = 0;
    int directoryHeight = 0;
};

// A 32-bit DIB icon image of one colour, with its AND mask.
IconImage IconDib(int side, QRgb colour, int bitCount = 32);
// With this many text chunks after its header, as a wordy writer leaves.
IconImage IconPng(int side, QRgb colour, int texts = 0);
// With a compressed text chunk that unpacks to 8 MB, repeated this many times.
IconImage IconPngWithTextBomb(int side, QRgb colour, int copies);
// The image with a header that reads but data that cannot decode.
IconImage Broken(IconImage image);
// An ICO (type 1) or CUR (type 2) file.
QByteArray WriteIcon(int type, const std::vector<IconImage>& images);
// An ICO of this many entries that all point at the one image.
QByteArray WriteIconOfOneImage(int entries, const IconImage& image);

QByteArray Encode(const QImage& image, const char* format, bool progressive = false);
// A PNG chunk: its length, type, data and CRC.
QByteArray PngChunk(const char* type, const QByteArray& data);

inline constexpr QRgb kRed = qRgb(255, 0, 0);
inline constexpr QRgb kGreen = qRgb(0, 255, 0);
inline constexpr QRgb kBlue = qRgb(0, 0, 255);
inline constexpr QRgb kYellow = qRgb(255, 255, 0);

// A picture in four coloured quadrants: red, green / blue, yellow.
QImage Quadrants(QSize size, QImage::Format format = QImage::Format_RGB32);

// Noise, so that no coding squeezes the file into a read or two.
QImage Noise(QSize size);

// A smooth light from corner to corner, which lossy codings squeeze the most.
QImage Smooth(QSize size);

// Whether a rendered colour is within a lossy format's loss of the wanted one.
bool Near(QRgb got, QRgb want, int tolerance = 40);

// Expects the image's quadrants to show these colours: top left, top right,
// bottom left, bottom right.
void ExpectQuadrants(const QImage& image, int tolerance = 40,
                     std::array<QRgb, 4> colours = {kRed, kGreen, kBlue, kYellow});

}  // namespace test_bitmaps
