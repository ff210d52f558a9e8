#include "platform/picture/codec_parts.h"

#include <jxl/decode_cxx.h>
#include <jxl/thread_parallel_runner_cxx.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <vector>

namespace platform::codecs {
namespace {

// The file reaches the decoder in slices read as it asks for them, so that a
// stop is seen between them and no more of the file is held than the decoder
// has yet to use.
constexpr std::int64_t kInputSlice = 64 * 1024;
// The last 0 asks for rows without padding. At 4 bytes a pixel they match QImage's rows, which are
// aligned to 4 bytes: 5 pixels take 20 bytes in both.
constexpr JxlPixelFormat kRgba8 = {4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};

// What libjxl 0.7 holds while it decodes, in bytes per pixel of the picture,
// measured (our output of 4 bytes included): one frame of colour coded as a
// photo streams through small buffers; a lossless one holds its channels
// whole as integers; a picture of layers or with extra channels (alpha) holds
// the whole canvas in floating point as well (an 8 KB flat 8192 x 8192 picture
// with alpha took 2.2 GB, a 2 KB one of 2400 x 2400 44 bytes a pixel). Its
// image planes are allocated outside any memory manager, and an allocation it
// cannot get ends the process, so the bound is applied before decoding, from
// these figures.
constexpr std::int64_t kStreamedBytesPerPixel = 9;
constexpr std::int64_t kLosslessBytesPerPixel = 16;
constexpr std::int64_t kCanvasBytesPerPixel = 46;
constexpr std::int64_t kExtraChannelBytesPerPixel = 8;

// The work of a decode, as pixels of layers rendered (an upsampled layer at
// its upsampled size): 8 MP whatever the file, beyond that what its bytes
// could carry (a smooth photo coded at 0.125 bit a pixel), and the picture's
// own canvas as far as its bytes could code even a smooth gradient (1/64 bit
// a pixel). libjxl renders every pixel at full size whatever the size shown,
// so layers and canvases cost the same however few bytes code them: 2.7 KB
// of 16 flat upsampled layers of 4096 x 4096 would otherwise take 2.6 s, and
// 1.5 KB of a flat 5400 x 5400 canvas 4 times a 24 MP JPEG's preview.
constexpr std::int64_t kFreeWorkPixels = std::int64_t{8} << 20;
constexpr std::int64_t kWorkPixelsPerByte = 64;
constexpr std::int64_t kCanvasPixelsPerByte = 512;
// A frame costs its setup however small it is.
constexpr std::int64_t kFrameWorkPixels = 64 * 1024;
// A pixel of a picture with extra channels (alpha) costs about six times the
// work of one without: flat, 27 ms a megapixel (724, 1024 and 1448 pixels a
// side with alpha took 28, 44 and 72 ms) against 4.5 (2896 x 2896 without
// took 32 ms), beside a 24 MP JPEG's preview of 28 ms.
constexpr std::int64_t kExtraChannelsWorkFactor = 6;

constexpr char kTooMuchWork[] = "The JPEG XL picture costs far more work than its size justifies";

void Check(JxlDecoderStatus status) {
    if (status != JXL_DEC_SUCCESS) throw Failure{"The JPEG XL picture does not decode"};
}

// libjxl's memory manager: what passes through it is held to the bound, and
// an allocation past it is refused, so the decode fails.
class BoundedMemory {
public:
    explicit BoundedMemory(std::int64_t bound) : bound_(bound) {}
    const JxlMemoryManager* manager() const { return &manager_; }

private:
    // The size is kept before the block, which stays aligned as malloc's.
    static constexpr std::size_t kHeader = alignof(std::max_align_t);

    static void* Allocate(void* opaque, std::size_t size) {
        auto& memory = *static_cast<BoundedMemory*>(opaque);
        const auto bytes = static_cast<std::int64_t>(size);
        if (memory.used_.fetch_add(bytes) + bytes > memory.bound_) {
            memory.used_ -= bytes;
            return nullptr;
        }
        auto* block = static_cast<unsigned char*>(std::malloc(kHeader + size));
        if (!block) {
            memory.used_ -= bytes;
            return nullptr;
        }
        *reinterpret_cast<std::size_t*>(block) = size;
        return block + kHeader;
    }
    static void Free(void* opaque, void* address) {
        if (!address) return;
        unsigned char* block = static_cast<unsigned char*>(address) - kHeader;
        static_cast<BoundedMemory*>(opaque)->used_ -= static_cast<std::int64_t>(*reinterpret_cast<std::size_t*>(block));
        std::free(block);
    }

    std::int64_t bound_;
    std::atomic<std::int64_t> used_ = 0;
    JxlMemoryManager manager_{this, Allocate, Free};
};

// libjxl's thread pool behind a runner of ours that refuses work once the
// stop is requested: the tasks not yet begun are skipped and the decode
// fails, so a stop ends even a long stage of one frame at its next group.
class StoppingRunner {
public:
    explicit StoppingRunner(const std::stop_token& stop)
        : stop_(stop),
          threads_(JxlThreadParallelRunnerMake(nullptr, JxlThreadParallelRunnerDefaultNumWorkerThreads())) {
        if (!threads_) throw Failure{"Out of memory reading the JPEG XL picture"};
    }
    void attach(JxlDecoder* decoder) { Check(JxlDecoderSetParallelRunner(decoder, Run, this)); }

private:
    struct Stage {
        StoppingRunner* runner;
        void* decoder;
        JxlParallelRunInit init;
        JxlParallelRunFunction task;
    };

    static JxlParallelRetCode Run(void* opaque, void* decoder, JxlParallelRunInit init, JxlParallelRunFunction task,
                                  uint32_t start, uint32_t end) {
        auto* runner = static_cast<StoppingRunner*>(opaque);
        if (runner->stop_.stop_requested()) return JXL_PARALLEL_RET_RUNNER_ERROR;
        Stage stage{runner, decoder, init, task};
        const JxlParallelRetCode code =
            JxlThreadParallelRunner(runner->threads_.get(), &stage, InitStage, RunTask, start, end);
        return runner->stop_.stop_requested() ? JXL_PARALLEL_RET_RUNNER_ERROR : code;
    }
    static JxlParallelRetCode InitStage(void* opaque, std::size_t threads) {
        const auto* stage = static_cast<const Stage*>(opaque);
        return stage->init(stage->decoder, threads);
    }
    static void RunTask(void* opaque, uint32_t value, std::size_t thread) {
        const auto* stage = static_cast<const Stage*>(opaque);
        if (!stage->runner->stop_.stop_requested()) stage->task(stage->decoder, value, thread);
    }

    std::stop_token stop_;
    JxlThreadParallelRunnerPtr threads_;
};

// Feeds a decoder the file slice by slice and reports its events. The
// decoder keeps the pixels and the size as stored (its basic information
// would otherwise describe the turned picture and call it upright).
class JxlFeed {
public:
    JxlFeed(const Input& input, int events, std::int64_t bound)
        : input_(input), bound_(bound), memory_(bound), decoder_(JxlDecoderMake(memory_.manager())) {
        if (!decoder_) throw Failure{"Out of memory reading the JPEG XL picture"};
        Check(JxlDecoderSubscribeEvents(decoder_.get(), events));
        Check(JxlDecoderSetKeepOrientation(decoder_.get(), JXL_TRUE));
    }
    JxlDecoder* decoder() const { return decoder_.get(); }

    // The next event; NEED_MORE_INPUT when the file ends too early or the
    // stop was requested.
    JxlDecoderStatus next() {
        for (;;) {
            const JxlDecoderStatus status = JxlDecoderProcessInput(decoder_.get());
            if (status != JXL_DEC_NEED_MORE_INPUT || read_ == input_.size || input_.stop.stop_requested())
                return status;
            readSlice();
        }
    }

private:
    // What the decoder has not used yet stays, and the next slice follows it;
    // a section larger than a slice makes the slices grow with it.
    void readSlice() {
        const std::size_t unused = JxlDecoderReleaseInput(decoder_.get());
        buffer_.erase(buffer_.begin(), buffer_.end() - static_cast<std::ptrdiff_t>(unused));
        const std::int64_t length =
            std::min(std::max(kInputSlice, static_cast<std::int64_t>(unused)), input_.size - read_);
        if (static_cast<std::int64_t>(unused) + length > bound_) throw Failure{"The JPEG XL picture is too large"};
        buffer_.resize(unused + static_cast<std::size_t>(length));
        if (!input_.read(read_, buffer_.data() + unused, length)) throw Failure{"The JPEG XL picture cannot be read"};
        read_ += length;
        Check(JxlDecoderSetInput(decoder_.get(), buffer_.data(), buffer_.size()));
        if (read_ == input_.size) JxlDecoderCloseInput(decoder_.get());
    }

    const Input& input_;
    std::int64_t bound_;
    BoundedMemory memory_;  // outlives the decoder
    JxlDecoderPtr decoder_;
    std::vector<uint8_t> buffer_;
    std::int64_t read_ = 0;
};

JxlBasicInfo ReadBasicInfo(JxlFeed& feed) {
    if (feed.next() != JXL_DEC_BASIC_INFO) throw Failure{"The JPEG XL picture's header does not decode"};
    JxlBasicInfo info{};
    Check(JxlDecoderGetBasicInfo(feed.decoder(), &info));
    constexpr std::uint32_t kMaxSide = 1 << 30;
    if (info.xsize == 0 || info.ysize == 0 || info.xsize > kMaxSide || info.ysize > kMaxSide)
        throw Failure{"The JPEG XL picture's size is not valid"};
    return info;
}

std::int64_t WorkBudget(const JxlBasicInfo& info, std::int64_t fileBytes) {
    return kFreeWorkPixels + fileBytes * kWorkPixelsPerByte +
           std::min(BytesFor(info.xsize, info.ysize, 1), fileBytes * kCanvasPixelsPerByte);
}

// The layers that make the first frame shown, walked by their headers alone
// (libjxl skips their data), until their work exceeds what the file pays for.
struct Layers {
    std::int64_t count = 0;
    std::int64_t workPixels = 0;
};

Layers ReadLayers(JxlFeed& feed, std::int64_t budget) {
    Layers layers;
    for (;;) {
        if (feed.next() != JXL_DEC_FRAME) throw Failure{"The JPEG XL picture does not decode"};
        JxlFrameHeader header{};
        Check(JxlDecoderGetFrameHeader(feed.decoder(), &header));
        ++layers.count;
        // Sides of 32 bits each: the area saturates rather than overflows.
        const std::int64_t work = BytesFor(header.layer_info.xsize, header.layer_info.ysize, 1);
        if (work > budget - kFrameWorkPixels - layers.workPixels) throw Failure{kTooMuchWork};
        layers.workPixels += work + kFrameWorkPixels;
        if (header.duration != 0 || header.is_last) return layers;
    }
}

std::int64_t DecodeBytes(const JxlBasicInfo& info, const Layers& layers) {
    const std::int64_t extraChannels = info.num_extra_channels;
    std::int64_t perPixel = info.uses_original_profile ? kLosslessBytesPerPixel : kStreamedBytesPerPixel;
    if (layers.count > 1 || extraChannels > 0)
        perPixel = kCanvasBytesPerPixel + kExtraChannelBytesPerPixel * std::max<std::int64_t>(extraChannels - 1, 0);
    return BytesFor(info.xsize, info.ysize, static_cast<std::uint64_t>(perPixel));
}

// A profile that cannot be read comes back empty instead of raising a Failure, so the pixels still
// decode.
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

// The file's colour as code points, when libjxl states it as an encoding
// that H.273 numbers too (its own numbers are H.273's): then high dynamic
// range is tone-mapped as every kind's is, which the profile libjxl makes
// of it cannot say.
std::optional<Cicp> CodePoints(JxlDecoder* decoder) {
    JxlColorEncoding coded;
    if (JxlDecoderGetColorAsEncodedProfile(decoder, &kRgba8, JXL_COLOR_PROFILE_TARGET_DATA, &coded) !=
            JXL_DEC_SUCCESS ||
        coded.color_space != JXL_COLOR_SPACE_RGB || coded.white_point != JXL_WHITE_POINT_D65)
        return std::nullopt;
    const int primaries = coded.primaries == JXL_PRIMARIES_P3 ? 12 : static_cast<int>(coded.primaries);
    const int transfer = static_cast<int>(coded.transfer_function);
    const bool knownPrimaries = primaries == 1 || primaries == 9 || primaries == 12;
    const bool knownTransfer = transfer == 1 || transfer == 8 || transfer == 13 || transfer == 16 || transfer == 18;
    if (!knownPrimaries || !knownTransfer) return std::nullopt;
    return Cicp{primaries, transfer};
}

QImage OutputBuffer(JxlDecoder* decoder, const JxlBasicInfo& info) {
    QImage image(static_cast<int>(info.xsize), static_cast<int>(info.ysize),
                 info.alpha_bits > 0 ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    if (image.isNull()) throw Failure{"Out of memory drawing the picture"};
    // libjxl keeps this address and writes to it after the function returns. Returning the QImage
    // and assigning it keeps the same pixels, so the address holds until the full image is in.
    Check(JxlDecoderSetImageOutBuffer(decoder, &kRgba8, image.bits(), static_cast<size_t>(image.sizeInBytes())));
    return image;
}

}  // namespace

Header JxlHeader(const Input& input, std::int64_t maxBytes) {
    return Guarded<Header>([&] {
        JxlFeed feed(input, JXL_DEC_BASIC_INFO | JXL_DEC_FRAME, maxBytes);
        Check(JxlDecoderSetCoalescing(feed.decoder(), JXL_FALSE));
        const JxlBasicInfo info = ReadBasicInfo(feed);
        const std::int64_t budget = WorkBudget(info, input.size);
        const Layers layers = ReadLayers(feed, budget);
        if (info.num_extra_channels > 0 && layers.workPixels > budget / kExtraChannelsWorkFactor)
            throw Failure{kTooMuchWork};
        const std::int64_t decodeBytes = DecodeBytes(info, layers);
        if (decodeBytes > maxBytes) throw Failure{"The JPEG XL picture is too large to decode"};
        return Header{QSize(static_cast<int>(info.xsize), static_cast<int>(info.ysize)),
                      static_cast<int>(info.orientation),
                      {},
                      decodeBytes,
                      {}};
    });
}

// Once the stop is requested, whatever failed is no failure.
Decoded JxlDecode(const Input& input, std::int64_t maxBytes) {
    Decoded result = Guarded<Decoded>([&] {
        JxlFeed feed(input, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE, maxBytes);
        StoppingRunner runner(input.stop);
        runner.attach(feed.decoder());
        const JxlBasicInfo info = ReadBasicInfo(feed);
        Decoded decoded;
        for (;;) {
            switch (feed.next()) {
            case JXL_DEC_COLOR_ENCODING:
                decoded.colour.cicp = CodePoints(feed.decoder());
                decoded.colour.iccProfile = ReadIccProfile(feed.decoder());
                break;
            case JXL_DEC_NEED_IMAGE_OUT_BUFFER: decoded.image = OutputBuffer(feed.decoder(), info); break;
            case JXL_DEC_FULL_IMAGE: return decoded;
            default: throw Failure{"The JPEG XL picture does not decode"};
            }
        }
    });
    return input.stop.stop_requested() ? Decoded{} : result;
}

}  // namespace platform::codecs
