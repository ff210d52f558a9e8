/*
 * Turns a BitmapDesign into the bytes of a bitmap: an optional file header, the info header, the
 * masks, the palette and the pixels, in that order. PackRows prepares the pixels first, and the
 * caller hands them over in the design. Values are written as given, without checks, so tests can
 * describe broken files too.
 */
#include "platform/dib/test_dib.h"

namespace test_bitmaps {

void Put16(QByteArray& out, int value) {
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

void Put32(QByteArray& out, std::int64_t value) {
    for (int i = 0; i < 4; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

namespace {

QByteArray InfoHeader(const BitmapDesign& s) {
    QByteArray h;
    Put32(h, s.headerSize);
    // The 12-byte header stores its sizes in 16 bits and ends after the bit count.
    if (s.headerSize == 12) {
        Put16(h, s.width);
        Put16(h, s.height);
        Put16(h, 1);
        Put16(h, s.bitCount);
        return h;
    }
    Put32(h, s.width);
    Put32(h, s.height);
    Put16(h, 1);
    Put16(h, s.bitCount);
    Put32(h, s.compression);
    Put32(h, s.pixels.size());
    Put32(h, 2835);
    Put32(h, 2835);
    Put32(h, s.colorsUsed);
    Put32(h, 0);
    if (s.headerSize >= 52)
        for (quint32 mask : s.masks) Put32(h, mask);
    // Fills the larger headers up to their declared size; masks that belong behind the header can
    // only follow after this.
    h.append(QByteArray(s.headerSize - h.size(), '\0'));
    if (s.headerSize < 52)
        for (quint32 mask : s.masks) Put32(h, mask);
    return h;
}

QByteArray Palette(const BitmapDesign& s) {
    QByteArray p;
    for (QRgb c : s.palette) {
        p.append(static_cast<char>(qBlue(c)));
        p.append(static_cast<char>(qGreen(c)));
        p.append(static_cast<char>(qRed(c)));
        if (s.headerSize != 12) p.append('\0');
    }
    return p;
}

}  // namespace

QByteArray WriteBitmap(const BitmapDesign& s) {
    const QByteArray header = InfoHeader(s);
    const QByteArray palette = Palette(s);
    QByteArray out;
    if (s.fileHeader) {
        const std::int64_t offset = 14 + header.size() + palette.size();
        out.append("BM");
        Put32(out, offset + s.pixels.size());
        Put32(out, 0);
        Put32(out, s.pixelOffset >= 0 ? s.pixelOffset : offset);
    }
    return out + header + palette + s.pixels;
}

QByteArray PackRows(int width, int height, int bitCount, bool topDown,
                    const std::function<quint32(int x, int y)>& value) {
    const int stride = (width * bitCount + 31) / 32 * 4;
    QByteArray out(static_cast<qsizetype>(stride) * height, '\0');
    for (int row = 0; row < height; ++row) {
        const int y = topDown ? row : height - 1 - row;
        auto* line = reinterpret_cast<uchar*>(out.data()) + static_cast<qsizetype>(row) * stride;
        for (int x = 0; x < width; ++x) {
            const quint32 v = value(x, y);
            // The leftmost pixel takes the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by
            // 0. Values are merged by OR into zeroed bytes, so one wider than bitCount would spill
            // into its neighbour.
            if (bitCount < 8) {
                const int bit = x * bitCount;
                line[bit / 8] = static_cast<uchar>(line[bit / 8] | v << (8 - bitCount - bit % 8));
            } else {
                for (int b = 0; b < bitCount / 8; ++b) line[x * bitCount / 8 + b] = static_cast<uchar>(v >> (8 * b));
            }
        }
    }
    return out;
}

}  // namespace test_bitmaps
