/*
 * Takes a file's stamp through QFileInfo; a missing path or a folder gives the default stamp.
 */
#include "platform/files/file_stamp.h"

#include <QFileInfo>

namespace platform {

FileStamp StampOf(const QString& hostPath) {
    const QFileInfo info(hostPath);
    if (!info.isFile()) return {};
    return {true, info.size(), info.lastModified()};
}

}  // namespace platform
