#include "platform/picture/heif_picture.h"

#include "platform/core/error.h"
#include "platform/picture/codec_module.h"
#include "platform/picture/heif_boxes.h"
#include "platform/picture/scaled_picture.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace platform {
namespace {

bool ReadFully(PictureSource::Reading& reading, std::int64_t offset, void* into, std::int64_t length) {
    try {
        return reading.read(offset, into, length) == length;
    } catch (const Error&) { return false; }
}

// More than any codec pads a picture by (HEVC and AV1 code whole blocks of at
// most 128 pixels a side).
constexpr int kCodedPadding = 256;

class HeifPicture final : public ScaledPicture {
public:
    HeifPicture(PictureSource source, QSize pixels) : ScaledPicture(pixels), source_(std::move(source)) {}

protected:
    // libheif cannot be told to stop, but it reads a grid's tiles as it
    // decodes them: once the stop is requested the file ends for it, so the
    // decode ends at the next tile. A grid states its own size apart from
    // the one checked when loading, and libheif allocates it whole: no side
    // may exceed the checked picture's, but for the padding a codec adds
    // before the picture is cropped to its size.
    QImage decodeFor(QSize target, const std::stop_token& stop) const override {
        if (stop.stop_requested()) return {};
        const codecs::Table& codecs = Codecs();
        const QSize pixels = naturalPixels();
        PictureSource::Reading reading = source_.open();
        const codecs::Input input{reading.size(),
                                  [&](std::int64_t offset, void* into, std::int64_t length) {
                                      return ReadFully(reading, offset, into, length);
                                  },
                                  stop};
        codecs::Decoded decoded =
            codecs.heifDecode(input, target, std::max(pixels.width(), pixels.height()) + kCodedPadding);
        if (stop.stop_requested()) return {};
        return TaggedImage(std::move(decoded));
    }

private:
    PictureSource source_;
};

bool IsHeifBrand(Bytes brand) {
    for (const char* known :
         {"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs", "mif1", "msf1", "avif", "avis"})
        if (StartsWith(brand, known)) return true;
    return false;
}

}  // namespace

// The ftyp box: its major brand, a minor version, then compatible brands.
bool LooksLikeHeif(Bytes bytes) {
    const std::uint32_t boxSize = ByteReader(bytes).u32be();
    if (!StartsWith(Slice(bytes, 4), "ftyp") || boxSize < 16 || boxSize > bytes.size()) return false;
    for (std::size_t at = 8; at + 4 <= boxSize; at += at == 8 ? 8 : 4)
        if (IsHeifBrand(Slice(bytes, at, 4))) return true;
    return false;
}

PicturePtr LoadHeifPicture(const PictureSource& source, const QByteArray& bytes) {
    const QSize pixels = Checked(Codecs().heifHeader(bytes)).stored;
    if (pixels.isEmpty()) throw Error("The HEIF picture's size is not valid");
    CheckDecodedSize(pixels);
    if (const std::optional<QSize> grid = PrimaryGridSize(BytesOf(bytes))) CheckDecodedSize(*grid);
    if (!DerivedImagesResolve(BytesOf(bytes))) throw Error("The HEIF picture is made of parts of an unknown kind");
    return std::make_shared<HeifPicture>(source, pixels);
}

}  // namespace platform
