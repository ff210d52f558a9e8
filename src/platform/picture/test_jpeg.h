#pragma once

#include <QByteArray>
#include <QImage>
#include <QRgb>
#include <QSize>
#include <QString>

#include <functional>

// A JPEG writer for the tests, through libjpeg itself, for the codings Qt's
// writer does not offer.
namespace test_jpeg {

enum class Coding { Baseline, Progressive, Arithmetic };
// The chroma's sampling: halved both ways, halved across, or full.
enum class Sampling { Half, HalfAcross, Full };

QByteArray WriteJpeg(const QImage& image, Coding coding, int quality = 90, Sampling sampling = Sampling::Half);

// Writes a JPEG of `size` to a file, row by row, each asked of `row(y)`, so
// a huge picture is never held whole (a progressive one is, by libjpeg).
bool WriteJpegFile(const QString& path, QSize size, Coding coding, const std::function<const QRgb*(int y)>& row);

// A grey JPEG of one level, written row by row (a progressive one is held
// whole by libjpeg as it is written: two bytes a pixel).
QByteArray WriteGreyJpeg(QSize size, int grey, Coding coding);

struct Cmyk {
    unsigned char c, m, y, k;
};
// A CMYK JPEG of one colour, with Adobe's marker; the values are stored as given.
QByteArray WriteCmykJpeg(QSize size, Cmyk colour);

// The JPEG with the size its frame header states changed.
QByteArray WithFrameSize(QByteArray jpeg, int width, int height);

}  // namespace test_jpeg
