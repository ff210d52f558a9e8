#include "platform/picture/tiff_picture.h"

#include "platform/picture/format_module.h"
#include "platform/picture/orientation.h"
#include "platform/picture/scaled_picture.h"

#include <utility>

namespace platform {
namespace {

class TiffPicture final : public ScaledPicture {
public:
    TiffPicture(PictureSource source, formats::TiffHead head)
        : ScaledPicture(head.pixels), source_(std::move(source)), head_(std::move(head)) {}

protected:
    QImage decodeFor(QSize target, const std::stop_token& stop) const override {
        const formats::Table& table = Formats();
        PictureSource::Reading reading = source_.open();
        const FormatFile file(reading);
        return file.take(table.decodeTiff(file.file(), head_, target, stop));
    }

private:
    PictureSource source_;
    formats::TiffHead head_;
};

}  // namespace

PicturePtr LoadTiffPicture(const PictureSource& source, PictureSource::Reading& reading) {
    const formats::Table& table = Formats();
    const FormatFile file(reading);
    formats::TiffHead head = file.take(table.readTiffHead(file.file()));
    const Orientation orientation = FromExifOrientation(head.orientation);
    return Upright(std::make_shared<TiffPicture>(source, std::move(head)), orientation);
}

}  // namespace platform
