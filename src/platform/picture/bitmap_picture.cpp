#include "platform/picture/bitmap_picture.h"

#include "platform/core/error.h"
#include "platform/dib/dib_decode.h"
#include "platform/picture/scaled_picture.h"

#include <limits>
#include <utility>

namespace platform {
namespace {

QSize PixelSize(const DibLayout& layout) {
    constexpr std::int64_t kMaxSide = std::numeric_limits<int>::max();
    if (layout.width > kMaxSide || layout.height > kMaxSide) throw Error("The bitmap's size is not valid");
    return {static_cast<int>(layout.width), static_cast<int>(layout.height)};
}

// A file that ends before its picture does is broken, of every kind; only
// the last row may lack its padding. RLE streams end where they say.
void CheckPixelsPresent(const DibLayout& layout, Bytes view) {
    if (layout.encoding != DibEncoding::Plain) return;
    const std::int64_t lastRow = (layout.width * layout.bitCount + 7) / 8;
    const std::int64_t after = static_cast<std::int64_t>(view.size()) - layout.pixelOffset - lastRow;
    if (after < 0 || after / layout.stride() < layout.height - 1) throw Error("The bitmap's file ends before its picture does");
}

class BitmapPicture final : public ScaledPicture {
public:
    BitmapPicture(QByteArray bytes, const DibLayout& layout)
        : ScaledPicture(PixelSize(layout)), bytes_(std::move(bytes)), layout_(layout) {}

protected:
    QImage decodeFor(QSize target, const std::stop_token&) const override {
        const Bytes pixels = Slice(BytesOf(bytes_), static_cast<std::uint64_t>(layout_.pixelOffset));
        return DecodeDib(layout_, pixels, SamplingSize(naturalPixels(), target));
    }

private:
    QByteArray bytes_;
    DibLayout layout_;
};

}  // namespace

PicturePtr LoadBitmapPicture(const QByteArray& bytes, bool hasFileHeader) {
    const Bytes view = BytesOf(bytes);
    const DibLayout layout = hasFileHeader ? ParseBitmapFile(view) : ParseHeaderlessDib(view);
    CheckPixelsPresent(layout, view);
    return std::make_shared<BitmapPicture>(bytes, layout);
}

}  // namespace platform
