#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <ctime>
#include <functional>
#include <vector>

namespace platform {

// Where a picture's bytes come from: a file, read anew for each decode so no
// picture keeps its file's bytes, or bytes already in memory. A file source
// keeps the file's identity (its size and date when loaded): a reading of a
// file that is gone or has changed since fails rather than decoding
// something else.
class PictureSource {
public:
    class Reading;

    // Opens a regular file (a named pipe in its place does not stall the
    // open); raises Error when there is none to read.
    static PictureSource OpenFile(const QString& hostPath);
    static PictureSource FromBytes(QByteArray bytes);
    // Bytes in memory whose every read first calls `beforeRead` with its
    // offset and length: a test acts there partway through a decode.
    using ReadWatch = std::function<void(std::int64_t offset, std::int64_t length)>;
    static PictureSource Watched(QByteArray bytes, ReadWatch beforeRead);

    // Raises Error when the file cannot be opened again or has changed.
    Reading open() const;
    std::int64_t size() const { return size_; }

private:
    PictureSource() = default;

    QString hostPath_;
    QByteArray bytes_;
    bool inMemory_ = false;
    ReadWatch beforeRead_;
    std::int64_t size_ = 0;
    timespec modified_{};
};

// One pass over the source's bytes. A file is read through a buffer of
// 64 KiB, so that a library reading a byte at a time (libpng's EXIF, libheif's
// colour profile) costs no more than one reading in blocks. Not shared
// between threads.
class PictureSource::Reading {
public:
    Reading(Reading&& other) noexcept;
    Reading& operator=(Reading&&) = delete;
    ~Reading();

    std::int64_t size() const { return size_; }
    // Up to `length` bytes from `offset` on; fewer at the end of the source
    // (or of a file cut short meanwhile). Raises Error when the read fails.
    std::int64_t read(std::int64_t offset, void* into, std::int64_t length);
    // The whole source, for the kinds decoded whole at load.
    QByteArray readAll();

private:
    friend class PictureSource;
    Reading(int fd, QByteArray bytes, std::int64_t size, ReadWatch beforeRead = {})
        : fd_(fd), bytes_(std::move(bytes)), beforeRead_(std::move(beforeRead)), size_(size) {}
    std::int64_t readFile(std::int64_t offset, char* into, std::int64_t length) const;

    int fd_ = -1;
    QByteArray bytes_;
    ReadWatch beforeRead_;
    std::int64_t size_ = 0;
    std::vector<char> buffer_;  // the file's bytes from bufferStart_ on
    std::int64_t bufferStart_ = 0;
};

}  // namespace platform
