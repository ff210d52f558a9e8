#include "platform/picture/scaled_picture.h"

#include "platform/core/error.h"
#include "platform/picture/colour_space.h"

#include <QPainter>

#include <cmath>

namespace platform {
namespace {

// Sides of up to 2^31 - 1 each: their product, not four times it, fits in 64 bits.
bool WithinTheBound(QSize pixels) { return std::int64_t{pixels.width()} * pixels.height() <= kMaxDecodedBytes / 4; }

QImage::Format ShownFormat(const QImage& image) {
    return image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
}

}  // namespace

void CheckDecodedSize(QSize pixels) {
    if (!WithinTheBound(pixels)) throw TooLargeError(pixels.width(), pixels.height(), kMaxDecodedBytes);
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

// The natural pixels under the region are decoded and drawn into its place:
// shrunk by averaging, or enlarged with one more pixel on each side for the
// smoothing.
QImage ScaledPicture::renderRegion(QSize whole, QRect region, std::stop_token stop) const {
    const QRect all(QPoint(), whole);
    region &= all;
    if (region.isEmpty()) return {};
    const double kx = static_cast<double>(whole.width()) / pixels_.width();
    const double ky = static_cast<double>(whole.height()) / pixels_.height();
    const bool enlarged = kx > 1 || ky > 1;
    if (region == all && !enlarged) return render(whole, stop);
    CheckDecodedSize(region.size());
    const QRectF under(region.x() / kx, region.y() / ky, region.width() / kx, region.height() / ky);
    const QRect source =
        under.toAlignedRect().adjusted(-enlarged, -enlarged, enlarged, enlarged) & QRect(QPoint(), pixels_);
    const QSize target(static_cast<int>(std::ceil(source.width() * kx)),
                       static_cast<int>(std::ceil(source.height() * ky)));
    const Part part = decodePart(source, target, stop);
    if (stop.stop_requested()) return {};
    if (part.image.isNull()) throw Error("The picture's data does not decode");
    const QRectF place(part.covers.x() * kx - region.x(), part.covers.y() * ky - region.y(), part.covers.width() * kx,
                       part.covers.height() * ky);
    QImage image = InSrgb(part.image);
    QImage shown(region.size(), ShownFormat(image));
    if (shown.isNull()) throw Error("Out of memory drawing the picture");
    shown.fill(Qt::transparent);
    QPainter painter(&shown);
    if (enlarged) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, kx < 4 || ky < 4);
        painter.drawImage(place, image);
    } else {
        const QRect placed = place.toRect();
        painter.drawImage(placed.topLeft(), ScaleExactly(image, placed.size()));
    }
    return shown;
}

ScaledPicture::Part ScaledPicture::decodePart(QRect source, QSize, const std::stop_token& stop) const {
    QImage whole;
    {
        const std::lock_guard lock(mutex_);
        whole = whole_;
    }
    if (whole.isNull()) {
        whole = decodeFor(pixels_, stop);
        if (whole.isNull()) return {};
        if (whole.size() != pixels_) whole = ScaleExactly(whole, pixels_);
        const std::lock_guard lock(mutex_);
        whole_ = whole;
    }
    return {whole.copy(source), QRectF(source)};
}

}  // namespace platform
