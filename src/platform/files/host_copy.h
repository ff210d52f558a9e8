#pragma once

#include <QDateTime>
#include <QString>

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <stop_token>

namespace platform {

// What a copy takes from the destination's file system where it offers it.
// Some do not (FAT, FUSE, network shares): tests stand in for them here.
struct CopyCalls {
    // An unnamed file in the folder (O_TMPFILE), or -1 with errno.
    int (*openUnnamed)(const char* folder);
    // Sets a file's permission bits, or -1 with errno.
    int (*setMode)(int fd, mode_t mode);
};
const CopyCalls& HostCopyCalls();

// How a copy is followed and called off. `progress` gets the bytes written
// so far and the total, on the copying thread, after each piece.
struct CopyWatch {
    std::stop_token stop;
    std::function<void(std::int64_t done, std::int64_t total)> progress;
};

// What to do with a file of the destination's name.
enum class Existing {
    Replace,
    KeepBoth,  // the copy takes the first free name "NAME (2).EXT", "NAME (3).EXT", ...
};

struct FileFacts {
    std::int64_t size = 0;
    QDateTime modified;
};

// What a copy would meet at its destination.
struct CopyCheck {
    FileFacts source;
    bool exists = false;     // a file of the name is there
    bool identical = false;  // and holds the source's bytes
    FileFacts target;        // when it exists
};

// Looks before a copy: raises Error for everything CopyHostFile refuses
// before writing (no source, a destination that is the source itself, a
// folder, or a read-only file unless it holds the source's bytes already),
// else says what is in the way. A stop
// abandons the comparison (Error with Cause::Cancelled).
CopyCheck CheckHostCopy(const QString& source, const QString& destination, const std::stop_token& stop = {});

// Copies a regular host file without ever opening the source for writing,
// and returns the host path it wrote.
// The copy goes to an unnamed temporary file beside the destination (a hidden
// one, locked while written, where the file system has none), is flushed to
// disk with the source's modification time (and its permission bits where
// the file system takes them), and only then renamed into place; on any
// failure or stop, even a kill, no temporary file is left (a hidden one is
// removed unless the process dies, and one no process holds is removed by
// the next copy into that folder) and an old destination stays as it was. A
// destination that is the source itself (by device and inode), a folder or a
// read-only file fails before anything is written. Raises Error, with the
// cause; a stop raises Cause::Cancelled.
QString CopyHostFile(const QString& source, const QString& destination, Existing existing = Existing::Replace,
                     const CopyWatch& watch = {}, const CopyCalls& calls = HostCopyCalls());

}  // namespace platform
