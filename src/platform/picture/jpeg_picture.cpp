#include "platform/picture/jpeg_picture.h"

#include "platform/picture/jpeg_decoder.h"
#include "platform/picture/orientation.h"
#include "platform/picture/scaled_picture.h"

#include <algorithm>

namespace platform {
namespace {

// Where the orientation is looked for: the segments before the first scan.
constexpr std::int64_t kMaxHeaderBytes = std::int64_t{4} << 20;

class JpegPicture final : public ScaledPicture {
public:
    JpegPicture(PictureSource source, QSize pixels) : ScaledPicture(pixels), source_(std::move(source)) {}

protected:
    QImage decodeFor(QSize target, const std::stop_token& stop) const override {
        PictureSource::Reading reading = source_.open();
        return DecodeJpeg(reading, target, stop);
    }

private:
    PictureSource source_;
};

}  // namespace

PicturePtr LoadJpegPicture(const PictureSource& source, PictureSource::Reading& reading) {
    const JpegHeader header = ReadJpegHeader(reading);
    CheckJpegPlausible(header, JpegMemoryBound());
    QByteArray head(static_cast<qsizetype>(std::min(header.headerBytes, kMaxHeaderBytes)), Qt::Uninitialized);
    head.resize(static_cast<qsizetype>(reading.read(0, head.data(), head.size())));
    return Upright(std::make_shared<JpegPicture>(source, header.pixels), JpegOrientation(BytesOf(head)));
}

}  // namespace platform
