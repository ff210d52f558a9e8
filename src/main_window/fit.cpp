#include "main_window/fit.h"

namespace main_window {

namespace {
constexpr float kFittedSide = 2235;
}

Fit ScaleDown(float width, float height, float limitWidth, float limitHeight, float fittedWidth, float fittedHeight) {
    Fit fit{0, 0, width, height, false};
    if (fit.width > limitWidth) {
        // The height comes first because it needs the width before it is overwritten.
        fit.height = fittedWidth / fit.width * fit.height;
        fit.width = fittedWidth;
        fit.stretched = true;
    }
    // Tests the height the first step left, not the original: through FitToBox 4470 x 8940 becomes
    // 2235 x 4470, then 1117.5 x 2235.
    if (fit.height > limitHeight) {
        fit.width = fittedHeight / fit.height * fit.width;
        fit.height = fittedHeight;
        fit.stretched = true;
    }
    return fit;
}

Fit FitToBox(float naturalWidth, float naturalHeight, float innerWidth, float innerHeight) {
    Fit fit = ScaleDown(naturalWidth, naturalHeight, innerWidth, innerHeight, kFittedSide, kFittedSide);
    fit.left = innerWidth / 2 - fit.width / 2;
    fit.top = innerHeight / 2 - fit.height / 2;
    return fit;
}

Fit FitOnScreen(float width, float height, float boxWidth, float boxHeight, float screenWidthTwips,
                float screenHeightTwips) {
    Fit fit = ScaleDown(width, height, boxWidth, boxHeight, boxWidth, boxHeight);
    fit.left = screenWidthTwips / 30 - fit.width / 2;
    fit.top = screenHeightTwips / 30 - fit.height / 2;
    return fit;
}

}  // namespace main_window
