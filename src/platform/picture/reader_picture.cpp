#include "platform/picture/reader_picture.h"

#include "platform/core/error.h"
#include "platform/picture/orientation.h"
#include "platform/picture/qt_reading.h"
#include "platform/picture/scaled_picture.h"

#include <QIODevice>
#include <QImageReader>

#include <utility>

namespace platform {
namespace {

// The source as a device Qt's readers read and seek in as they ask, so a
// decode holds no more of the file than the reader itself keeps.
class ReadingDevice final : public QIODevice {
public:
    explicit ReadingDevice(PictureSource::Reading& reading) : reading_(reading) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return reading_.size(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        try {
            return reading_.read(pos(), data, maxSize);
        } catch (const Error&) { return -1; }
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    PictureSource::Reading& reading_;
};

class ReaderPicture final : public ScaledPicture {
public:
    ReaderPicture(PictureSource source, const char* format, QSize pixels)
        : ScaledPicture(pixels), source_(std::move(source)), format_(format) {}

protected:
    // Qt's readers give no way to stop a decode under way; it is not started
    // once the stop is requested.
    QImage decodeFor(QSize, const std::stop_token& stop) const override {
        if (stop.stop_requested()) return {};
        PictureSource::Reading reading = source_.open();
        ReadingDevice device(reading);
        QImageReader reader(&device, format_);
        HoldToOurBound(reader);
        return reader.read();
    }

private:
    PictureSource source_;
    const char* format_;
};

// The stored size, checked against the bound, and the orientation; the
// decode leaves the pixels as stored. Qt's WebP reader reports no
// orientation, so a WebP's is read from its EXIF chunk.
PicturePtr LoadReaderPicture(const PictureSource& source, const QByteArray& bytes, const char* format) {
    QtReading reading(bytes, format);
    const QSize pixels = reading.reader.size();
    if (pixels.isEmpty()) throw Error("The picture's header does not decode");
    CheckDecodedSize(pixels);
    const Orientation orientation =
        qstrcmp(format, "webp") == 0 ? WebpOrientation(BytesOf(bytes)) : reading.reader.transformation();
    return Upright(std::make_shared<ReaderPicture>(source, format, pixels), orientation);
}

}  // namespace

PicturePtr LoadPngPicture(const PictureSource& source, const QByteArray& bytes) {
    return LoadReaderPicture(source, bytes, "png");
}
PicturePtr LoadWebpPicture(const PictureSource& source, const QByteArray& bytes) {
    return LoadReaderPicture(source, bytes, "webp");
}
PicturePtr LoadTiffPicture(const PictureSource& source, const QByteArray& bytes) {
    return LoadReaderPicture(source, bytes, "tiff");
}

}  // namespace platform
