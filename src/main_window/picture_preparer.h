#pragma once

#include "main_window/shown_picture.h"
#include "platform/files/file_stamp.h"
#include "platform/work/work.h"

#include <QString>

#include <functional>
#include <optional>

namespace slideshow {

// Readies a slide off the GUI thread: the coming one while the current one
// stands, or the one due when the tick finds none ready for it. One
// preparation is wanted at a time: a newer one, or Drop(), abandons the one
// under way (asked to stop, its result dropped), so nothing piles up and
// nothing waits for it.
class SlidePreparer {
public:
    struct Request {
        QString path;  // the Windows path the tick will show
        main_window::ShownRequest shown;
    };

    explicit SlidePreparer(platform::WorkService& work) : work_(work) {}

    void Prepare(const Request& request);
    // Whether a preparation for this path, under way or finished, is of the
    // file as it is now: neither written nor removed since it was asked for.
    bool Holds(const QString& path) const;
    // Whether the picture for this path is still being prepared.
    bool Preparing(const QString& path) const;
    // What the finished preparation for this path gave, a failure included;
    // a failure too when none for this path has finished. Either way it is
    // used up.
    main_window::ShownPicture Take(const QString& path);
    void Drop();

    // Runs on the GUI thread once the wanted preparation has finished.
    std::function<void()> onReady;

private:
    struct Wanted {
        QString path;
        QString hostPath;
        platform::FileStamp stamp;
        bool done = false;
        main_window::ShownPicture shown;
    };

    platform::WorkService& work_;
    std::optional<Wanted> wanted_;
    platform::Job job_;
};

}  // namespace slideshow
