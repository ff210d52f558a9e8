#pragma once

#include "platform/bytes/byte_reader.h"
#include "platform/picture_type/picture.h"

#include <QByteArray>

#include <vector>

namespace platform {

// One image of an icon or cursor file, measured from its own data (the
// directory's one-byte sizes cannot say 256 or more, nor a PNG's depth).
struct IconEntry {
    int index = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    int depth = 0;
};

// Whether these bytes start an icon or cursor directory that fits the data.
bool LooksLikeIcon(Bytes bytes);

// The directory's entries; raises Error when the directory does not fit.
std::vector<IconEntry> ReadIconDirectory(Bytes bytes);

// The entry users expect to see: the largest, then the deepest, then the first.
IconEntry ChooseIconEntry(const std::vector<IconEntry>& entries);

// An ICO or CUR file drawn from its chosen entry.
PicturePtr LoadIconPicture(const QByteArray& bytes);

}  // namespace platform
