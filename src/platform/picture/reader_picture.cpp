#include "platform/picture/reader_picture.h"

#include "platform/core/error.h"
#include "platform/picture/orientation.h"
#include "platform/picture/qt_reading.h"
#include "platform/picture/scaled_picture.h"

#include <QIODevice>
#include <QImageReader>

#include <stop_token>
#include <utility>

namespace platform {
namespace {

// The source as a device Qt's readers read and seek in as they ask, so a
// decode holds no more of the file than the reader itself keeps. Qt's
// readers cannot be told to stop, but they give up at a failed read: once
// the stop is requested every read fails, and the PNG and TIFF readers,
// which read as they decode, abandon the decode within a few rows.
class ReadingDevice final : public QIODevice {
public:
    ReadingDevice(PictureSource::Reading& reading, const std::stop_token& stop) : reading_(reading), stop_(stop) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return reading_.size(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        if (stop_.stop_requested()) return -1;
        try {
            return reading_.read(pos(), data, maxSize);
        } catch (const Error&) { return -1; }
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    PictureSource::Reading& reading_;
    const std::stop_token& stop_;
};

class ReaderPicture final : public ScaledPicture {
public:
    ReaderPicture(PictureSource source, const char* format, QSize pixels)
        : ScaledPicture(pixels), source_(std::move(source)), format_(format) {}

protected:
    QImage decodeFor(QSize, const std::stop_token& stop) const override {
        if (stop.stop_requested()) return {};
        PictureSource::Reading reading = source_.open();
        ReadingDevice device(reading, stop);
        QImageReader reader(&device, format_);
        HoldToOurBound(reader);
        return reader.read();
    }

private:
    PictureSource source_;
    const char* format_;
};

// The stored size, checked against the bound, and the orientation; the
// decode leaves the pixels as stored.
PicturePtr LoadReaderPicture(const PictureSource& source, const QByteArray& bytes, const char* format) {
    QtReading reading(bytes, format);
    const QSize pixels = reading.reader.size();
    if (pixels.isEmpty()) throw Error("The picture's header does not decode");
    CheckDecodedSize(pixels);
    return Upright(std::make_shared<ReaderPicture>(source, format, pixels), reading.reader.transformation());
}

}  // namespace

PicturePtr LoadPngPicture(const PictureSource& source, const QByteArray& bytes) {
    return LoadReaderPicture(source, bytes, "png");
}
PicturePtr LoadTiffPicture(const PictureSource& source, const QByteArray& bytes) {
    return LoadReaderPicture(source, bytes, "tiff");
}

}  // namespace platform
