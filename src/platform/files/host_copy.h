#pragma once

#include <QString>

namespace platform {

// Copies a regular host file without ever opening the source for writing.
// The copy goes to a hidden temporary file beside the destination, is
// flushed to disk with the source's permission bits and modification time,
// and only then renamed over the destination; on any failure the temporary
// file is removed and an old destination stays as it was. A destination that
// is the source itself (by device and inode) fails before anything is written.
// Raises Error.
void CopyHostFile(const QString& source, const QString& destination);

}  // namespace platform
