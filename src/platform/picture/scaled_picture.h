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
    // Enlarged four times or more, the picture's pixels are drawn as squares
    // (pixel art stays crisp); below, smoothly.
    QImage renderRegion(QSize whole, QRect region, std::stop_token stop) const final;

protected:
    // An image of some pixels of the picture and the rectangle of natural
    // pixels it covers.
    struct Part {
        QImage image;
        QRectF covers;
    };

    QSize naturalPixels() const { return pixels_; }
    // An image of the picture at any size, preferably no larger than needed
    // for `target`; a null image means the data does not decode, or that the
    // stop was requested.
    virtual QImage decodeFor(QSize target, const std::stop_token& stop) const = 0;
    // The natural pixels `source` at any resolution, preferably no finer than
    // `target` asks for; a null image as for decodeFor. Here the picture is
    // decoded whole at its natural size and kept for the next part (a zoomed
    // view pans); kinds that can decode a part alone do so.
    virtual Part decodePart(QRect source, QSize target, const std::stop_token& stop) const;

private:
    QSize pixels_;
    mutable std::mutex mutex_;
    mutable QImage last_;
    mutable QImage whole_;  // the natural size, once a part was asked of it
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
