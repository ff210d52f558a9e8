#include "platform/picture/scaled_picture.h"

#include "platform/core/error.h"
#include "platform/picture/colour_space.h"

namespace platform {
namespace {

// Sides of up to 2^31 - 1 each: their product, not four times it, fits in 64 bits.
bool WithinTheBound(QSize pixels) { return std::int64_t{pixels.width()} * pixels.height() <= kMaxDecodedBytes / 4; }

QImage::Format ShownFormat(const QImage& image) {
    return image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
}

}  // namespace

void CheckDecodedSize(QSize pixels) {
    if (!WithinTheBound(pixels)) throw Error("The picture is too large to draw at this size");
}

QSize SamplingSize(QSize source, QSize target) {
    const QSize doubled = source.boundedTo(target.boundedTo(QSize(1 << 29, 1 << 29)) * 2);
    return WithinTheBound(doubled) ? doubled : source.boundedTo(target);
}

// Qt's smooth shrink averages every source pixel under each target pixel, so
// a thin line or fine text is shown faint rather than dropped.
QImage ScaleExactly(const QImage& image, QSize target) {
    QImage scaled = image;
    if (scaled.size() != target) scaled = scaled.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage shown = scaled.convertToFormat(ShownFormat(scaled));
    shown.setDevicePixelRatio(1);  // these are device pixels; the caller says how dense they are
    return shown;
}

QSizeF ScaledPicture::naturalTwips() const {
    return QSizeF(pixels_.width() * double{kTwipsPerPixel}, pixels_.height() * double{kTwipsPerPixel});
}

QImage ScaledPicture::render(QSize pixels, std::stop_token stop) const {
    if (pixels.isEmpty()) return {};
    CheckDecodedSize(pixels);
    {
        const std::lock_guard lock(mutex_);
        if (!last_.isNull() && last_.size() == pixels) return last_;
    }
    const QImage decoded = decodeFor(pixels, stop);
    if (stop.stop_requested()) return {};
    if (decoded.isNull()) throw Error("The picture's data does not decode");
    QImage image = InSrgb(ScaleExactly(decoded, pixels));
    if (image.isNull()) throw Error("Out of memory drawing the picture");
    const std::lock_guard lock(mutex_);
    last_ = image;
    return image;
}

}  // namespace platform
