#include "main_window/shown_picture.h"

#include "main_window/fit.h"
#include "platform/core/twips.h"
#include "platform/loader/picture_loader.h"

#include <cmath>
#include <utility>

namespace main_window {

QSize ShownPixels(QSizeF naturalTwips, QSizeF boxTwips, qreal devicePixelRatio) {
    const Fit fit = FitToBox(static_cast<float>(naturalTwips.width()), static_cast<float>(naturalTwips.height()),
                             static_cast<float>(boxTwips.width()), static_cast<float>(boxTwips.height()));
    // The control lies on whole pixels, and the picture is drawn at the device's density.
    auto device = [&](float twips) {
        return static_cast<int>(std::lround(static_cast<double>(std::lround(platform::TwipsToPixels(twips))) * devicePixelRatio));
    };
    return {device(fit.width), device(fit.height)};
}

platform::PicturePtr LoadShownPicture(const QString& hostPath, QSizeF boxTwips, qreal devicePixelRatio,
                                      std::stop_token stop) {
    platform::PicturePtr picture = platform::LoadPicture(hostPath);
    const QSize pixels = ShownPixels(picture->naturalTwips(), boxTwips, devicePixelRatio);
    if (!pixels.isEmpty()) picture->render(pixels, std::move(stop));
    return picture;
}

}  // namespace main_window
