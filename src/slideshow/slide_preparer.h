#pragma once

#include "platform/picture_type/picture.h"

#include <QDateTime>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

namespace slideshow {

// The device pixels a picture of this natural size is drawn at once fitted
// into a box of this inner size (all in twips), as the preview image draws it.
QSize ShownPixels(QSizeF naturalTwips, QSizeF boxTwips, qreal devicePixelRatio);

// Loads the picture at a host path and draws it once at the size it will be
// shown, so the picture's own cache already holds that drawing. Raises
// platform::Error as the loader does.
platform::PicturePtr PrepareSlide(const QString& hostPath, QSizeF boxTwips, qreal devicePixelRatio);

// Readies the coming slide while the current one stands, on a worker thread of
// its own (or at once, for tests). One preparation is wanted at a time; a newer
// one replaces it, and the worker never holds more than the one it is on and
// the one wanted, so repeated requests cannot pile up.
class SlidePreparer {
public:
    enum class Mode { Background, Inline };
    struct Request {
        QString path;      // the Windows path the tick will show
        QString hostPath;  // where the file lies
        QSizeF boxTwips;   // inner size of the preview box
        qreal devicePixelRatio = 1;
    };

    explicit SlidePreparer(Mode mode);
    ~SlidePreparer();
    SlidePreparer(const SlidePreparer&) = delete;
    SlidePreparer& operator=(const SlidePreparer&) = delete;

    void Prepare(const Request& request);
    // The picture prepared for this path, waiting for it when still being
    // prepared; nothing when another path was wanted, the preparation failed,
    // or the file changed since it was asked for. Either way it is used up.
    platform::PicturePtr Take(const QString& path);
    void Drop();

private:
    struct FileStamp {
        bool exists = false;
        qint64 size = 0;
        QDateTime modified;
        bool operator==(const FileStamp&) const = default;
    };
    struct Wanted {
        std::uint64_t id = 0;
        QString path;
        QString hostPath;
        FileStamp stamp;
        bool done = false;
        platform::PicturePtr picture;
    };
    static FileStamp StampOf(const QString& hostPath);
    static platform::PicturePtr Attempt(const Request& request);
    void work();

    Mode mode_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Wanted> wanted_;
    std::optional<std::pair<std::uint64_t, Request>> queued_;
    std::uint64_t nextId_ = 1;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace slideshow
