// The EMF player: parsing at load, playback on each render.
#include "fuzz_support.h"

#include "platform/core/error.h"
#include "platform/metafile/metafile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        fuzz::RenderAsShown(*platform::LoadMetafile(fuzz::Bytes(data, size)));
    } catch (const platform::Error&) {}
    return 0;
}
