#include "slideshow/slide_preparer.h"

#include "main_window/fit.h"
#include "platform/core/twips.h"
#include "platform/loader/picture_loader.h"

#include <cmath>

namespace slideshow {

QSize ShownPixels(QSizeF naturalTwips, QSizeF boxTwips, qreal devicePixelRatio) {
    const main_window::Fit fit =
        main_window::FitToBox(static_cast<float>(naturalTwips.width()), static_cast<float>(naturalTwips.height()),
                              static_cast<float>(boxTwips.width()), static_cast<float>(boxTwips.height()));
    // The control lies on whole pixels, and the picture is drawn at the device's density.
    auto device = [&](float twips) {
        return static_cast<int>(std::lround(std::lround(platform::TwipsToPixels(twips)) * devicePixelRatio));
    };
    return {device(fit.width), device(fit.height)};
}

platform::PicturePtr PrepareSlide(const QString& hostPath, QSizeF boxTwips, qreal devicePixelRatio,
                                  std::stop_token stop) {
    platform::PicturePtr picture = platform::LoadPicture(hostPath);
    const QSize pixels = ShownPixels(picture->naturalTwips(), boxTwips, devicePixelRatio);
    if (!pixels.isEmpty()) picture->render(pixels, std::move(stop));
    return picture;
}

// A preparation that fails hands out nothing: the tick loads the file itself
// and meets the failure there.
void SlidePreparer::Prepare(const Request& request) {
    Drop();
    wanted_ = Wanted{request.path, request.hostPath, platform::StampOf(request.hostPath), false, nullptr};
    job_ = work_.Start<platform::PicturePtr>(
        [request](std::stop_token stop) {
            return PrepareSlide(request.hostPath, request.boxTwips, request.devicePixelRatio, std::move(stop));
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
