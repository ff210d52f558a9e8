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

PicturePtr LoadGifPicture(const QByteArray& bytes) { return std::make_shared<ImagePicture>(DecodeGif(BytesOf(bytes))); }

PicturePtr PictureFromImage(const QImage& image) {
    if (image.isNull()) throw Error("The picture is empty");
    CheckDecodedSize(image.size());
    return std::make_shared<ImagePicture>(image);
}

}  // namespace platform
