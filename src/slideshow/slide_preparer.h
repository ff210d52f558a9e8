#pragma once

#include "platform/files/file_stamp.h"
#include "platform/picture_type/picture.h"
#include "platform/work/work.h"

#include <QSize>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace slideshow {

// Readies the coming slide off the GUI thread while the current one stands.
// One preparation is wanted at a time: a newer one, or Drop(), abandons the
// one under way (asked to stop, its result dropped), so nothing piles up and
// nothing waits for it.
class SlidePreparer {
public:
    struct Request {
        QString path;      // the Windows path the tick will show
        QString hostPath;  // where the file lies
        QSizeF boxTwips;   // inner size of the preview box
        qreal devicePixelRatio = 1;
    };

    explicit SlidePreparer(platform::WorkService& work) : work_(work) {}

    void Prepare(const Request& request);
    // Whether the picture for this path is still being prepared.
    bool Preparing(const QString& path) const;
    // The picture prepared for this path; nothing when another path was
    // wanted, the preparation failed or has not finished, or the file changed
    // since it was asked for. Either way it is used up.
    platform::PicturePtr Take(const QString& path);
    void Drop();

    // Runs on the GUI thread once the wanted preparation has finished.
    std::function<void()> onReady;

private:
    struct Wanted {
        QString path;
        QString hostPath;
        platform::FileStamp stamp;
        bool done = false;
        platform::PicturePtr picture;
    };

    platform::WorkService& work_;
    std::optional<Wanted> wanted_;
    platform::Job job_;
};

}  // namespace slideshow
