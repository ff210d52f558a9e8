#include "platform/picture/jpeg_picture.h"

#include "platform/picture/jpeg_decoder.h"
#include "platform/picture/orientation.h"
#include "platform/picture/scaled_picture.h"

#include <algorithm>
#include <cmath>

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
    // Only the blocks under the part are transformed, at the smallest of
    // libjpeg's eighths that still gives the detail asked for.
    Part decodePart(QRect source, QSize target, const std::stop_token& stop) const override {
        const auto ratio = std::max(static_cast<double>(target.width()) / source.width(),
                                    static_cast<double>(target.height()) / source.height());
        const auto eighths = static_cast<unsigned>(std::clamp(std::ceil(ratio * 8 - 1e-9), 1.0, 8.0));
        const QSize scaled = JpegScaledSize(naturalPixels(), eighths);
        const auto down = [eighths](int side) { return static_cast<int>(std::int64_t{side} * eighths / 8); };
        const auto up = [eighths](int side) { return static_cast<int>((std::int64_t{side} * eighths + 7) / 8); };
        const QRect region = QRect(QPoint(down(source.left()), down(source.top())),
                                   QPoint(up(source.right() + 1) - 1, up(source.bottom() + 1) - 1)) &
                             QRect(QPoint(), scaled);
        PictureSource::Reading reading = source_.open();
        const double unit = 8.0 / eighths;
        return {DecodeJpegRegion(reading, eighths, region, stop),
                QRectF(region.x() * unit, region.y() * unit, region.width() * unit, region.height() * unit)};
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
