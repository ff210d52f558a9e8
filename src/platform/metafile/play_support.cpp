#include "platform/metafile/players.h"

namespace metafile {

QTransform RectToRect(const QRectF& from, const QRectF& to) {
    const double sx = from.width() == 0 ? 1 : to.width() / from.width();
    const double sy = from.height() == 0 ? 1 : to.height() / from.height();
    return QTransform(sx, 0, 0, sy, to.x() - from.x() * sx, to.y() - from.y() * sy);
}

QString AnsiText(Bytes bytes) {
    // Code page 1252 differs from Latin-1 only in 0x80-0x9F.
    static constexpr char16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::uint8_t b : bytes) {
        if (b == 0) break;
        text.append(QChar(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t{b}));
    }
    return text;
}

}  // namespace metafile
