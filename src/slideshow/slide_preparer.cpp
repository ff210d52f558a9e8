#include "slideshow/slide_preparer.h"

#include "main_window/shown_picture.h"

namespace slideshow {

// A preparation that fails hands out nothing: the tick loads the file itself
// and meets the failure there.
void SlidePreparer::Prepare(const Request& request) {
    Drop();
    wanted_ = Wanted{request.path, request.hostPath, platform::StampOf(request.hostPath), false, nullptr};
    job_ = work_.Start<platform::PicturePtr>(
        [request](std::stop_token stop) {
            return main_window::LoadShownPicture(request.hostPath, request.boxTwips, request.devicePixelRatio,
                                                   std::move(stop));
        },
        [this](platform::PicturePtr picture) {
            wanted_->done = true;
            wanted_->picture = std::move(picture);
            if (onReady) onReady();
        });
}

bool SlidePreparer::Preparing(const QString& path) const { return wanted_ && wanted_->path == path && !wanted_->done; }

platform::PicturePtr SlidePreparer::Take(const QString& path) {
    std::optional<Wanted> taken = std::exchange(wanted_, std::nullopt);
    job_.Cancel();
    if (!taken || taken->path != path || !taken->done) return nullptr;
    // A file written since it was asked for is loaded afresh; a deleted one fails as usual.
    return taken->stamp.exists && platform::StampOf(taken->hostPath) == taken->stamp ? taken->picture : nullptr;
}

void SlidePreparer::Drop() {
    job_.Cancel();
    wanted_.reset();
}

}  // namespace slideshow
