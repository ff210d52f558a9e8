#pragma once

#include "main_window/shown_picture.h"
#include "platform/files/file_stamp.h"
#include "platform/work/work.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace main_window {

// Readies pictures off the GUI thread before they are shown: the slide show's
// coming slide, the full-screen view's neighbours, the previewed file at the
// screen's size. It holds what it was last asked to want and nothing else:
// each Want() abandons the preparations no longer wanted (asked to stop,
// their results dropped) and keeps those still wanted of the same file in
// the same way, so nothing piles up, nothing is prepared twice and nothing
// waits for it.
class PicturePreparer {
public:
    struct Request {
        QString path;  // the Windows path it will be shown under
        ShownRequest shown;
    };

    explicit PicturePreparer(platform::WorkService& work) : work_(work) {}

    void Want(const std::vector<Request>& wanted);
    void Prepare(const Request& request) { Want({request}); }
    void Drop() { Want({}); }
    // Whether a preparation for this path, under way or finished, is of the
    // file as it is now: neither written nor removed since it was asked for.
    bool Holds(const QString& path) const;
    // Whether the picture for this path is still being prepared.
    bool Preparing(const QString& path) const;
    // Whether it has been prepared, and did not fail.
    bool Ready(const QString& path) const;
    // What the finished preparation for this path gave, a failure included;
    // a failure too when none for this path has finished. Either way it is
    // used up.
    ShownPicture Take(const QString& path);

    // Runs on the GUI thread once a wanted preparation has finished.
    std::function<void(const QString& path)> onReady;

private:
    struct Wanted {
        Request request;
        platform::FileStamp stamp;
        bool started = false;
        bool done = false;
        ShownPicture shown;
        platform::Job job;
    };
    const Wanted* Find(const QString& path) const;
    bool Current(const Wanted& wanted) const;

    platform::WorkService& work_;
    std::vector<std::unique_ptr<Wanted>> wanted_;  // the completions point at them
    int generation_ = 0;                           // of the last Want()
};

}  // namespace main_window
