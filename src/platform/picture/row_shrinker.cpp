#include "platform/picture/row_shrinker.h"

#include "platform/core/error.h"

#include <algorithm>

namespace platform {
namespace {

// Rounding down keeps a shrunk side from falling below the target: 5 to 2 gives factor 2, and
// CeilDiv makes that 3 boxes. A target larger than the source gives 1.
int Factor(int source, int target) { return std::max(1, source / std::max(1, target)); }
int CeilDiv(int a, int b) { return (a + b - 1) / b; }

}  // namespace

ShrinkBoxes::ShrinkBoxes(QSize source, QSize target)
    : factorX(Factor(source.width(), target.width())),
      factorY(Factor(source.height(), target.height())),
      result(CeilDiv(source.width(), factorX), CeilDiv(source.height(), factorY)) {}

RowShrinker::RowShrinker(QSize source, QSize target, QImage::Format format)
    : source_(source),
      boxes_(source, target),
      image_(boxes_.result, format),
      sums_(static_cast<std::size_t>(image_.width()) * 4) {
    if (image_.isNull()) throw Error("Out of memory decoding the picture");
    image_.fill(Qt::black);
}

void RowShrinker::addRow(const QRgb* row) {
    if (rowsIn_ >= source_.height()) return;
    std::uint64_t* sum = sums_.data();
    for (int x = 0; x < source_.width(); x += boxes_.factorX, sum += 4) {
        const int end = std::min(source_.width(), x + boxes_.factorX);
        for (int i = x; i < end; ++i) {
            const QRgb p = row[i];
            sum[0] += qAlpha(p);
            sum[1] += qRed(p);
            sum[2] += qGreen(p);
            sum[3] += qBlue(p);
        }
    }
    ++rowsIn_;
    if (rowsIn_ % boxes_.factorY == 0 || rowsIn_ == source_.height()) flushRow();
}

void RowShrinker::endEarly() {
    if (rowsIn_ >= source_.height()) return;
    int firstMissing = rowsIn_ / boxes_.factorY;
    if (rowsIn_ % boxes_.factorY != 0) {
        flushRow();
        ++firstMissing;
    }
    rowsIn_ = source_.height();
    if (image_.format() != QImage::Format_ARGB32_Premultiplied)
        image_ = image_.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image_.isNull()) throw Error("Out of memory decoding the picture");
    for (int y = firstMissing; y < image_.height(); ++y)
        std::fill_n(reinterpret_cast<QRgb*>(image_.scanLine(y)), image_.width(), QRgb{0});
}

void RowShrinker::flushRow() {
    // rowsIn_ already counts the row just added, hence the minus one: 5 rows at factorY 3 end with
    // y 1 and boxHeight 2.
    const int y = (rowsIn_ - 1) / boxes_.factorY;
    const int boxHeight = rowsIn_ - y * boxes_.factorY;
    auto* out = reinterpret_cast<QRgb*>(image_.scanLine(y));
    std::uint64_t* sum = sums_.data();
    for (int x = 0; x < image_.width(); ++x, sum += 4) {
        const int boxWidth = std::min(boxes_.factorX, source_.width() - x * boxes_.factorX);
        const std::uint64_t count = static_cast<std::uint64_t>(boxWidth) * boxHeight;
        const auto mean = [&](int channel) { return static_cast<int>((sum[channel] + count / 2) / count); };
        out[x] = qRgba(mean(1), mean(2), mean(3), mean(0));
        std::fill_n(sum, 4, 0);
    }
}

QImage ShrunkWhole(const QImage& decoded, QSize target) {
    const QSize fits = ShrinkBoxes(decoded.size(), target).result;
    if (fits == decoded.size()) return decoded;
    const QImage::Format format =
        decoded.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    RowShrinker shrinker(decoded.size(), target, format);
    QImage row(decoded.width(), 1, format);
    for (int y = 0; y < decoded.height(); ++y) {
        row = decoded.copy(0, y, decoded.width(), 1).convertToFormat(format);
        shrinker.addRow(reinterpret_cast<const QRgb*>(row.constScanLine(0)));
    }
    QImage shrunk = shrinker.result();
    for (const QString& key : decoded.textKeys()) shrunk.setText(key, decoded.text(key));
    return shrunk;
}

}  // namespace platform
