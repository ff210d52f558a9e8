#include "platform/picture/codec_parts.h"

#include <jxl/decode_cxx.h>
#include <jxl/thread_parallel_runner_cxx.h>

#include <algorithm>

namespace platform::codecs {
namespace {

// The input goes to the decoder in slices, so that a stop is seen between them.
constexpr size_t kInputSlice = 256 * 1024;
constexpr JxlPixelFormat kRgba8 = {4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};

void Check(JxlDecoderStatus status) {
    if (status != JXL_DEC_SUCCESS) throw Failure{"The JPEG XL picture does not decode"};
}

// Feeds a decoder the file slice by slice and reports its events. The
// decoder keeps the pixels and the size as stored (its basic information
// would otherwise describe the turned picture and call it upright).
class JxlFeed {
public:
    JxlFeed(const QByteArray& bytes, int events) : bytes_(bytes), decoder_(JxlDecoderMake(nullptr)) {
        if (!decoder_) throw Failure{"Out of memory reading the JPEG XL picture"};
        Check(JxlDecoderSubscribeEvents(decoder_.get(), events));
        Check(JxlDecoderSetKeepOrientation(decoder_.get(), JXL_TRUE));
    }
    JxlDecoder* decoder() const { return decoder_.get(); }

    // The next event; NEED_MORE_INPUT only when the file ends too early.
    JxlDecoderStatus next(const std::stop_token& stop) {
        for (;;) {
            const JxlDecoderStatus status = JxlDecoderProcessInput(decoder_.get());
            if (status != JXL_DEC_NEED_MORE_INPUT || closed_) return status;
            if (stop.stop_requested()) return status;
            const size_t total = static_cast<size_t>(bytes_.size());
            const size_t unread = JxlDecoderReleaseInput(decoder_.get());
            offset_ = end_ - unread;
            end_ = std::min(total, end_ + kInputSlice);
            Check(JxlDecoderSetInput(decoder_.get(), reinterpret_cast<const uint8_t*>(bytes_.constData()) + offset_,
                                     end_ - offset_));
            if (end_ == total) {
                JxlDecoderCloseInput(decoder_.get());
                closed_ = true;
            }
        }
    }

private:
    const QByteArray& bytes_;
    JxlDecoderPtr decoder_;
    size_t offset_ = 0;
    size_t end_ = 0;
    bool closed_ = false;
};

JxlBasicInfo ReadBasicInfo(JxlFeed& feed) {
    if (feed.next({}) != JXL_DEC_BASIC_INFO) throw Failure{"The JPEG XL picture's header does not decode"};
    JxlBasicInfo info{};
    Check(JxlDecoderGetBasicInfo(feed.decoder(), &info));
    return info;
}

QByteArray ReadIccProfile(JxlDecoder* decoder) {
    size_t size = 0;
    if (JxlDecoderGetICCProfileSize(decoder, &kRgba8, JXL_COLOR_PROFILE_TARGET_DATA, &size) != JXL_DEC_SUCCESS)
        return {};
    QByteArray profile(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (JxlDecoderGetColorAsICCProfile(decoder, &kRgba8, JXL_COLOR_PROFILE_TARGET_DATA,
                                       reinterpret_cast<uint8_t*>(profile.data()), size) != JXL_DEC_SUCCESS)
        return {};
    return profile;
}

QImage OutputBuffer(JxlDecoder* decoder, const JxlBasicInfo& info) {
    QImage image(static_cast<int>(info.xsize), static_cast<int>(info.ysize),
                 info.alpha_bits > 0 ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    if (image.isNull()) throw Failure{"Out of memory drawing the picture"};
    Check(JxlDecoderSetImageOutBuffer(decoder, &kRgba8, image.bits(), static_cast<size_t>(image.sizeInBytes())));
    return image;
}

}  // namespace

Header JxlHeader(const QByteArray& bytes) {
    return Guarded<Header>([&] {
        JxlFeed feed(bytes, JXL_DEC_BASIC_INFO);
        const JxlBasicInfo info = ReadBasicInfo(feed);
        constexpr std::uint32_t kMaxSide = 1 << 30;
        if (info.xsize == 0 || info.ysize == 0 || info.xsize > kMaxSide || info.ysize > kMaxSide)
            throw Failure{"The JPEG XL picture's size is not valid"};
        return Header{QSize(static_cast<int>(info.xsize), static_cast<int>(info.ysize)),
                      static_cast<int>(info.orientation),
                      {},
                      0,
                      {}};
    });
}

Decoded JxlDecode(const QByteArray& bytes, const std::stop_token& stop) {
    return Guarded<Decoded>([&] {
        JxlFeed feed(bytes, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE);
        const auto runner = JxlThreadParallelRunnerMake(nullptr, JxlThreadParallelRunnerDefaultNumWorkerThreads());
        Check(JxlDecoderSetParallelRunner(feed.decoder(), JxlThreadParallelRunner, runner.get()));
        const JxlBasicInfo info = ReadBasicInfo(feed);
        Decoded decoded;
        for (;;) {
            switch (feed.next(stop)) {
            case JXL_DEC_COLOR_ENCODING: decoded.colour.iccProfile = ReadIccProfile(feed.decoder()); break;
            case JXL_DEC_NEED_IMAGE_OUT_BUFFER: decoded.image = OutputBuffer(feed.decoder(), info); break;
            case JXL_DEC_FULL_IMAGE: return decoded;
            default: return Decoded{};  // stopped, or the data does not decode
            }
        }
    });
}

}  // namespace platform::codecs
