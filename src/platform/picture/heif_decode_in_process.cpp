#include "platform/picture/heif_decode.h"

// For the fuzz targets, where the fuzzer must see the libraries' faults in
// its own process: every decode runs here.
namespace platform {

codecs::Decoded DecodeShrunk(const codecs::Job& job, PictureSource::Reading& reading, const std::stop_token& stop) {
    return DecodeShrunkHere(job, reading, stop);
}

long TakeDecoderPeakKiB() { return 0; }

}  // namespace platform
