#include "platform/picture/codec_parts.h"

#include <avif/avif.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace platform::codecs {
namespace {

constexpr char kDoesNotDecode[] = "The AVIF picture does not decode";
constexpr char kCannotBeRead[] = "The AVIF picture file cannot be read";

// libavif's reader of an Input: what the file holds from the offset asked
// for, copied into a buffer that lives until the next read (libavif keeps
// its own copy of what it needs). A file that fails ends there, and the
// decode fails as for a file cut short.
class InputIo {
public:
    explicit InputIo(const Input& input) : input_(input) {
        io_.read = Read;
        io_.sizeHint = static_cast<uint64_t>(input.size);
        io_.persistent = AVIF_FALSE;
        io_.data = this;
    }
    avifIO* io() { return &io_; }
    bool failed() const { return failed_; }

private:
    static avifResult Read(avifIO* io, uint32_t, uint64_t offset, size_t size, avifROData* out) {
        InputIo& self = *static_cast<InputIo*>(io->data);
        const auto total = static_cast<uint64_t>(self.input_.size);
        if (offset > total) return AVIF_RESULT_IO_ERROR;
        const uint64_t length = std::min<uint64_t>(size, total - offset);
        self.buffer_.resize(static_cast<size_t>(length));
        if (length > 0 && !self.input_.read(static_cast<std::int64_t>(offset), self.buffer_.data(),
                                            static_cast<std::int64_t>(length))) {
            self.failed_ = true;
            return AVIF_RESULT_IO_ERROR;
        }
        out->data = self.buffer_.data();
        out->size = static_cast<size_t>(length);
        return AVIF_RESULT_OK;
    }

    const Input& input_;
    avifIO io_{};
    std::vector<uint8_t> buffer_;
    bool failed_ = false;
};

struct DecoderFree {
    void operator()(avifDecoder* decoder) const {
        decoder->io = nullptr;  // ours, not libavif's to destroy
        avifDecoderDestroy(decoder);
    }
};
using Decoder = std::unique_ptr<avifDecoder, DecoderFree>;

// Files from many encoders bend the standard's small rules (a missing pixi,
// a crop box off the grid); libavif reads them all when not strict. A
// sequence without a still image shows its first frame; a progressive or
// layered one its full picture.
Decoder Parsed(InputIo& io, std::uint32_t sizeLimit, std::uint32_t sideLimit) {
    Decoder decoder(avifDecoderCreate());
    if (!decoder) throw Failure{"Out of memory reading the AVIF picture"};
    decoder->strictFlags = AVIF_STRICT_DISABLED;
    decoder->ignoreExif = AVIF_TRUE;
    decoder->ignoreXMP = AVIF_TRUE;
    decoder->maxThreads = 4;
    decoder->imageSizeLimit = sizeLimit;
    decoder->imageDimensionLimit = sideLimit;
    avifDecoderSetIO(decoder.get(), io.io());
    const avifResult parsed = avifDecoderParse(decoder.get());
    if (io.failed()) throw Failure{kCannotBeRead};
    if (parsed != AVIF_RESULT_OK) throw Failure{kDoesNotDecode};
    return decoder;
}

// The crop box, clipped to the picture, or the whole picture when it states
// none or one that does not fit.
QRect Shown(const avifImage& image) {
    const QRect whole(0, 0, static_cast<int>(image.width), static_cast<int>(image.height));
    if ((image.transformFlags & AVIF_TRANSFORM_CLAP) == 0) return whole;
    avifCropRect rect{};
    avifDiagnostics diagnostics{};
    avifCleanApertureBox clap = image.clap;
    if (!avifCropRectConvertCleanApertureBox(&rect, &clap, image.width, image.height, image.yuvFormat, &diagnostics))
        return whole;
    const QRect cropped = QRect(static_cast<int>(std::min<uint32_t>(rect.x, image.width)),
                                static_cast<int>(std::min<uint32_t>(rect.y, image.height)),
                                static_cast<int>(std::min<uint32_t>(rect.width, image.width)),
                                static_cast<int>(std::min<uint32_t>(rect.height, image.height)))
                              .intersected(whole);
    return cropped.isEmpty() ? whole : cropped;
}

// irot turns anticlockwise, then imir exchanges top and bottom (mode 0) or
// left and right (1); as EXIF values, which turn clockwise.
int ExifOrientation(const avifImage& image) {
    int clockwise = (image.transformFlags & AVIF_TRANSFORM_IROT) != 0 ? (4 - image.irot.angle % 4) % 4 : 0;
    if ((image.transformFlags & AVIF_TRANSFORM_IMIR) == 0) return std::array{1, 6, 3, 8}[clockwise];
    if (image.imir.mode == 0) clockwise = (clockwise + 2) % 4;  // top and bottom: left and right, half a turn on
    return std::array{2, 5, 4, 7}[clockwise];
}

// What libavif holds to decode the picture whole: the decoder's planes at
// their depth (4:4:4 at worst) and alpha, then our 32-bit pixels.
std::int64_t DecodeBytes(const avifDecoder& decoder) {
    const avifImage& image = *decoder.image;
    const unsigned sample = image.depth > 8 ? 2 : 1;
    const unsigned planes = image.yuvFormat == AVIF_PIXEL_FORMAT_YUV400 ? 1 : 3;
    const unsigned alpha = decoder.alphaPresent ? 1 : 0;
    return BytesFor(image.width, image.height, sample * (planes + alpha) + 4);
}

}  // namespace

Header AvifHeader(const Input& input) {
    return Guarded<Header>([&] {
        InputIo io(input);
        const Decoder decoder = Parsed(io, AVIF_DEFAULT_IMAGE_SIZE_LIMIT, AVIF_DEFAULT_IMAGE_DIMENSION_LIMIT);
        const avifImage& image = *decoder->image;
        return Header{Shown(image).size(),
                      ExifOrientation(image),
                      QSize(static_cast<int>(image.width), static_cast<int>(image.height)),
                      DecodeBytes(*decoder),
                      {}};
    });
}

// libavif holds every frame to the coded size checked when loading: a file
// whose frames claim more fails.
Decoded AvifDecode(const Input& input, QSize coded) {
    return Guarded<Decoded>([&] {
        InputIo io(input);
        const auto limit = static_cast<std::uint32_t>(std::int64_t{coded.width()} * coded.height());
        const Decoder decoder = Parsed(io, limit, static_cast<std::uint32_t>(std::max(coded.width(), coded.height())));
        if (input.stop.stop_requested()) return Decoded{};
        const avifResult decoded = avifDecoderNextImage(decoder.get());
        if (io.failed()) throw Failure{kCannotBeRead};
        if (decoded != AVIF_RESULT_OK) throw Failure{kDoesNotDecode};
        if (input.stop.stop_requested()) return Decoded{};
        avifImage& image = *decoder->image;
        if (QSize(static_cast<int>(image.width), static_cast<int>(image.height)) != coded)
            throw Failure{"The AVIF picture's frame is not of the size its file states"};
        // Straight into the format the picture is scaled and shown in (Qt's
        // 32-bit ARGB is BGRA in a little-endian memory), through libyuv's fast paths.
        const bool alpha = image.alphaPlane != nullptr;
        QImage pixels(static_cast<int>(image.width), static_cast<int>(image.height),
                      alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        if (pixels.isNull()) throw Failure{"Out of memory reading the AVIF picture"};
        avifRGBImage rgb;
        avifRGBImageSetDefaults(&rgb, &image);
        rgb.format = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AVIF_RGB_FORMAT_BGRA : AVIF_RGB_FORMAT_ARGB;
        rgb.alphaPremultiplied = AVIF_TRUE;
        rgb.depth = 8;
        rgb.pixels = pixels.bits();
        rgb.rowBytes = static_cast<uint32_t>(pixels.bytesPerLine());
        if (avifImageYUVToRGB(&image, &rgb) != AVIF_RESULT_OK) throw Failure{kDoesNotDecode};
        Decoded result;
        const QRect shown = Shown(image);
        result.image = shown.size() == pixels.size() ? pixels : pixels.copy(shown);
        if (image.icc.size > 0)
            result.colour.iccProfile =
                QByteArray(reinterpret_cast<const char*>(image.icc.data), static_cast<qsizetype>(image.icc.size));
        else
            result.colour.cicp = Cicp{image.colorPrimaries, image.transferCharacteristics};
        return result;
    });
}

}  // namespace platform::codecs
