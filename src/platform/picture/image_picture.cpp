#include "platform/picture/image_picture.h"

#include "platform/core/error.h"
#include "platform/picture/gif_decode.h"
#include "platform/picture/qt_reading.h"

namespace platform {

QImage ReadWholeImage(const QByteArray& bytes, const char* format, int index) {
    QtReading reading(bytes, format);
    if (index > 0 && !reading.reader.jumpToImage(index)) throw Error("The picture's data does not decode");
    const QSize size = reading.reader.size();
    if (size.isValid()) CheckDecodedSize(size);
    QImage image = reading.reader.read();
    if (image.isNull()) throw Error("The picture's data does not decode");
    return image;
}

namespace {

// A GIF's first picture, composed at each render at about the size shown.
class GifPicture final : public ScaledPicture {
public:
    // `bytes` shares the data `frame` reads, and keeps it.
    GifPicture(const QByteArray& bytes, const GifFirstFrame& frame)
        : ScaledPicture(frame.size()), bytes_(bytes), frame_(frame) {}

protected:
    QImage decodeFor(QSize target, const std::stop_token& stop) const override { return frame_.compose(target, stop); }

private:
    QByteArray bytes_;
    GifFirstFrame frame_;
};

}  // namespace

PicturePtr LoadGifPicture(const QByteArray& bytes) {
    return std::make_shared<GifPicture>(bytes, GifFirstFrame(BytesOf(bytes)));
}

PicturePtr PictureFromImage(const QImage& image) {
    if (image.isNull()) throw Error("The picture is empty");
    CheckDecodedSize(image.size());
    return std::make_shared<ImagePicture>(image);
}

}  // namespace platform
