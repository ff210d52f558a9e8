#include "main_window/fit.h"

namespace main_window {

namespace {
constexpr float kFittedSide = 2235;
}

Fit FitToBox(float naturalWidth, float naturalHeight, float innerWidth, float innerHeight) {
    Fit fit{0, 0, naturalWidth, naturalHeight, false};
    if (fit.width > innerWidth) {
        fit.height = kFittedSide / fit.width * fit.height;
        fit.width = kFittedSide;
        fit.stretched = true;
    }
    if (fit.height > innerHeight) {
        fit.width = kFittedSide / fit.height * fit.width;
        fit.height = kFittedSide;
        fit.stretched = true;
    }
    fit.left = innerWidth / 2 - fit.width / 2;
    fit.top = innerHeight / 2 - fit.height / 2;
    return fit;
}

}  // namespace main_window
