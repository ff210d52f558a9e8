#include "platform/picture/heif_decode.h"

#include "platform/picture/codec_module.h"
#include "platform/picture/row_shrinker.h"

#include <utility>

namespace platform {

codecs::Decoded DecodeShrunkHere(const codecs::Job& job, PictureSource::Reading& reading, const std::stop_token& stop) {
    const codecs::Input input = InputOf(reading, stop);
    codecs::Decoded decoded = codecs::Decode(Codecs(), job, input);
    if (!decoded.image.isNull()) decoded.image = ShrunkWhole(std::exchange(decoded.image, {}), job.target);
    return decoded;
}

}  // namespace platform
