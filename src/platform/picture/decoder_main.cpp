// The decoder process: one HEIF or AVIF decode for the program that started
// it, read through the program, held to the program's memory bound, its
// pixels left in the memory file the program maps. The program kills it when
// the decode is no longer wanted, and it dies with the program.

#include "platform/picture/codec_parts.h"
#include "platform/picture/decoder_wire.h"
#include "platform/picture/row_shrinker.h"

#include <malloc.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <new>
#include <string>
#include <utility>

namespace {

using namespace platform;
using decoder_wire::Message;

// The module's table without JPEG XL, which never decodes here.
constexpr codecs::Table kCodecs{
    codecs::HeifHeader, codecs::HeifDecode, codecs::AvifHeader, codecs::AvifDecode, nullptr, nullptr};

// What the process holds as data (heap, stacks, writable mappings) so far.
std::int64_t DataBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmData:", 0) == 0) return std::atoll(line.c_str() + 7) * 1024;
    return 0;
}

// Every allocation of the libraries beyond what the process holds on start
// is refused past the bound (AddressSanitizer's allocator reserves far more
// than any bound, so its builds go unbounded). A decoder that crashes on a
// hostile file leaves no core.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kBounded = false;
#else
constexpr bool kBounded = true;
#endif

void Limit(std::int64_t bound) {
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    if (!kBounded) return;
    const auto data = static_cast<rlim_t>(DataBytes() + bound);
    const rlimit limit{data, data};
    setrlimit(RLIMIT_DATA, &limit);
}

bool ReadFromProgram(std::int64_t offset, void* into, std::int64_t length) {
    Message read;
    read.offset = offset;
    read.length = length;
    if (!decoder_wire::SendAll(decoder_wire::kSocket, &read, sizeof read)) std::_Exit(1);
    auto* at = static_cast<char*>(into);
    for (std::int64_t done = 0; done < length; done += decoder_wire::kChunk) {
        const std::int64_t chunk = std::min(decoder_wire::kChunk, length - done);
        char ok = 0;
        if (!decoder_wire::ReceiveAll(decoder_wire::kSocket, &ok, 1)) std::_Exit(1);
        if (!ok) return false;
        if (!decoder_wire::ReceiveAll(decoder_wire::kSocket, at + done, chunk)) std::_Exit(1);
    }
    return true;
}

bool WritePixels(const QImage& image) {
    const auto bytes = static_cast<std::int64_t>(image.sizeInBytes());
    if (ftruncate(decoder_wire::kPixels, bytes) != 0) return false;
    const auto* from = reinterpret_cast<const char*>(image.constBits());
    for (std::int64_t done = 0; done < bytes;) {
        const ssize_t written =
            pwrite(decoder_wire::kPixels, from + done, static_cast<std::size_t>(bytes - done), done);
        if (written <= 0) return false;
        done += written;
    }
    return true;
}

codecs::Decoded Decoded(const decoder_wire::Request& request) {
    try {
        const codecs::Input input{request.fileSize, ReadFromProgram, {}};
        codecs::Decoded decoded = codecs::Decode(kCodecs, request.job, input);
        if (!decoded.error.empty()) return decoded;
        decoded.image = ShrunkWhole(std::exchange(decoded.image, {}), request.job.target);
        if (decoded.image.isNull() || !WritePixels(decoded.image))
            decoded.error = codecs::DoesNotDecode(request.job.library);
        return decoded;
    } catch (const std::exception& error) {  // out of memory within the bound, or the shrink's own failure
        codecs::Decoded failed;
        failed.error =
            dynamic_cast<const std::bad_alloc*>(&error) ? codecs::DoesNotDecode(request.job.library) : error.what();
        return failed;
    }
}

bool SendResult(const codecs::Decoded& decoded) {
    Message result;
    result.kind = Message::Kind::Result;
    if (decoded.error.empty()) {
        result.width = decoded.image.width();
        result.height = decoded.image.height();
        result.bytesPerLine = static_cast<std::int32_t>(decoded.image.bytesPerLine());
        result.format = decoded.image.format();
        result.hasCicp = decoded.colour.cicp.has_value();
        result.cicp = decoded.colour.cicp.value_or(Cicp{});
        result.iccBytes = decoded.colour.iccProfile.size();
    }
    result.errorBytes = static_cast<std::int64_t>(decoded.error.size());
    return decoder_wire::SendAll(decoder_wire::kSocket, &result, sizeof result) &&
           decoder_wire::SendAll(decoder_wire::kSocket, decoded.colour.iccProfile.constData(), result.iccBytes) &&
           decoder_wire::SendAll(decoder_wire::kSocket, decoded.error.data(), result.errorBytes);
}

}  // namespace

int main(int argc, char** argv) {
    // Dies with the program, and not at all when the program died before this.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (argc != 2 || std::to_string(getppid()) != argv[1]) return 2;
    decoder_wire::Request request;
    if (!decoder_wire::ReceiveAll(decoder_wire::kSocket, &request, sizeof request)) return 2;
    Limit(request.job.memoryBound);
    // Planes of a MiB or more are mapped and unmapped one by one, so a plane
    // freed goes back at once: left to itself glibc raises the threshold
    // after the first free and serves the next planes from a heap it keeps.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    // The libraries' teardown is of no use to a process that ends here.
    std::_Exit(SendResult(Decoded(request)) ? 0 : 1);
}
