#pragma once

#include "platform/picture_type/picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace platform {

// Qt's readers may allocate up to our own bound and no more. Qt keeps one
// limit for the whole process, so it is set again before each read.
inline void HoldToOurBound(QImageReader&) {
    QImageReader::setAllocationLimit(static_cast<int>(kMaxDecodedBytes / (1024 * 1024)));
}

// A Qt image reader over bytes in memory, of a format fixed by our own
// sniffing, held to our bound.
struct QtReading {
    QtReading(const QByteArray& bytes, const char* format) {
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
        reader.setFormat(format);
        HoldToOurBound(reader);
    }
    QtReading(const QtReading&) = delete;
    QtReading& operator=(const QtReading&) = delete;

    QBuffer buffer;
    QImageReader reader;
};

}  // namespace platform
