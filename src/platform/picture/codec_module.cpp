#include "platform/picture/codec_module.h"

#include "platform/core/error.h"
#include "platform/picture/colour_space.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace platform {
namespace {

std::filesystem::path ExecutableFolder() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
}

// Never closed: images it decoded free their pixels through it.
const codecs::Table* OpenTable(const std::filesystem::path& file) {
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) return nullptr;
    const auto entry = reinterpret_cast<codecs::Entry>(dlsym(module, codecs::kEntryName));
    const codecs::Table* table = entry ? entry(sizeof(codecs::Table)) : nullptr;
    if (!table) dlclose(module);
    return table;
}

const codecs::Table* FindTable() {
    for (const std::filesystem::path& file :
         {ExecutableFolder() / QP_CODECS_FROM_EXECUTABLE, std::filesystem::path(QP_CODECS_BUILT)})
        if (const codecs::Table* table = OpenTable(file)) return table;
    return nullptr;
}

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
    static const codecs::Table* const table = FindTable();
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
