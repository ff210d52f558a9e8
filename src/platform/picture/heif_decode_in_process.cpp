#include "platform/picture/heif_decode.h"

#include "platform/picture/codec_module.h"
#include "platform/picture/row_shrinker.h"

#include <utility>

// For the fuzz targets, where the fuzzer must see the libraries' faults in
// its own process: the decode runs here, neither bounded nor stopped.
namespace platform {

codecs::Decoded DecodeShrunk(const codecs::Job& job, PictureSource::Reading& reading, const std::stop_token& stop) {
    const codecs::Input input = InputOf(reading, stop);
    codecs::Decoded decoded = codecs::Decode(Codecs(), job, input);
    if (!decoded.image.isNull()) decoded.image = ShrunkWhole(std::exchange(decoded.image, {}), job.target);
    return decoded;
}

long TakeDecoderPeakKiB() { return 0; }

}  // namespace platform
