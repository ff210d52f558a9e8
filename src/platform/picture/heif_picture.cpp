#include "platform/picture/heif_picture.h"

#include "platform/core/error.h"
#include "platform/picture/colour_space.h"
#include "platform/picture/heif_boxes.h"
#include "platform/picture/scaled_picture.h"

#include <QColorSpace>

#include <libheif/heif.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace platform {
namespace {

// More than any codec pads a picture by (HEVC and AV1 code whole blocks of at
// most 128 pixels a side).
constexpr int kCodedPadding = 256;

struct HeifFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
    void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
    void operator()(heif_color_profile_nclx* profile) const { heif_nclx_color_profile_free(profile); }
    void operator()(heif_image* image) const { heif_image_release(image); }
};
using Context = std::unique_ptr<heif_context, HeifFree>;
using Handle = std::unique_ptr<heif_image_handle, HeifFree>;

void Check(heif_error error) {
    if (error.code != heif_error_Ok) throw Error("The HEIF picture does not decode");
}

// The file parsed in place: the bytes must outlive the context.
Context Open(const QByteArray& bytes) {
    Context context(heif_context_alloc());
    if (!context) throw Error("Out of memory reading the HEIF picture");
    Check(heif_context_read_from_memory_without_copy(context.get(), bytes.constData(), static_cast<size_t>(bytes.size()),
                                                     nullptr));
    return context;
}

Handle PrimaryImage(heif_context* context) {
    heif_image_handle* handle = nullptr;
    Check(heif_context_get_primary_image_handle(context, &handle));
    return Handle(handle);
}

QSize ShownSize(const heif_image_handle* handle) {
    return {heif_image_handle_get_width(handle), heif_image_handle_get_height(handle)};
}

// The smallest thumbnail at least as large as the target each way, if any;
// one no smaller than the picture itself is no thumbnail.
Handle CoveringThumbnail(const heif_image_handle* primary, QSize target) {
    const int count = heif_image_handle_get_number_of_thumbnails(primary);
    std::vector<heif_item_id> ids(static_cast<size_t>(std::max(count, 0)));
    heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), count);
    Handle best;
    for (const heif_item_id id : ids) {
        heif_image_handle* thumbnail = nullptr;
        if (heif_image_handle_get_thumbnail(primary, id, &thumbnail).code != heif_error_Ok) continue;
        Handle candidate(thumbnail);
        const QSize size = ShownSize(thumbnail);
        const bool covers = size.width() >= target.width() && size.height() >= target.height();
        const QSize whole = ShownSize(primary);
        const bool smaller = size.width() <= whole.width() && size.height() <= whole.height() && size != whole;
        if (covers && smaller && (!best || size.width() < ShownSize(best.get()).width())) best = std::move(candidate);
    }
    return best;
}

// Phones tag their wide-gamut pictures either with an ICC profile or with
// nclx code points; of the latter, Display P3 is the one that differs from sRGB
// in practice (its transfer is sRGB's).
void TagWithColourProfile(QImage& image, const heif_image_handle* handle) {
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type == heif_color_profile_type_rICC || type == heif_color_profile_type_prof) {
        QByteArray profile(static_cast<qsizetype>(heif_image_handle_get_raw_color_profile_size(handle)), Qt::Uninitialized);
        if (heif_image_handle_get_raw_color_profile(handle, profile.data()).code == heif_error_Ok)
            TagWithIccProfile(image, profile);
        return;
    }
    // libheif may hand out a profile along with an error: it is ours to free either way.
    heif_color_profile_nclx* raw = nullptr;
    const bool read = heif_image_handle_get_nclx_color_profile(handle, &raw).code == heif_error_Ok;
    const std::unique_ptr<heif_color_profile_nclx, HeifFree> nclx(raw);
    if (read && nclx && nclx->color_primaries == heif_color_primaries_SMPTE_EG_432_1) image.setColorSpace(QColorSpace::DisplayP3);
}

// Decodes into 8-bit RGB(A) and wraps libheif's pixels without copying them.
// libheif may hand out an image along with an error, and Qt takes no image
// whose plane it refuses: until the QImage holds it, the image is ours to free.
QImage Decode(const heif_image_handle* handle) {
    const std::unique_ptr<heif_decoding_options, HeifFree> options(heif_decoding_options_alloc());
    options->convert_hdr_to_8bit = 1;
    const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;
    heif_image* raw = nullptr;
    const heif_error error = heif_decode_image(handle, &raw, heif_colorspace_RGB,
                                               alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                                               options.get());
    std::unique_ptr<heif_image, HeifFree> decoded(raw);
    Check(error);
    int stride = 0;
    const uint8_t* pixels = heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    QImage image(pixels, heif_image_get_width(decoded.get(), heif_channel_interleaved),
                 heif_image_get_height(decoded.get(), heif_channel_interleaved), stride,
                 alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888,
                 [](void* held) { heif_image_release(static_cast<heif_image*>(held)); }, decoded.get());
    if (!pixels || image.isNull()) throw Error("The HEIF picture does not decode");
    decoded.release();
    TagWithColourProfile(image, handle);
    return image;
}

class HeifPicture final : public ScaledPicture {
public:
    HeifPicture(PictureSource source, QSize pixels) : ScaledPicture(pixels), source_(std::move(source)) {}

protected:
    // libheif cannot be stopped inside a decode: the stop is checked before it.
    // A grid states its own size apart from the one checked when loading, and
    // libheif allocates it whole: no side may exceed the checked picture's, but
    // for the padding a codec adds before the picture is cropped to its size.
    QImage decodeFor(QSize target, const std::stop_token& stop) const override {
        if (stop.stop_requested()) return {};
        const QByteArray bytes = source_.open().readAll();
        const Context context = Open(bytes);
        const QSize pixels = naturalPixels();
        heif_context_set_maximum_image_size_limit(context.get(), std::max(pixels.width(), pixels.height()) + kCodedPadding);
        const Handle primary = PrimaryImage(context.get());
        const Handle thumbnail = CoveringThumbnail(primary.get(), target);
        return Decode(thumbnail ? thumbnail.get() : primary.get());
    }

private:
    PictureSource source_;
};

bool IsHeifBrand(Bytes brand) {
    for (const char* known : {"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs", "mif1", "msf1", "avif", "avis"})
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
    const Context context = Open(bytes);
    const QSize pixels = ShownSize(PrimaryImage(context.get()).get());
    if (pixels.isEmpty()) throw Error("The HEIF picture's size is not valid");
    CheckDecodedSize(pixels);
    if (const std::optional<QSize> grid = PrimaryGridSize(BytesOf(bytes))) CheckDecodedSize(*grid);
    return std::make_shared<HeifPicture>(source, pixels);
}

}  // namespace platform
