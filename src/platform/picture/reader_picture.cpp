#include "platform/picture/reader_picture.h"

#include "platform/core/error.h"
#include "platform/picture/orientation.h"
#include "platform/picture/qt_reading.h"
#include "platform/picture/scaled_picture.h"

#include <utility>

namespace platform {
namespace {

class ReaderPicture final : public ScaledPicture {
public:
    ReaderPicture(PictureSource source, const char* format, QSize pixels)
        : ScaledPicture(pixels), source_(std::move(source)), format_(format) {}

protected:
    // Qt's readers give no way to stop a decode under way; it is not started
    // once the stop is requested.
    QImage decodeFor(QSize, const std::stop_token& stop) const override {
        if (stop.stop_requested()) return {};
        QtReading reading(source_.open().readAll(), format_);
        return reading.reader.read();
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
