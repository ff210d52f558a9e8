#include "platform/picture/webp_picture.h"

#include "platform/core/error.h"
#include "platform/picture/colour_space.h"
#include "platform/picture/orientation.h"
#include "platform/picture/scaled_picture.h"

#include <QRect>

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace platform {
namespace {

// The frame's data reaches the decoder in slices, and a stop is seen between
// two of them. What a byte costs to decode varies a hundredfold with the
// coding, so a frame is cut into a number of slices rather than a size; a
// slice of a 24 MP photo decodes in a millisecond or two. The whole decode
// takes no longer for it.
constexpr std::int64_t kSlicesPerFrame = 64;
constexpr std::int64_t kSmallestSlice = 16 * 1024;
constexpr std::int64_t kLargestSlice = 256 * 1024;

// Qt's 32-bit formats are words, so their byte order is the machine's.
constexpr WEBP_CSP_MODE kPremultipliedMode = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? MODE_bgrA : MODE_Argb;
constexpr WEBP_CSP_MODE kOpaqueMode = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? MODE_BGRA : MODE_ARGB;

// What the container says: the canvas, and the first frame's place on it and
// its data's place in the file.
struct WebpLayout {
    QSize canvas;
    QRect frame;
    std::int64_t offset = 0;
    std::int64_t size = 0;
    bool animated = false;
    bool alpha = false;
    bool lossless = false;
    QByteArray iccProfile;
};

struct DemuxerDeleter {
    void operator()(WebPDemuxer* demuxer) const { WebPDemuxDelete(demuxer); }
};
struct DecoderDeleter {
    void operator()(WebPIDecoder* decoder) const { WebPIDelete(decoder); }
};

QByteArray IccProfile(const WebPDemuxer* demuxer) {
    WebPChunkIterator chunk;
    if (!WebPDemuxGetChunk(demuxer, "ICCP", 1, &chunk)) return {};
    QByteArray profile(reinterpret_cast<const char*>(chunk.chunk.bytes), static_cast<qsizetype>(chunk.chunk.size));
    WebPDemuxReleaseChunkIterator(&chunk);
    return profile;
}

// The demuxer takes a file cut short, or a frame out of its canvas, for no WebP.
WebpLayout ReadLayout(const QByteArray& bytes) {
    const WebPData data{reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())};
    const std::unique_ptr<WebPDemuxer, DemuxerDeleter> demuxer(WebPDemux(&data));
    WebPIterator frame;
    if (!demuxer || !WebPDemuxGetFrame(demuxer.get(), 1, &frame)) throw Error("The picture's header does not decode");
    WebpLayout layout;
    layout.canvas = QSize(static_cast<int>(WebPDemuxGetI(demuxer.get(), WEBP_FF_CANVAS_WIDTH)),
                          static_cast<int>(WebPDemuxGetI(demuxer.get(), WEBP_FF_CANVAS_HEIGHT)));
    layout.frame = QRect(frame.x_offset, frame.y_offset, frame.width, frame.height);
    layout.offset = frame.fragment.bytes - data.bytes;
    layout.size = static_cast<std::int64_t>(frame.fragment.size);
    layout.animated = (WebPDemuxGetI(demuxer.get(), WEBP_FF_FORMAT_FLAGS) & ANIMATION_FLAG) != 0;
    WebPBitstreamFeatures features;
    const VP8StatusCode status = WebPGetFeatures(frame.fragment.bytes, frame.fragment.size, &features);
    WebPDemuxReleaseIterator(&frame);
    if (status != VP8_STATUS_OK || layout.canvas.isEmpty()) throw Error("The picture's header does not decode");
    layout.alpha = features.has_alpha != 0;
    layout.lossless = features.format == 2;
    layout.iccProfile = IccProfile(demuxer.get());
    return layout;
}

int ScaledEdge(int edge, int from, int to) { return static_cast<int>(std::lround(double{1} * edge * to / from)); }

// The frame's place on the canvas drawn at `drawn` pixels: at least a pixel.
QRect ScaledPlace(QRect frame, QSize canvas, QSize drawn) {
    const int left = std::min(ScaledEdge(frame.x(), canvas.width(), drawn.width()), drawn.width() - 1);
    const int top = std::min(ScaledEdge(frame.y(), canvas.height(), drawn.height()), drawn.height() - 1);
    const int right = std::max(ScaledEdge(frame.x() + frame.width(), canvas.width(), drawn.width()), left + 1);
    const int bottom = std::max(ScaledEdge(frame.y() + frame.height(), canvas.height(), drawn.height()), top + 1);
    return QRect(left, top, right - left, bottom - top);
}

class WebpPicture final : public ScaledPicture {
public:
    WebpPicture(PictureSource source, WebpLayout layout)
        : ScaledPicture(layout.canvas), source_(std::move(source)), layout_(std::move(layout)) {}

protected:
    // The canvas at about the size asked, the first frame scaled by libwebp in
    // its place; an animation's canvas is clear around it.
    QImage decodeFor(QSize target, const std::stop_token& stop) const override {
        const QSize drawn = SamplingSize(layout_.canvas, target);
        const QRect place = ScaledPlace(layout_.frame, layout_.canvas, drawn);
        const bool alpha = layout_.animated || layout_.alpha;
        QImage image(drawn, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        if (image.isNull()) return {};
        if (place != image.rect()) image.fill(Qt::transparent);
        if (!decodeInto(image, place, stop)) return {};
        TagWithIccProfile(image, layout_.iccProfile);
        return image;
    }

private:
    bool decodeInto(QImage& image, QRect place, const std::stop_token& stop) const {
        WebPDecoderConfig config;
        if (!WebPInitDecoderConfig(&config)) return false;
        if (place.size() != layout_.frame.size()) {
            config.options.use_scaling = 1;
            config.options.scaled_width = place.width();
            config.options.scaled_height = place.height();
        }
        config.output.colorspace = image.hasAlphaChannel() ? kPremultipliedMode : kOpaqueMode;
        config.output.is_external_memory = 1;
        WebPRGBABuffer& rgba = config.output.u.RGBA;
        rgba.rgba = image.bits() + place.y() * image.bytesPerLine() + place.x() * 4;
        rgba.stride = static_cast<int>(image.bytesPerLine());
        rgba.size = static_cast<size_t>(image.bytesPerLine()) * (place.height() - 1) + place.width() * 4;
        // The decoder keeps pointers into `config`, so it goes first.
        const std::unique_ptr<WebPIDecoder, DecoderDeleter> decoder(WebPIDecode(nullptr, 0, &config));
        return decoder && feed(decoder.get(), stop);
    }

    // True once the frame is decoded whole; false when its data ends early,
    // does not decode, or the stop was requested. The decoder reads the data
    // where it lands, so none of it is copied again.
    bool feed(WebPIDecoder* decoder, const std::stop_token& stop) const {
        PictureSource::Reading reading = source_.open();
        std::vector<uint8_t> data(static_cast<std::size_t>(layout_.size));
        const std::int64_t slice = std::clamp(layout_.size / kSlicesPerFrame, kSmallestSlice, kLargestSlice);
        for (std::int64_t done = 0; done < layout_.size;) {
            if (stop.stop_requested()) return false;
            const std::int64_t wanted = std::min(slice, layout_.size - done);
            const std::int64_t got = reading.read(layout_.offset + done, data.data() + done, wanted);
            if (got <= 0) return false;
            done += got;
            const VP8StatusCode status = WebPIUpdate(decoder, data.data(), static_cast<size_t>(done));
            if (status == VP8_STATUS_OK) return true;
            if (status != VP8_STATUS_SUSPENDED) return false;
        }
        return false;
    }

    PictureSource source_;
    WebpLayout layout_;
};

}  // namespace

// libwebp holds a lossless frame, and the alpha plane of a lossy one, whole
// while it decodes, whatever the size asked: those are bounded by their full
// size. A lossy frame without alpha decodes in a band of rows at any size.
PicturePtr LoadWebpPicture(const PictureSource& source, const QByteArray& bytes) {
    WebpLayout layout = ReadLayout(bytes);
    if (layout.lossless || layout.alpha) CheckDecodedSize(layout.frame.size());
    const Orientation orientation = WebpOrientation(BytesOf(bytes));
    return Upright(std::make_shared<WebpPicture>(source, std::move(layout)), orientation);
}

}  // namespace platform
