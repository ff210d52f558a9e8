#include "platform/picture/heif_decode.h"

#include "platform/core/error.h"
#include "platform/core/posix_file.h"
#include "platform/picture/codec_module.h"
#include "platform/picture/decoder_wire.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLoggingCategory>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {
namespace {

Q_LOGGING_CATEGORY(lcDecoder, "quorvane.picture.decoder")

using decoder_wire::Message;

std::atomic<long> largestPeakKiB{0};

// Above the descriptors the decoder is given, so that placing one there
// cannot overwrite the other.
UniqueFd Raised(int fd) {
    if (fd < 0) throw Error("The picture's decoder cannot be started: no descriptor is left");
    const UniqueFd original(fd);
    const int raised = fcntl(fd, F_DUPFD_CLOEXEC, decoder_wire::kPixels + 1);
    if (raised < 0) throw Error("The picture's decoder cannot be started: no descriptor is left");
    return UniqueFd(raised);
}

// The decoder process, with the program's end of its socket. Killed when the
// stop is requested and at the latest when this goes: it is reaped here and
// nowhere else, so its id names no other process while the stop can kill it.
class DecoderProcess {
public:
    DecoderProcess(int pixels, const std::stop_token& stop) {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            throw Error("The picture's decoder cannot be started: no descriptor is left");
        socket_ = Raised(ends[0]);
        const UniqueFd theirs = Raised(ends[1]);
        pid_ = Spawn(theirs.get(), pixels);
        kill_.emplace(stop, Kill{pid_});
    }
    DecoderProcess(const DecoderProcess&) = delete;
    DecoderProcess& operator=(const DecoderProcess&) = delete;
    ~DecoderProcess() {
        kill_.reset();
        kill(pid_, SIGKILL);
        Reap();
    }
    int socket() const { return socket_.get(); }

private:
    struct Kill {
        pid_t pid;
        void operator()() const noexcept { kill(pid, SIGKILL); }
    };

    static pid_t Spawn(int socket, int pixels) {
        const std::string& program = DecoderProgram();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, socket, decoder_wire::kSocket);
        posix_spawn_file_actions_adddup2(&actions, pixels, decoder_wire::kPixels);
        posix_spawn_file_actions_addclosefrom_np(&actions, decoder_wire::kPixels + 1);
        // The work threads' signal mask and an ignored SIGPIPE are not the decoder's.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none, piped;
        sigemptyset(&none);
        sigemptyset(&piped);
        sigaddset(&piped, SIGPIPE);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &piped);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        std::string parent = std::to_string(getpid());
        std::string path = program;
        char* arguments[] = {path.data(), parent.data(), nullptr};
        pid_t pid = 0;
        const int failed = posix_spawn(&pid, program.c_str(), &actions, &attributes, arguments, environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0) throw Error("The picture's decoder cannot be started: " + std::string(std::strerror(failed)));
        return pid;
    }

    void Reap() const {
        int status = 0;
        rusage usage{};
        while (wait4(pid_, &status, 0, &usage) < 0 && errno == EINTR) {}
        long seen = largestPeakKiB.load();
        while (usage.ru_maxrss > seen && !largestPeakKiB.compare_exchange_weak(seen, usage.ru_maxrss)) {}
        if (WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL)
            qCWarning(lcDecoder) << "the decoder ended on signal" << WTERMSIG(status);
        else if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
            qCWarning(lcDecoder) << "the decoder ended with status" << WEXITSTATUS(status);
    }

    UniqueFd socket_;
    pid_t pid_ = 0;
    std::optional<std::stop_callback<Kill>> kill_;
};

// Answers a read a chunk at a time, each after a byte saying whether it read;
// false when the decoder is gone.
bool Answer(int socket, const codecs::Input& input, const Message& read) {
    std::vector<char> chunk;
    for (std::int64_t done = 0; done < read.length; done += decoder_wire::kChunk) {
        const std::int64_t length = std::min(decoder_wire::kChunk, read.length - done);
        chunk.resize(static_cast<std::size_t>(length));
        const char ok = read.offset >= 0 && input.read(read.offset + done, chunk.data(), length) ? 1 : 0;
        if (!decoder_wire::SendAll(socket, &ok, 1)) return false;
        if (!ok) return true;
        if (!decoder_wire::SendAll(socket, chunk.data(), length)) return false;
    }
    return true;
}

// The decoder's result once it has read what it asked for; none when it died.
std::optional<Message> Served(int socket, const decoder_wire::Request& request, const codecs::Input& input) {
    if (!decoder_wire::SendAll(socket, &request, sizeof request)) return std::nullopt;
    Message message;
    while (decoder_wire::ReceiveAll(socket, &message, sizeof message)) {
        if (message.kind == Message::Kind::Result) return message;
        if (!Answer(socket, input, message)) return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QByteArray> Text(int socket, std::int64_t length) {
    if (length < 0 || length > decoder_wire::kMostText) return std::nullopt;
    QByteArray text(static_cast<qsizetype>(length), Qt::Uninitialized);
    if (!decoder_wire::ReceiveAll(socket, text.data(), length)) return std::nullopt;
    return text;
}

struct Mapping {
    void* at;
    std::size_t size;
};

void Unmap(void* held) {
    const std::unique_ptr<Mapping> mapping(static_cast<Mapping*>(held));
    munmap(mapping->at, mapping->size);
}

// The pixels the decoder left in the memory file, used where they are; null
// when the result does not describe them.
QImage Mapped(int pixels, const Message& result) {
    const bool known = result.format > QImage::Format_Invalid && result.format < QImage::NImageFormats;
    if (!known || result.width <= 0 || result.height <= 0) return {};
    const auto format = static_cast<QImage::Format>(result.format);
    const std::int64_t rowBytes = (std::int64_t{result.width} * QImage::toPixelFormat(format).bitsPerPixel() + 7) / 8;
    const std::int64_t bytes = std::int64_t{result.bytesPerLine} * result.height;
    struct stat file {};
    if (result.bytesPerLine < rowBytes || fstat(pixels, &file) != 0 || file.st_size < bytes) return {};
    void* at = mmap(nullptr, static_cast<std::size_t>(bytes), PROT_READ | PROT_WRITE, MAP_SHARED, pixels, 0);
    if (at == MAP_FAILED) return {};
    auto mapping = std::make_unique<Mapping>(Mapping{at, static_cast<std::size_t>(bytes)});
    QImage image(static_cast<uchar*>(at), result.width, result.height, result.bytesPerLine, format, Unmap,
                 mapping.get());
    if (image.isNull()) {
        munmap(at, mapping->size);
        return {};
    }
    static_cast<void>(mapping.release());  // the image unmaps it now
    return image;
}

codecs::Decoded Received(int socket, int pixels, const Message& result) {
    const std::optional<QByteArray> icc = Text(socket, result.iccBytes);
    const std::optional<QByteArray> error = Text(socket, result.errorBytes);
    codecs::Decoded decoded;
    if (!icc || !error) return decoded;
    if (!error->isEmpty()) {
        decoded.error = error->toStdString();
        return decoded;
    }
    decoded.image = Mapped(pixels, result);
    decoded.colour.iccProfile = *icc;
    if (result.hasCicp) decoded.colour.cicp = result.cicp;
    return decoded;
}

}  // namespace

codecs::Decoded DecodeShrunk(const codecs::Job& job, PictureSource::Reading& reading, const std::stop_token& stop) {
    if (stop.stop_requested()) return {};
    const UniqueFd pixels = Raised(memfd_create("quorvane-decoded", MFD_CLOEXEC));
    codecs::Decoded decoded;
    {
        const DecoderProcess decoder(pixels.get(), stop);
        const codecs::Input input = InputOf(reading, stop);
        if (const std::optional<Message> result = Served(decoder.socket(), {job, reading.size()}, input))
            decoded = Received(decoder.socket(), pixels.get(), *result);
    }
    if (stop.stop_requested()) return {};
    if (decoded.image.isNull() && decoded.error.empty()) decoded.error = codecs::DoesNotDecode(job.library);
    return decoded;
}

long TakeDecoderPeakKiB() { return largestPeakKiB.exchange(0); }

}  // namespace platform
