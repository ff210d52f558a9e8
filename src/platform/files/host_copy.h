#pragma once

#include <QString>

#include <sys/types.h>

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

// Copies a regular host file without ever opening the source for writing.
// The copy goes to an unnamed temporary file beside the destination (a hidden
// one where the file system has none), is flushed to disk with the source's
// modification time (and its permission bits where the file system takes
// them), and only then renamed over the destination; on any failure, even a
// kill, no temporary file is left (a hidden one is removed unless the process
// dies, and hidden ones of ours left by a dead copy are removed by the next
// copy into that folder) and an old destination stays as it was. A
// destination that is the source itself (by device and inode), a folder or a
// read-only file fails before anything is written. Raises Error.
void CopyHostFile(const QString& source, const QString& destination, const CopyCalls& calls = HostCopyCalls());

}  // namespace platform
