#include "platform/picture/webp_picture.h"

#include "platform/picture/format_module.h"
#include "platform/picture/orientation.h"
#include "platform/picture/scaled_picture.h"

#include <utility>

namespace platform {
namespace {

class WebpPicture final : public ScaledPicture {
public:
    WebpPicture(PictureSource source, formats::WebpLayout layout)
        : ScaledPicture(layout.canvas), source_(std::move(source)), layout_(std::move(layout)) {}

protected:
    // The canvas at about the size asked. libwebp scales a lossy frame's
    // colour planes before it converts them, so a frame drawn much smaller
    // strays up to 10 levels from the frame scaled: it draws at twice the
    // size, and Qt smooths the rest.
    QImage decodeFor(QSize target, const std::stop_token& stop) const override {
        const formats::Table& table = Formats();
        PictureSource::Reading reading = source_.open();
        const FormatFile file(reading);
        return file.take(table.decodeWebp(file.file(), layout_, SamplingSize(layout_.canvas, target), stop));
    }

private:
    PictureSource source_;
    formats::WebpLayout layout_;
};

}  // namespace

PicturePtr LoadWebpPicture(const PictureSource& source, PictureSource::Reading& reading) {
    const formats::Table& table = Formats();
    const FormatFile file(reading);
    formats::WebpLayout layout = file.take(table.readWebpLayout(file.file()));
    const Orientation orientation = layout.orientation;
    return Upright(std::make_shared<WebpPicture>(source, std::move(layout)), orientation);
}

}  // namespace platform
