#include "platform/picture/orientation.h"

#include <QTransform>

#include <algorithm>
#include <string_view>
#include <utility>

namespace platform {
namespace {

using namespace std::string_view_literals;

constexpr quint16 kOrientationTag = 0x0112;
constexpr quint16 kShortType = 3;

int ExifOrientationValue(Bytes exif) {
    const bool bigEndian = StartsWith(exif, "MM\0*"sv);
    if (!bigEndian && !StartsWith(exif, "II*\0"sv)) return 1;
    ByteReader reader(exif, 4);
    const auto u16 = [&] { return bigEndian ? reader.u16be() : reader.u16(); };
    // Directory offsets count from the byte-order mark, where this block starts, so the value is a
    // position as it stands: 08 00 00 00 after "II*\0" leads to byte 8.
    reader.seek(bigEndian ? reader.u32be() : reader.u32());
    const int entries = u16();
    for (int i = 0; i < entries && reader.ok(); ++i) {
        const int tag = u16();
        const int type = u16();
        reader.skip(4);  // the count
        // An entry is 12 bytes: tag 2, type 2, count 4, value field 4. A short sits in the field's
        // first two bytes in either byte order, so two are read and two skipped.
        const int value = u16();
        reader.skip(2);
        if (reader.ok() && tag == kOrientationTag && type == kShortType) return value;
    }
    return 1;
}

bool IsStandaloneMarker(int marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

class OrientedPicture final : public Picture {
public:
    OrientedPicture(PicturePtr stored, Orientation orientation)
        : stored_(std::move(stored)), orientation_(orientation) {}

    QSizeF naturalTwips() const override {
        const QSizeF stored = stored_->naturalTwips();
        return SwapsSides(orientation_) ? stored.transposed() : stored;
    }

    QImage render(QSize pixels, std::stop_token stop) const override {
        // With a quarter turn, a render at 300 x 400 asks the stored picture for 400 x 300.
        const QImage stored = stored_->render(SwapsSides(orientation_) ? pixels.transposed() : pixels, stop);
        return stored.isNull() ? stored : TurnUpright(stored, orientation_);
    }

    // The region is found in the stored picture, drawn there and turned.
    QImage renderRegion(QSize whole, QRect region, std::stop_token stop) const override {
        const bool swaps = SwapsSides(orientation_);
        const QSize stored = swaps ? whole.transposed() : whole;
        QRect part = region;
        if (swaps)
            part = QRect(region.y(), whole.width() - region.x() - region.width(), region.height(), region.width());
        if (orientation_.testFlag(QImageIOHandler::TransformationMirror))
            part.moveLeft(stored.width() - part.x() - part.width());
        if (orientation_.testFlag(QImageIOHandler::TransformationFlip))
            part.moveTop(stored.height() - part.y() - part.height());
        const QImage drawn = stored_->renderRegion(stored, part, stop);
        return drawn.isNull() ? drawn : TurnUpright(drawn, orientation_);
    }

private:
    PicturePtr stored_;
    Orientation orientation_;
};

}  // namespace

Orientation FromExifOrientation(int value) {
    switch (value) {
    case 2: return QImageIOHandler::TransformationMirror;
    case 3: return QImageIOHandler::TransformationRotate180;
    case 4: return QImageIOHandler::TransformationFlip;
    case 5: return QImageIOHandler::TransformationFlipAndRotate90;
    case 6: return QImageIOHandler::TransformationRotate90;
    case 7: return QImageIOHandler::TransformationMirrorAndRotate90;
    case 8: return QImageIOHandler::TransformationRotate270;
    default: return QImageIOHandler::TransformationNone;
    }
}

// A damaged tag never keeps a picture from showing: it is read as upright.
Orientation ExifOrientation(Bytes exif) { return FromExifOrientation(ExifOrientationValue(exif)); }

Orientation JpegOrientation(Bytes jpeg) {
    ByteReader reader(jpeg, 2);
    while (reader.u8() == 0xFF && reader.ok()) {
        const int marker = reader.u8();
        if (marker == 0xFF) {
            reader.seek(reader.pos() - 1);  // a fill byte: the next 0xFF starts the marker
            continue;
        }
        // These markers carry no length, so reading one would take the next marker for a size.
        if (IsStandaloneMarker(marker)) continue;
        if (marker == 0xDA || marker == 0xD9) break;
        const int length = reader.u16be();
        // The length counts its own two bytes: 16 leaves 14 of payload. The max keeps a damaged 0
        // or 1 from turning into a huge unsigned size.
        const Bytes segment = reader.bytes(static_cast<std::size_t>(std::max(length - 2, 0)));
        if (marker == 0xE1 && StartsWith(segment, "Exif\0\0"sv)) return ExifOrientation(Slice(segment, 6));
    }
    return QImageIOHandler::TransformationNone;
}

// Qt's 270-degree value is mirror, flip and the 90-degree flag together, so this one test covers
// EXIF values 5 to 8.
bool SwapsSides(Orientation orientation) { return orientation.testFlag(QImageIOHandler::TransformationRotate90); }

QImage TurnUpright(const QImage& stored, Orientation orientation) {
    if (orientation == QImageIOHandler::TransformationNone) return stored;
    // Qt's combined flags mean mirror and flip first, then the quarter turn; the other order would
    // give a different picture for values 5 and 7. For 8, mirroring both ways makes a half turn,
    // and 90 degrees more make 270.
    QImage image = stored.mirrored(orientation.testFlag(QImageIOHandler::TransformationMirror),
                                   orientation.testFlag(QImageIOHandler::TransformationFlip));
    if (SwapsSides(orientation)) image = image.transformed(QTransform().rotate(90));
    return image;
}

PicturePtr Upright(PicturePtr stored, Orientation orientation) {
    if (orientation == QImageIOHandler::TransformationNone) return stored;
    return std::make_shared<OrientedPicture>(std::move(stored), orientation);
}

}  // namespace platform
