#pragma once

#include "platform/picture/scaled_picture.h"

#include <QByteArray>

namespace platform {

// A picture decoded whole when loaded, for the small formats; renders scale
// the kept image.
class ImagePicture final : public ScaledPicture {
public:
    explicit ImagePicture(const QImage& image) : ScaledPicture(image.size()), image_(image) {}

    QSizeF naturalTwips() const override { return image_.deviceIndependentSize() * kTwipsPerPixel; }

protected:
    QImage decodeFor(QSize, const std::stop_token&) const override { return image_; }

private:
    QImage image_;
};

// Decodes a whole image of this Qt format (the index-th image in the file) or
// raises Error; one larger than the memory bound is refused before decoding.
QImage ReadWholeImage(const QByteArray& bytes, const char* format, int index = 0);

// The first frame of a GIF, checked now and composed at each render.
PicturePtr LoadGifPicture(const QByteArray& bytes);

// A picture of an image already in memory (the program's own artwork). Its
// natural size is the image's size in device-independent pixels, so a 2x
// image of a 16 x 16 icon measures 240 x 240 twips and draws sharp at 2x.
PicturePtr PictureFromImage(const QImage& image);

}  // namespace platform
