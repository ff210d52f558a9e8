#pragma once

#include "platform/bytes/byte_reader.h"
#include "platform/picture_type/picture.h"

#include <QByteArray>

#include <stop_token>
#include <vector>

namespace platform {

// One image of an icon or cursor file, measured from its own data (the
// directory's one-byte sizes cannot say 256 or more, nor a PNG's depth).
struct IconEntry {
    int index = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    int depth = 0;
    std::uint64_t offset = 0;
    std::uint64_t claimed = 0;  // bytes, by the directory; the image may take more
};

// Whether a file starting with these bytes may be an icon or cursor: its
// directory's header, whatever its entries say.
bool StartsLikeIcon(Bytes head);

// Whether these bytes start an icon or cursor directory with an image that fits the data.
bool LooksLikeIcon(Bytes bytes);

// The entries whose images lie in the data; raises Error when none does.
std::vector<IconEntry> ReadIconDirectory(Bytes bytes);

// The entries in the order users expect to see them: the largest, then the
// deepest, then the first.
std::vector<IconEntry> RankIconEntries(std::vector<IconEntry> entries);

// An ICO or CUR file drawn from the first entry in that order that decodes:
// a bitmap through Qt's reader, a PNG as PNG files are (its orientation and
// colours too). Raises Error when none does, or once `stop` is requested.
PicturePtr LoadIconPicture(const QByteArray& bytes, const std::stop_token& stop);

}  // namespace platform
