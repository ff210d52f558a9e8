#include "platform/picture/picture_source.h"

#include "platform/core/error.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <algorithm>
#include <utility>

namespace platform {
namespace {

constexpr std::int64_t kBufferBytes = 64 * 1024;

// O_NONBLOCK: a named pipe put in a picture's place must not stall the open.
int OpenRegularFile(const QString& hostPath, struct stat& info) {
    const int fd = ::open(QFile::encodeName(hostPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw ErrnoError("The picture file cannot be opened", errno, Access::Read);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw Error("The picture file is not a file");
    }
    return fd;
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

PictureSource PictureSource::OpenFile(const QString& hostPath) {
    struct stat info {};
    ::close(OpenRegularFile(hostPath, info));
    PictureSource source;
    source.hostPath_ = hostPath;
    source.size_ = info.st_size;
    source.modified_ = info.st_mtim;
    return source;
}

PictureSource PictureSource::FromBytes(QByteArray bytes) {
    PictureSource source;
    source.size_ = bytes.size();
    source.bytes_ = std::move(bytes);
    source.inMemory_ = true;
    return source;
}

PictureSource PictureSource::Watched(QByteArray bytes, ReadWatch beforeRead) {
    PictureSource source = FromBytes(std::move(bytes));
    source.beforeRead_ = std::move(beforeRead);
    return source;
}

PictureSource::Reading PictureSource::open() const {
    if (inMemory_) return Reading(-1, bytes_, size_, beforeRead_);
    struct stat info {};
    const int fd = OpenRegularFile(hostPath_, info);
    if (info.st_size != size_ || !SameTime(info.st_mtim, modified_)) {
        ::close(fd);
        throw Error("The picture file has changed since it was loaded", Cause::Changed);
    }
    return Reading(fd, {}, size_);
}

PictureSource::Reading::Reading(Reading&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      bytes_(std::move(other.bytes_)),
      beforeRead_(std::move(other.beforeRead_)),
      size_(other.size_),
      buffer_(std::move(other.buffer_)),
      bufferStart_(other.bufferStart_) {}

PictureSource::Reading::~Reading() {
    if (fd_ >= 0) ::close(fd_);
}

std::int64_t PictureSource::Reading::read(std::int64_t offset, void* into, std::int64_t length) {
    if (beforeRead_) beforeRead_(offset, length);
    const std::int64_t wanted = std::clamp<std::int64_t>(size_ - offset, 0, length);
    auto* const out = static_cast<char*>(into);
    if (fd_ < 0) {
        std::copy_n(bytes_.constData() + offset, wanted, out);
        return wanted;
    }
    if (wanted == 0) return 0;
    if (wanted >= kBufferBytes) return readFile(offset, out, wanted);
    const auto buffered = static_cast<std::int64_t>(buffer_.size());
    if (offset < bufferStart_ || offset + wanted > bufferStart_ + buffered) {
        buffer_.resize(static_cast<std::size_t>(kBufferBytes));
        bufferStart_ = offset;
        buffer_.resize(static_cast<std::size_t>(readFile(offset, buffer_.data(), kBufferBytes)));
    }
    const std::int64_t got =
        std::clamp<std::int64_t>(bufferStart_ + static_cast<std::int64_t>(buffer_.size()) - offset, 0, wanted);
    std::copy_n(buffer_.data() + (offset - bufferStart_), got, out);
    return got;
}

// Up to `length` bytes, fewer at the end of the file.
std::int64_t PictureSource::Reading::readFile(std::int64_t offset, char* into, std::int64_t length) const {
    std::int64_t done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd_, into + done, static_cast<size_t>(length - done), offset + done);
        if (got == 0) break;  // cut short since it was measured
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw ErrnoError("The picture file cannot be read", errno, Access::Read);
        done += got;
    }
    return done;
}

QByteArray PictureSource::Reading::readAll() {
    if (fd_ < 0) return bytes_;
    QByteArray bytes(static_cast<qsizetype>(size_), Qt::Uninitialized);
    if (read(0, bytes.data(), size_) != size_) throw Error("The picture file was cut short while read", Cause::Changed);
    return bytes;
}

}  // namespace platform
