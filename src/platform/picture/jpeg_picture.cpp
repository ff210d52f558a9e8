#include "platform/picture/jpeg_picture.h"

#include "platform/core/error.h"
#include "platform/picture/jpeg_frame.h"
#include "platform/picture/qt_reading.h"
#include "platform/picture/scaled_picture.h"

#include <utility>

namespace platform {
namespace {

class JpegPicture final : public ScaledPicture {
public:
    JpegPicture(QByteArray bytes, QSize pixels) : ScaledPicture(pixels), bytes_(std::move(bytes)) {}

protected:
    QImage decodeFor(QSize target, const std::stop_token&) const override {
        const QSize natural = naturalPixels();
        const QSize wanted = natural.boundedTo(target);
        QtReading reading(bytes_, "jpeg");
        if (wanted != natural) reading.reader.setScaledSize(wanted);
        return reading.reader.read();
    }

private:
    QByteArray bytes_;
};

}  // namespace

PicturePtr LoadJpegPicture(const QByteArray& bytes) {
    // Scaled decoding bounds the output, not what the decoder holds meanwhile.
    if (ReadJpegFrame(BytesOf(bytes)).wholeImageBytes > kMaxDecodedBytes) throw Error("The JPEG is too large to decode");
    QtReading reading(bytes, "jpeg");
    const QSize pixels = reading.reader.size();
    if (pixels.isEmpty()) throw Error("The JPEG's header does not decode");
    return std::make_shared<JpegPicture>(bytes, pixels);
}

}  // namespace platform
