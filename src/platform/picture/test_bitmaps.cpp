#include "platform/picture/test_bitmaps.h"

#include <QBuffer>
#include <QImageWriter>

namespace test_bitmaps {
namespace {

// Packs variable-width codes least significant bit first, as GIF wants.
class BitWriter {
public:
    void put(int code, int width) {
        for (int i = 0; i < width; ++i) {
            if (bits_ % 8 == 0) bytes_.append('\0');
            if ((code >> i) & 1) bytes_[bytes_.size() - 1] = static_cast<char>(bytes_.back() | (1 << (bits_ % 8)));
            ++bits_;
        }
    }
    const QByteArray& bytes() const { return bytes_; }

private:
    QByteArray bytes_;
    int bits_ = 0;
};

// LZW data that never grows its code width: a clear code after every two
// literals keeps every code 3 bits wide.
QByteArray GifPixels(int count, int colour) {
    BitWriter w;
    for (int i = 0; i < count; ++i) {
        if (i % 2 == 0) w.put(4, 3);
        w.put(colour, 3);
    }
    w.put(5, 3);
    QByteArray out(1, '\2');
    for (qsizetype at = 0; at < w.bytes().size(); at += 255) {
        const QByteArray block = w.bytes().mid(at, 255);
        out.append(static_cast<char>(block.size()));
        out.append(block);
    }
    out.append('\0');
    return out;
}

}  // namespace

QByteArray WriteGif(QSize size, const std::vector<QRgb>& palette, const std::vector<int>& frameColours) {
    QByteArray out("GIF89a");
    Put16(out, size.width());
    Put16(out, size.height());
    out.append(static_cast<char>(0xF1));  // a global table of four colours
    out.append(2, '\0');
    for (int i = 0; i < 4; ++i) {
        const QRgb c = i < static_cast<int>(palette.size()) ? palette[static_cast<std::size_t>(i)] : 0;
        out.append(static_cast<char>(qRed(c)));
        out.append(static_cast<char>(qGreen(c)));
        out.append(static_cast<char>(qBlue(c)));
    }
    for (int colour : frameColours) {
        out.append(QByteArray("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8));
        out.append('\x2C');
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, size.width());
        Put16(out, size.height());
        out.append('\0');
        out.append(GifPixels(size.width() * size.height(), colour));
    }
    out.append('\x3B');
    return out;
}

IconImage IconDib(int side, QRgb colour, int bitCount) {
    BitmapSpec s;
    s.width = side;
    s.height = 2 * side;  // the colour rows, then the mask rows
    s.bitCount = bitCount;
    s.fileHeader = false;
    if (bitCount <= 8) s.palette = {qRgb(0, 0, 0), colour};
    const auto pixel = [&](int, int) -> quint32 {
        if (bitCount <= 8) return 1;
        return bitCount == 32 ? 0xFF000000u | (colour & 0xFFFFFF) : colour & 0xFFFFFF;
    };
    s.pixels = PackRows(side, side, bitCount, false, pixel) + PackRows(side, side, 1, false, [](int, int) { return 0u; });
    return {WriteBitmap(s), side, side};
}

IconImage IconPng(int side, QRgb colour) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    return {Encode(image, "PNG"), side, side};
}

QByteArray WriteIcon(int type, const std::vector<IconImage>& images) {
    QByteArray out;
    Put16(out, 0);
    Put16(out, type);
    Put16(out, static_cast<int>(images.size()));
    std::int64_t offset = 6 + 16 * static_cast<std::int64_t>(images.size());
    for (const IconImage& image : images) {
        out.append(static_cast<char>(image.directoryWidth & 0xFF));
        out.append(static_cast<char>(image.directoryHeight & 0xFF));
        out.append(2, '\0');
        Put16(out, 1);                   // planes, or the cursor's hot spot x
        Put16(out, type == 2 ? 1 : 32);  // depth, or the hot spot y
        Put32(out, image.data.size());
        Put32(out, offset);
        offset += image.data.size();
    }
    for (const IconImage& image : images) out.append(image.data);
    return out;
}

QByteArray Encode(const QImage& image, const char* format, bool progressive) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

}  // namespace test_bitmaps
