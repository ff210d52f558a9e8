#pragma once

#include "platform/picture_type/picture.h"

#include <mutex>

namespace platform {

// A picture of pixels. Subclasses decode at a size of their choosing close to
// the one asked for; this class checks the request against the memory bound,
// scales the result to the exact size and keeps the last rendering.
class ScaledPicture : public Picture {
public:
    explicit ScaledPicture(QSize pixels) : pixels_(pixels) {}

    QSizeF naturalTwips() const override;
    QImage render(QSize pixels, std::stop_token stop) const final;

protected:
    QSize naturalPixels() const { return pixels_; }
    // An image of the picture at any size, preferably no larger than needed
    // for `target`; a null image means the data does not decode, or that the
    // stop was requested.
    virtual QImage decodeFor(QSize target, const std::stop_token& stop) const = 0;

private:
    QSize pixels_;
    mutable std::mutex mutex_;
    mutable QImage last_;
};

// Twips per pixel of bitmaps.
inline constexpr int kTwipsPerPixel = 15;

// Raises Error when an image of this size would exceed kMaxDecodedBytes.
void CheckDecodedSize(QSize pixels);

// The size to decode a `source`-sized picture at when it is shown at
// `target`: at most twice the target each way, so smoothing the rest down
// stays cheap, never larger than the source, and within the memory bound.
QSize SamplingSize(QSize source, QSize target);

// Scales an image to exactly `target` pixels, averaging when it shrinks.
QImage ScaleExactly(const QImage& image, QSize target);

}  // namespace platform
