#include "platform/picture/png_picture.h"

#include "platform/core/error.h"
#include "platform/picture/format_module.h"
#include "platform/picture/orientation.h"
#include "platform/picture/pixel_budget.h"
#include "platform/picture/scaled_picture.h"

#include <utility>

namespace platform {
namespace {

class PngPicture final : public ScaledPicture {
public:
    PngPicture(PictureSource source, const formats::PngHead& head)
        : ScaledPicture(head.pixels), source_(std::move(source)), head_(head) {}

protected:
    QImage decodeFor(QSize target, const std::stop_token& stop) const override {
        const formats::Table& table = Formats();
        PictureSource::Reading reading = source_.open();
        const FormatFile file(reading);
        return file.take(table.decodePng(file.file(), head_, target, stop));
    }

private:
    PictureSource source_;
    formats::PngHead head_;
};

}  // namespace

PicturePtr LoadPngPicture(const PictureSource& source, PictureSource::Reading& reading) {
    const formats::Table& table = Formats();
    const FormatFile file(reading);
    const formats::PngHead head = file.take(table.readPngHead(file.file()));
    const std::int64_t pixels = std::int64_t{head.pixels.width()} * head.pixels.height();
    if (ClaimsFarMorePixelsThanItsBytes(pixels, reading.size()))
        throw Error("The PNG's data is far too short for its picture");
    if (head.interlaced) CheckDecodedSize(head.pixels);
    return Upright(std::make_shared<PngPicture>(source, head), head.orientation);
}

}  // namespace platform
