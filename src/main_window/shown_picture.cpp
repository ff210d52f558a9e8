#include "main_window/shown_picture.h"

#include "main_window/fit.h"
#include "platform/core/error.h"
#include "platform/core/twips.h"
#include "platform/loader/picture_loader.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace main_window {

QSize ShownPixels(QSizeF naturalTwips, QSizeF boxTwips, qreal devicePixelRatio, ShownFit shownFit) {
    const auto width = static_cast<float>(naturalTwips.width()), height = static_cast<float>(naturalTwips.height());
    const auto boxWidth = static_cast<float>(boxTwips.width()), boxHeight = static_cast<float>(boxTwips.height());
    constexpr float kTwips = platform::kTwipsPerPixel;
    // In pixels: the preview fits in twips, the screen in its pixels.
    double shownWidth = 0, shownHeight = 0;
    if (shownFit == ShownFit::Preview) {
        const Fit fit = FitToBox(width, height, boxWidth, boxHeight);
        shownWidth = platform::TwipsToPixels(fit.width);
        shownHeight = platform::TwipsToPixels(fit.height);
    } else {
        const Fit fit =
            FitOnScreen(width / kTwips, height / kTwips, boxWidth / kTwips, boxHeight / kTwips, boxWidth, boxHeight);
        shownWidth = fit.width;
        shownHeight = fit.height;
    }
    // The control lies on whole pixels, at least one for a side it has, and
    // the picture is drawn at the device's density.
    auto device = [&](double pixels) {
        const long whole = pixels > 0 ? std::max(1L, std::lround(pixels)) : 0;
        return static_cast<int>(std::lround(static_cast<double>(whole) * devicePixelRatio));
    };
    return {device(shownWidth), device(shownHeight)};
}

ShownPicture LoadShownPicture(const ShownRequest& request, std::stop_token stop) {
    try {
        platform::PicturePtr picture = platform::LoadPicture(request.hostPath, stop);
        const QSize pixels =
            ShownPixels(picture->naturalTwips(), request.boxTwips, request.devicePixelRatio, request.fit);
        QImage drawing = pixels.isEmpty() ? QImage() : picture->render(pixels, std::move(stop));
        return {std::move(picture), std::move(drawing), std::nullopt};
    } catch (const platform::Error& error) { return {nullptr, {}, error}; }
}

platform::Job StartLoadingShownPicture(platform::WorkService& work, const ShownRequest& request,
                                       std::function<void(ShownPicture)> done) {
    // The request is captured by value, since the caller's object may be gone when the job runs.
    return work.Start<ShownPicture>(
        [request](std::stop_token stop) { return LoadShownPicture(request, std::move(stop)); }, std::move(done));
}

}  // namespace main_window
