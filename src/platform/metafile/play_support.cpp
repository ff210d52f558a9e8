#include "platform/metafile/players.h"

#include "platform/metafile/gdi_constants.h"

#include <QStringDecoder>

#include <algorithm>

namespace metafile {

// An empty source side takes scale 1, which avoids dividing by zero and leaves just the shift.
// From (5, 0, 100, 50) to (10, 20, 200, 100) both scales are 2 and the shift is (0, 20); a
// negative width gives a negative scale, a mirror.
QTransform RectToRect(const QRectF& from, const QRectF& to) {
    const double sx = from.width() == 0 ? 1 : to.width() / from.width();
    const double sy = from.height() == 0 ? 1 : to.height() / from.height();
    return QTransform(sx, 0, 0, sy, to.x() - from.x() * sx, to.y() - from.y() * sy);
}

namespace {

// The code page of a font's character set, by the names the converters know.
const char* CodePage(int charset) {
    switch (charset) {
    case gdi::kShiftJisCharset: return "windows-932";
    case gdi::kHangulCharset: return "windows-949";
    case gdi::kGb2312Charset: return "windows-936";
    case gdi::kBig5Charset: return "windows-950";
    case gdi::kGreekCharset: return "windows-1253";
    case gdi::kTurkishCharset: return "windows-1254";
    case gdi::kVietnameseCharset: return "windows-1258";
    case gdi::kHebrewCharset: return "windows-1255";
    case gdi::kArabicCharset: return "windows-1256";
    case gdi::kBalticCharset: return "windows-1257";
    case gdi::kRussianCharset: return "windows-1251";
    case gdi::kThaiCharset: return "windows-874";
    case gdi::kEastEuropeCharset: return "windows-1250";
    default: return "windows-1252";
    }
}

}  // namespace

QString DecodeText(Bytes bytes, int charset) {
    // Without a NUL the find returns the end, so the whole field is text.
    const Bytes text = bytes.first(std::find(bytes.begin(), bytes.end(), 0) - bytes.begin());
    if (charset == gdi::kSymbolCharset) {
        // Symbol fonts have no code page: their glyphs sit at U+F000 and up,
        // which drawing maps on to what they stand for where a face has none there.
        QString symbols;
        // Byte 0x41 becomes U+F041.
        for (const std::uint8_t b : text) symbols.append(QChar(char16_t(0xF000 + b)));
        return symbols;
    }
    QStringDecoder decoder(CodePage(charset));
    const QByteArray raw(reinterpret_cast<const char*>(text.data()), static_cast<qsizetype>(text.size()));
    // Qt may lack a converter for the name; Latin-1 then keeps one character per byte.
    return decoder.isValid() ? decoder.decode(raw) : QString::fromLatin1(raw);
}

}  // namespace metafile
