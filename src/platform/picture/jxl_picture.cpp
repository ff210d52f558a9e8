#include "platform/picture/jxl_picture.h"

#include "platform/picture/codec_module.h"
#include "platform/picture/orientation.h"
#include "platform/picture/scaled_picture.h"

#include <string_view>
#include <utility>

namespace platform {
namespace {

class JxlPicture final : public ScaledPicture {
public:
    JxlPicture(PictureSource source, QSize pixels) : ScaledPicture(pixels), source_(std::move(source)) {}

protected:
    // The stored pixels; the caller turns the scaled result.
    QImage decodeFor(QSize, const std::stop_token& stop) const override {
        const codecs::Table& codecs = Codecs();
        PictureSource::Reading reading = source_.open();
        return TaggedImage(codecs.jxlDecode(InputOf(reading, stop), kMaxDecodedBytes));
    }

private:
    PictureSource source_;
};

}  // namespace

bool LooksLikeJxl(Bytes bytes) {
    using namespace std::string_view_literals;
    // The second prefix begins with zero bytes, which the sv suffix keeps; read as a C string it
    // would end at the first.
    return StartsWith(bytes, "\xFF\x0A") || StartsWith(bytes, "\0\0\0\x0CJXL \r\n\x87\n"sv);
}

PicturePtr LoadJxlPicture(const PictureSource& source) {
    const codecs::Table& codecs = Codecs();
    PictureSource::Reading reading = source.open();
    const codecs::Header header = Checked(codecs.jxlHeader(InputOf(reading, {}), kMaxDecodedBytes));
    return Upright(std::make_shared<JxlPicture>(source, header.stored), FromExifOrientation(header.orientation));
}

}  // namespace platform
