#include "platform/picture/codec_parts.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace platform::codecs {
namespace {

struct HeifFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
    void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
    void operator()(heif_color_profile_nclx* profile) const { heif_nclx_color_profile_free(profile); }
    void operator()(heif_image* image) const { heif_image_release(image); }
};
using Context = std::unique_ptr<heif_context, HeifFree>;
using Handle = std::unique_ptr<heif_image_handle, HeifFree>;

constexpr char kDoesNotDecode[] = "The HEIF picture does not decode";
constexpr char kCannotBeRead[] = "The HEIF picture file cannot be read";

void Check(heif_error error) {
    if (error.code != heif_error_Ok) throw Failure{kDoesNotDecode};
}

Context NewContext() {
    Context context(heif_context_alloc());
    if (!context) throw Failure{"Out of memory reading the HEIF picture"};
    return context;
}

// libheif's reader of an Input: libheif reads the boxes when it opens the
// file, and each coded image (each tile of a grid) when it decodes it,
// asking first whether the file reaches that far. It asserts that a read it
// asked for succeeds, so a failed one gives zeros and is reported after the
// decode; a stop makes the file end, which libheif reports as an error.
class InputReader {
public:
    explicit InputReader(const Input& input) : input_(input) {}
    static const heif_reader kReader;
    bool failed() const { return failed_; }

private:
    static InputReader& Of(void* userdata) { return *static_cast<InputReader*>(userdata); }
    static int64_t Position(void* userdata) { return Of(userdata).position_; }
    static int Read(void* into, size_t size, void* userdata) {
        InputReader& reader = Of(userdata);
        const auto length = static_cast<std::int64_t>(size);
        if (length > reader.input_.size - reader.position_ || !reader.input_.read(reader.position_, into, length)) {
            std::memset(into, 0, size);
            reader.failed_ = true;
        }
        reader.position_ += length;
        return 0;
    }
    static int Seek(int64_t position, void* userdata) {
        InputReader& reader = Of(userdata);
        if (position < 0 || position > reader.input_.size) return 1;
        reader.position_ = position;
        return 0;
    }
    static heif_reader_grow_status WaitForSize(int64_t target, void* userdata) {
        const InputReader& reader = Of(userdata);
        const bool ends = target > reader.input_.size || reader.failed_ || reader.input_.stop.stop_requested();
        return ends ? heif_reader_grow_status_size_beyond_eof : heif_reader_grow_status_size_reached;
    }

    const Input& input_;
    std::int64_t position_ = 0;
    bool failed_ = false;
};
const heif_reader InputReader::kReader{1, Position, Read, Seek, WaitForSize};

// The reader must outlive the context. No image may state a side longer
// than `maxSide`, from the parse on.
Context Open(InputReader& reader, int maxSide) {
    Context context = NewContext();
    heif_context_set_maximum_image_size_limit(context.get(), maxSide);
    Check(heif_context_read_from_reader(context.get(), &InputReader::kReader, &reader, nullptr));
    if (reader.failed()) throw Failure{kCannotBeRead};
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

// What libheif holds to decode an image whole: the codec's planes and its
// copy of them at their depth (4:4:4 at worst), then our 8-bit RGBA.
std::int64_t DecodeBytes(const heif_image_handle* handle) {
    const unsigned sample = heif_image_handle_get_luma_bits_per_pixel(handle) > 8 ? 2 : 1;
    return BytesFor(static_cast<std::uint64_t>(std::max(heif_image_handle_get_ispe_width(handle), 0)),
                    static_cast<std::uint64_t>(std::max(heif_image_handle_get_ispe_height(handle), 0)),
                    sample * 3 * 2 + 4);
}

// The smallest thumbnail at least as large as the target each way that fits
// in `maxBytes`, if any; one no smaller than the picture itself is no thumbnail.
Handle CoveringThumbnail(const heif_image_handle* primary, QSize target, std::int64_t maxBytes) {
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
        const bool fits = DecodeBytes(thumbnail) <= maxBytes;
        if (covers && smaller && fits && (!best || size.width() < ShownSize(best.get()).width()))
            best = std::move(candidate);
    }
    return best;
}

// Phones tag their wide-gamut pictures either with an ICC profile or with
// nclx code points (Display P3, or BT.2020 with PQ or HLG for HDR).
void ReadColourProfile(Decoded& decoded, const heif_image_handle* handle) {
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type == heif_color_profile_type_rICC || type == heif_color_profile_type_prof) {
        QByteArray profile(static_cast<qsizetype>(heif_image_handle_get_raw_color_profile_size(handle)),
                           Qt::Uninitialized);
        if (heif_image_handle_get_raw_color_profile(handle, profile.data()).code == heif_error_Ok)
            decoded.colour.iccProfile = profile;
        return;
    }
    // libheif may hand out a profile along with an error: it is ours to free either way.
    heif_color_profile_nclx* raw = nullptr;
    const bool read = heif_image_handle_get_nclx_color_profile(handle, &raw).code == heif_error_Ok;
    const std::unique_ptr<heif_color_profile_nclx, HeifFree> nclx(raw);
    if (read && nclx) decoded.colour.cicp = Cicp{nclx->color_primaries, nclx->transfer_characteristics};
}

// Decodes into 8-bit RGB(A) and wraps libheif's pixels without copying them.
// libheif may hand out an image along with an error, and Qt takes no image
// whose plane it refuses: until the QImage holds it, the image is ours to free.
// The QImage frees it through this module, which therefore stays loaded.
Decoded Decode(const heif_image_handle* handle) {
    const std::unique_ptr<heif_decoding_options, HeifFree> options(heif_decoding_options_alloc());
    options->convert_hdr_to_8bit = 1;
    const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;
    heif_image* raw = nullptr;
    const heif_error error =
        heif_decode_image(handle, &raw, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get());
    std::unique_ptr<heif_image, HeifFree> image(raw);
    Check(error);
    int stride = 0;
    const uint8_t* pixels = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    Decoded decoded;
    decoded.image = QImage(
        pixels, heif_image_get_width(image.get(), heif_channel_interleaved),
        heif_image_get_height(image.get(), heif_channel_interleaved), stride,
        alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888,
        [](void* held) { heif_image_release(static_cast<heif_image*>(held)); }, image.get());
    if (!pixels || decoded.image.isNull()) throw Failure{kDoesNotDecode};
    static_cast<void>(image.release());  // the QImage frees it now
    ReadColourProfile(decoded, handle);
    return decoded;
}

}  // namespace

Header HeifHeader(const Input& input, int maxSide) {
    return Guarded<Header>([&] {
        InputReader reader(input);
        const Context context = Open(reader, maxSide);
        const Handle primary = PrimaryImage(context.get());
        const QSize coded(heif_image_handle_get_ispe_width(primary.get()),
                          heif_image_handle_get_ispe_height(primary.get()));
        return Header{ShownSize(primary.get()), 1, coded, DecodeBytes(primary.get()), {}};
    });
}

Decoded HeifDecode(const Input& input, QSize target, const HeifLimits& limits) {
    return Guarded<Decoded>([&] {
        InputReader reader(input);
        const Context context = Open(reader, limits.maxSide);
        const Handle primary = PrimaryImage(context.get());
        const Handle thumbnail = CoveringThumbnail(primary.get(), target, limits.maxBytes);
        if (!thumbnail && !limits.wholeFits) throw Failure{"The picture is too large to draw at this size"};
        Decoded decoded = Decode(thumbnail ? thumbnail.get() : primary.get());
        if (reader.failed()) throw Failure{kCannotBeRead};
        return decoded;
    });
}

}  // namespace platform::codecs
