#include "main_window/shown_picture.h"

#include "main_window/fit.h"
#include "platform/core/error.h"
#include "platform/core/twips.h"
#include "platform/loader/picture_loader.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace main_window {

QSize ShownPixels(QSizeF naturalTwips, QSizeF boxTwips, qreal devicePixelRatio) {
    const Fit fit = FitToBox(static_cast<float>(naturalTwips.width()), static_cast<float>(naturalTwips.height()),
                             static_cast<float>(boxTwips.width()), static_cast<float>(boxTwips.height()));
    // The control lies on whole pixels, at least one for a side it has, and
    // the picture is drawn at the device's density.
    auto device = [&](float twips) {
        const long pixels = twips > 0 ? std::max(1L, std::lround(platform::TwipsToPixels(twips))) : 0;
        return static_cast<int>(std::lround(static_cast<double>(pixels) * devicePixelRatio));
    };
    return {device(fit.width), device(fit.height)};
}

ShownPicture LoadShownPicture(const ShownRequest& request, std::stop_token stop) {
    try {
        platform::PicturePtr picture = platform::LoadPicture(request.hostPath, stop);
        const QSize pixels = ShownPixels(picture->naturalTwips(), request.boxTwips, request.devicePixelRatio);
        if (!pixels.isEmpty()) picture->render(pixels, std::move(stop));
        return {std::move(picture)};
    } catch (const platform::Error&) { return {}; }
}

platform::Job StartLoadingShownPicture(platform::WorkService& work, const ShownRequest& request,
                                       std::function<void(ShownPicture)> done) {
    return work.Start<ShownPicture>(
        [request](std::stop_token stop) { return LoadShownPicture(request, std::move(stop)); }, std::move(done));
}

}  // namespace main_window
