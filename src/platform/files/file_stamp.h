#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

namespace platform {

// What tells one version of a file from another: its size and its last change.
struct FileStamp {
    bool exists = false;  // a regular file
    std::int64_t size = 0;
    QDateTime modified;
    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const QString& hostPath);

}  // namespace platform
