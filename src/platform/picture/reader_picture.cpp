#include "platform/picture/reader_picture.h"

#include "platform/core/error.h"
#include "platform/picture/orientation.h"
#include "platform/picture/png_chunks.h"
#include "platform/picture/qt_reading.h"
#include "platform/picture/scaled_picture.h"

#include <QIODevice>
#include <QImageReader>

#include <algorithm>
#include <stop_token>
#include <utility>
#include <vector>

namespace platform {
namespace {

// The source as a device Qt's readers read and seek in as they ask, so a
// decode holds no more of the file than the reader itself keeps. The device
// shows the runs of the file it is given, one after the other. Qt's readers
// cannot be told to stop, but they give up at a failed read: once the stop is
// requested every read fails, and the PNG and TIFF readers, which read as
// they decode, abandon the decode within a few rows.
class ReadingDevice final : public QIODevice {
public:
    ReadingDevice(PictureSource::Reading& reading, const std::vector<FileRange>& runs, const std::stop_token& stop)
        : reading_(reading), runs_(runs), stop_(stop) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return runs_.empty() ? 0 : runs_.back().streamStart + runs_.back().length; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        if (stop_.stop_requested()) return -1;
        if (runs_.empty()) return 0;
        const std::int64_t from = pos();
        auto run = std::upper_bound(runs_.begin(), runs_.end(), from,
                                    [](std::int64_t at, const FileRange& r) { return at < r.streamStart; });
        qint64 done = 0;
        try {
            for (--run; run != runs_.end() && done < maxSize; ++run) {
                const std::int64_t into = from + done - run->streamStart;
                if (into >= run->length) continue;  // past the end
                const qint64 wanted = std::min<qint64>(maxSize - done, run->length - into);
                const qint64 got = reading_.read(run->offset + into, data + done, wanted);
                done += got;
                if (got < wanted) break;
            }
        } catch (const Error&) { return -1; }
        return done;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    PictureSource::Reading& reading_;
    const std::vector<FileRange>& runs_;
    const std::stop_token& stop_;
};

class ReaderPicture final : public ScaledPicture {
public:
    ReaderPicture(PictureSource source, const char* format, std::vector<FileRange> runs, QSize pixels)
        : ScaledPicture(pixels), source_(std::move(source)), format_(format), runs_(std::move(runs)) {}

protected:
    QImage decodeFor(QSize, const std::stop_token& stop) const override {
        if (stop.stop_requested()) return {};
        PictureSource::Reading reading = source_.open();
        ReadingDevice device(reading, runs_, stop);
        QImageReader reader(&device, format_);
        HoldToOurBound(reader);
        return reader.read();
    }

private:
    PictureSource source_;
    const char* format_;
    std::vector<FileRange> runs_;
};

// The stored size, checked against the bound, and the orientation; the
// decode leaves the pixels as stored. Qt's reader is shown these runs of the file.
PicturePtr LoadReaderPicture(const PictureSource& source, const QByteArray& bytes, const char* format,
                             std::vector<FileRange> runs) {
    const PictureSource loaded = PictureSource::FromBytes(bytes);
    PictureSource::Reading inMemory = loaded.open();
    const std::stop_token never;
    ReadingDevice device(inMemory, runs, never);
    QImageReader reader(&device, format);
    HoldToOurBound(reader);
    const QSize pixels = reader.size();
    if (pixels.isEmpty()) throw Error("The picture's header does not decode");
    CheckDecodedSize(pixels);
    return Upright(std::make_shared<ReaderPicture>(source, format, std::move(runs), pixels), reader.transformation());
}

}  // namespace

PicturePtr LoadPngPicture(const PictureSource& source, const QByteArray& bytes) {
    return LoadReaderPicture(source, bytes, "png", PngRunsWithoutText(BytesOf(bytes)));
}
PicturePtr LoadTiffPicture(const PictureSource& source, const QByteArray& bytes) {
    return LoadReaderPicture(source, bytes, "tiff", {{0, bytes.size(), 0}});
}

}  // namespace platform
