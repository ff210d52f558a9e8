#include "slideshow/slide_preparer.h"

#include <utility>

namespace slideshow {

void SlidePreparer::Prepare(const Request& request) {
    Drop();
    const QString& host = request.shown.hostPath;
    wanted_ = Wanted{request.path, host, platform::StampOf(host), false, {}};
    job_ = main_window::StartLoadingShownPicture(work_, request.shown, [this](main_window::ShownPicture shown) {
        wanted_->done = true;
        wanted_->shown = std::move(shown);
        if (onReady) onReady();
    });
}

bool SlidePreparer::Holds(const QString& path) const {
    return wanted_ && wanted_->path == path && platform::StampOf(wanted_->hostPath) == wanted_->stamp;
}

bool SlidePreparer::Preparing(const QString& path) const { return wanted_ && wanted_->path == path && !wanted_->done; }

main_window::ShownPicture SlidePreparer::Take(const QString& path) {
    std::optional<Wanted> taken = std::exchange(wanted_, std::nullopt);
    job_.Cancel();
    if (!taken || taken->path != path || !taken->done) return {};
    return std::move(taken->shown);
}

void SlidePreparer::Drop() {
    job_.Cancel();
    wanted_.reset();
}

}  // namespace slideshow
