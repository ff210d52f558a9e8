#include "platform/picture/test_bitmaps.h"

#include <QBuffer>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QtEndian>

#include <gtest/gtest.h>

#include <map>

namespace test_bitmaps {
namespace {

// Packs variable-width codes least significant bit first, as GIF wants.
class BitWriter {
public:
    void put(int code, int width) {
        for (int i = 0; i < width; ++i) {
            // A zero byte is started every 8 bits, so only set bits need writing. Code 4 and then
            // 5, both 3 bits wide, set bits 2, 3 and 5 and give 0x2C.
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

// Codes of two-bit minimum size, cut into sub-blocks.
QByteArray GifSubBlocks(const BitWriter& w) {
    // The leading byte is the minimum code size. A sub-block's length must fit one byte, hence at
    // most 255 bytes each, and a zero length ends the data.
    QByteArray out(1, '\2');
    for (qsizetype at = 0; at < w.bytes().size(); at += 255) {
        const QByteArray block = w.bytes().mid(at, 255);
        out.append(static_cast<char>(block.size()));
        out.append(block);
    }
    out.append('\0');
    return out;
}

// Two-bit indices take codes 0 to 3, so the clear and end codes follow them and the first free
// table code is 6.
constexpr int kClearCode = 4;
constexpr int kEndCode = 5;

// LZW data as encoders write it: each new string gets the table's next code,
// codes widen as the table grows, and a full table is kept, not cleared.
QByteArray GifPixels(const std::vector<int>& indices) {
    constexpr int kMaxCodes = 1 << 12;
    BitWriter w;
    int width = 3;
    int next = kEndCode + 1;
    // The width is tested before the caller adds its new string, because a reader defines each
    // entry one code later than the writer. The third code still goes out in 3 bits with next at
    // 8; the fourth gets 4 bits.
    const auto putCode = [&](int code) {
        w.put(code, width);
        if (next >= 1 << width && width < 12) ++width;
    };
    w.put(kClearCode, width);
    std::map<std::pair<int, int>, int> table;
    // A negative prefix means no string is pending, so empty input gives just the clear and end
    // codes.
    int prefix = -1;
    for (int index : indices) {
        if (prefix < 0) {
            prefix = index;
            continue;
        }
        if (const auto found = table.find({prefix, index}); found != table.end()) {
            prefix = found->second;
            continue;
        }
        // The string in hand plus this index is not in the table: write the known part, record the
        // longer one while there is room, and start again from this index.
        putCode(prefix);
        if (next < kMaxCodes) table[{prefix, index}] = next++;
        prefix = index;
    }
    if (prefix >= 0) putCode(prefix);
    w.put(kEndCode, width);
    return GifSubBlocks(w);
}

// The block's indices in the order its data stores the rows.
std::vector<int> GifIndices(const GifBlock& block) {
    std::vector<int> rows;
    const int height = block.rect.height();
    if (block.interlaced) {
        // The four interlace passes as first row and step. A block 8 rows high is stored as rows
        // 0, 4, 2, 6, 1, 3, 5, 7.
        for (const auto& [start, step] : {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}})
            for (int y = start; y < height; y += step) rows.push_back(y);
    } else {
        for (int y = 0; y < height; ++y) rows.push_back(y);
    }
    std::vector<int> indices;
    for (int y : rows)
        for (int x = 0; x < block.rect.width(); ++x) indices.push_back(block.index(x, y));
    return indices;
}

}  // namespace

// After a clear, the bare index covers one pixel, code 6 two and code 7 three, so a full table
// covers 8,370,186 pixels. The last string is written whole, which may take count below zero.
QByteArray FlatGifPixels(std::int64_t count, int index) {
    constexpr int kMaxCodes = 1 << 12;
    BitWriter w;
    int width = 3;
    w.put(kClearCode, width);
    while (count > 0) {
        w.put(index, width);
        --count;
        // Each code is the one the table is about to define: the last string and one more pixel.
        for (int next = kEndCode + 1; next < kMaxCodes && count > 0; ++next) {
            w.put(next, width);
            count -= next - kEndCode + 1;
            // Here writer and reader define the code together, so the width grows right after code
            // 7, in time for code 8.
            if (next + 1 == 1 << width && width < 12) ++width;
        }
        if (count > 0) {
            // The clear code still goes out at the old width; the reader drops back to 3 bits only
            // after reading it.
            w.put(kClearCode, width);
            width = 3;
        }
    }
    w.put(kEndCode, width);
    return GifSubBlocks(w);
}

QByteArray WriteGifBlocks(QSize screen, const std::vector<QRgb>& palette, const std::vector<GifBlock>& blocks,
                          int backgroundIndex) {
    QByteArray out("GIF89a");
    Put16(out, screen.width());
    Put16(out, screen.height());
    out.append(static_cast<char>(0xF1));  // a global table of four colours
    out.append(static_cast<char>(backgroundIndex));
    out.append('\0');
    for (int i = 0; i < 4; ++i) {
        // A short palette is filled up with black, as the header promises four entries.
        const QRgb c = i < static_cast<int>(palette.size()) ? palette[static_cast<std::size_t>(i)] : 0;
        out.append(static_cast<char>(qRed(c)));
        out.append(static_cast<char>(qGreen(c)));
        out.append(static_cast<char>(qBlue(c)));
    }
    for (const GifBlock& block : blocks) {
        out.append(QByteArray("\x21\xF9\x04", 3));
        // Disposal sits from bit 2 up and bit 0 says whether the transparent index counts:
        // disposal 2 with transparency gives 9.
        out.append(static_cast<char>(block.disposal << 2 | (block.transparent >= 0 ? 1 : 0)));
        Put16(out, block.delay);
        out.append(static_cast<char>(block.transparent >= 0 ? block.transparent : 0));
        out.append('\0');
        out.append('\x2C');
        Put16(out, block.rect.left());
        Put16(out, block.rect.top());
        Put16(out, block.rect.width());
        Put16(out, block.rect.height());
        out.append(block.interlaced ? '\x40' : '\0');
        out.append(block.data.isEmpty() ? GifPixels(GifIndices(block)) : block.data);
    }
    out.append('\x3B');
    return out;
}

QByteArray WriteGif(QSize size, const std::vector<QRgb>& palette, const std::vector<int>& frameColours) {
    std::vector<GifBlock> blocks;
    for (int colour : frameColours)
        blocks.push_back({QRect(QPoint(), size), [colour](int, int) { return colour; }, 0, 10});
    return WriteGifBlocks(size, palette, blocks);
}

IconImage IconDib(int side, QRgb colour, int bitCount) {
    BitmapDesign s;
    s.width = side;
    s.height = 2 * side;  // the colour rows, then the mask rows
    s.bitCount = bitCount;
    s.fileHeader = false;
    if (bitCount <= 8) {
        s.palette = {qRgb(0, 0, 0), colour};
        s.colorsUsed = 2;
    }
    // With a palette, every pixel is index 1, the wanted colour. At 32 bits the alpha byte is
    // forced to opaque, whatever alpha the colour carries.
    const auto pixel = [&](int, int) -> quint32 {
        if (bitCount <= 8) return 1;
        return bitCount == 32 ? 0xFF000000u | (colour & 0xFFFFFF) : colour & 0xFFFFFF;
    };
    // The mask is all zeros, which leaves every pixel of the icon showing.
    s.pixels =
        PackRows(side, side, bitCount, false, pixel) + PackRows(side, side, 1, false, [](int, int) { return 0u; });
    return {WriteBitmap(s), side, side};
}

IconImage IconPng(int side, QRgb colour, int texts) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    // The keys differ because setText with a repeated key would replace the earlier text.
    for (int i = 0; i < texts; ++i) image.setText(QStringLiteral("k%1").arg(i), QStringLiteral("v"));
    return {Encode(image, "PNG"), side, side};
}

IconImage IconPngWithTextBomb(int side, QRgb colour, int copies) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    image.setText(QStringLiteral("Comment"), QString(8'000'000, QLatin1Char('a')));  // Qt compresses it
    QByteArray png = Encode(image, "PNG");
    // A chunk begins with its length, four bytes before its type. The 12 added below are the
    // length, type and CRC fields, so each copy is a complete chunk with a valid CRC.
    const qsizetype start = png.indexOf("zTXt") - 4;
    const auto length = qFromBigEndian<quint32>(png.constData() + start);
    const QByteArray chunk = png.mid(start, 12 + length);
    return {png.insert(start, chunk.repeated(copies - 1)), side, side};
}

IconImage Broken(IconImage image) {
    if (image.data.startsWith("\x89PNG")) {
        // Overwriting starts just past the chunk's type, so its length and the picture's header
        // stay readable while the compressed data loses its zlib header.
        const qsizetype idat = image.data.indexOf("IDAT");
        image.data.replace(idat + 4, 8, QByteArray(8, '\xFF'));
    } else {
        image.data[14] = 7;  // a bit depth no bitmap has
    }
    return image;
}

namespace {

QByteArray IconDirectoryHeader(int type, int entries) {
    QByteArray out;
    Put16(out, 0);
    Put16(out, type);
    Put16(out, entries);
    return out;
}

void PutIconEntry(QByteArray& out, int type, const IconImage& image, std::int64_t offset) {
    // A side of 256 does not fit the byte and becomes 0, which the icon format reads as 256.
    out.append(static_cast<char>(image.directoryWidth & 0xFF));
    out.append(static_cast<char>(image.directoryHeight & 0xFF));
    out.append(2, '\0');
    Put16(out, 1);                   // planes, or the cursor's hot spot x
    Put16(out, type == 2 ? 1 : 32);  // depth, or the hot spot y
    Put32(out, image.data.size());
    Put32(out, offset);
}

}  // namespace

QByteArray WriteIcon(int type, const std::vector<IconImage>& images) {
    QByteArray out = IconDirectoryHeader(type, static_cast<int>(images.size()));
    // Images follow the 6-byte header and the 16-byte entries, so with two images the first starts
    // at 38.
    std::int64_t offset = 6 + 16 * static_cast<std::int64_t>(images.size());
    for (const IconImage& image : images) {
        PutIconEntry(out, type, image, offset);
        offset += image.data.size();
    }
    for (const IconImage& image : images) out.append(image.data);
    return out;
}

QByteArray WriteIconOfOneImage(int entries, const IconImage& image) {
    QByteArray out = IconDirectoryHeader(1, entries);
    for (int i = 0; i < entries; ++i) PutIconEntry(out, 1, image, 6 + 16 * std::int64_t{entries});
    return out + image.data;
}

QByteArray PngChunk(const char* type, const QByteArray& data) {
    const auto putBig32 = [](QByteArray& out, quint32 value) {
        for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
    };
    // The CRC covers the type and the data but not the length, so both are joined first. The type
    // must have at least four characters.
    const QByteArray body = QByteArray(type, 4) + data;
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : body) {
        crc ^= static_cast<uchar>(byte);
        // The subtraction gives an all-ones mask when the low bit is set and zero otherwise,
        // applying the polynomial without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    QByteArray chunk;
    putBig32(chunk, static_cast<quint32>(data.size()));
    chunk += body;
    putBig32(chunk, ~crc);
    return chunk;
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

QImage Quadrants(QSize size, QImage::Format format) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    // Odd sizes give the spare pixel to the right and bottom: a width of 5 splits into 2 and 3.
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    painter.fillRect(0, 0, w, h, kRed);
    painter.fillRect(w, 0, size.width() - w, h, kGreen);
    painter.fillRect(0, h, w, size.height() - h, kBlue);
    painter.fillRect(w, h, size.width() - w, size.height() - h, kYellow);
    painter.end();
    return image.convertToFormat(format);
}

bool Near(QRgb got, QRgb want, int tolerance) {
    return std::abs(qRed(got) - qRed(want)) <= tolerance && std::abs(qGreen(got) - qGreen(want)) <= tolerance &&
           std::abs(qBlue(got) - qBlue(want)) <= tolerance;
}

void ExpectQuadrants(const QImage& image, int tolerance, std::array<QRgb, 4> colours) {
    const int w = image.width();
    const int h = image.height();
    // Samples lie at the quarter points, far from the borders where scaling or lossy coding mixes
    // colours. In a 100 x 100 picture they are at 25 and 75.
    const QPoint centres[] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
    for (size_t i = 0; i < colours.size(); ++i)
        EXPECT_TRUE(Near(image.pixel(centres[i]), colours[i], tolerance))
            << "quadrant " << i << ": got " << std::hex << image.pixel(centres[i]) << ", want " << colours[i];
}

QImage Noise(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    quint32 state = 12345;
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) row[x] = (state = state * 1664525u + 1013904223u) >> 8;
    }
    return image;
}

QImage Smooth(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QLinearGradient light(0, 0, size.width(), size.height());
    light.setColorAt(0, QColor(40, 90, 170));
    light.setColorAt(1, QColor(230, 200, 150));
    QPainter(&image).fillRect(image.rect(), light);
    return image;
}

}  // namespace test_bitmaps
