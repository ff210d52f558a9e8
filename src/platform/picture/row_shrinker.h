#pragma once

#include <QImage>
#include <QRgb>
#include <QSize>

#include <cstdint>
#include <vector>

namespace platform {

// Whole factors that shrink `source` to no less than `target` each way and
// less than twice it, and the size they shrink it to (the last box of a row
// or column may be narrower).
struct ShrinkBoxes {
    ShrinkBoxes(QSize source, QSize target);

    int factorX;
    int factorY;
    QSize result;
};

// Shrinks a picture by whole factors as its rows arrive, each result pixel
// the average of its box, so a large picture is reduced without ever being
// held whole. The result is no smaller than the target each way and less than
// twice it, for a smooth scale to finish.
class RowShrinker {
public:
    // Pixels come premultiplied, and the result is of `format` (RGB32 for opaque pictures).
    RowShrinker(QSize source, QSize target, QImage::Format format);

    // The next row, source.width() pixels; rows beyond the source's height are ignored.
    void addRow(const QRgb* row);
    // The picture so far; rows never given stay black.
    const QImage& result() const { return image_; }
    int rowsIn() const { return rowsIn_; }
    // Ends a picture whose rows stopped coming early: the box row begun is
    // averaged over the rows it has, and everything below it turns
    // transparent (the result takes an alpha channel for it).
    void endEarly();

private:
    void flushRow();

    QSize source_;
    ShrinkBoxes boxes_;
    QImage image_;
    std::vector<std::uint64_t> sums_;  // alpha, red, green, blue per result pixel of the row being built
    int rowsIn_ = 0;                   // source rows added so far
};

// A picture decoded whole, shrunk by whole factors towards `target` a row at
// a time, so the smooth scale that follows works on the small copy (it would
// first convert the whole one into its own format). Its text keys go with it.
QImage ShrunkWhole(const QImage& decoded, QSize target);

}  // namespace platform
