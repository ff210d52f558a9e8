#include "platform/picture/codec_module.h"

#include "platform/core/error.h"
#include "platform/picture/colour_space.h"
#include "platform/picture/module_table.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>

namespace platform {
namespace {

std::string FindDecoderProgram() {
    for (const std::filesystem::path& file :
         {ExecutableFolder() / QP_DECODER_FROM_EXECUTABLE, std::filesystem::path(QP_DECODER_BUILT)})
        if (access(file.c_str(), X_OK) == 0) return file;
    return {};
}

}  // namespace

const std::string& DecoderProgram() {
    static const std::string program = FindDecoderProgram();
    if (program.empty()) throw Error("The HEIF and AVIF decoder is missing: this picture cannot be read");
    return program;
}

const codecs::Table& Codecs() {
    static const codecs::Table* const table = OpenModuleTable<codecs::Table>(
        {ExecutableFolder() / QP_CODECS_FROM_EXECUTABLE, QP_CODECS_BUILT}, codecs::kEntryName);
    if (!table) throw Error("The HEIF and JPEG XL decoders are missing: this picture cannot be read");
    return *table;
}

codecs::Input InputOf(PictureSource::Reading& reading, std::stop_token stop) {
    return {reading.size(),
            [&reading](std::int64_t offset, void* into, std::int64_t length) {
                try {
                    return reading.read(offset, into, length) == length;
                } catch (const Error&) { return false; }
            },
            std::move(stop)};
}

codecs::Header Checked(codecs::Header header) {
    if (!header.error.empty()) throw Error(header.error);
    return header;
}

QImage TaggedImage(codecs::Decoded decoded) {
    if (!decoded.error.empty()) throw Error(decoded.error);
    Describe(decoded.image, decoded.colour);
    return decoded.image;
}

}  // namespace platform
