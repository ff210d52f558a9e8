#pragma once

#include <QString>

namespace platform {

// Copies a regular host file without ever opening the source for writing.
// The copy goes to an unnamed temporary file beside the destination (a hidden
// one where the file system has none), is flushed to disk with the source's
// permission bits and modification time, and only then renamed over the
// destination; on any failure, even a kill, no temporary file is left (a
// hidden one is removed unless the process dies) and an old destination
// stays as it was. A destination that
// is the source itself (by device and inode) fails before anything is written.
// Raises Error.
void CopyHostFile(const QString& source, const QString& destination);

}  // namespace platform
