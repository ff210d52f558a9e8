#pragma once

namespace main_window {

// A picture's place and size in a box, and whether it is scaled.
struct Fit {
    float left = 0, top = 0, width = 0, height = 0;
    bool stretched = false;
};

// Scales a size down in two steps, in single precision: a width strictly
// longer than limitWidth becomes fittedWidth, the height following in
// proportion; then a height still strictly longer than limitHeight becomes
// fittedHeight, the width following. Nothing is ever enlarged.
Fit ScaleDown(float width, float height, float limitWidth, float limitHeight, float fittedWidth, float fittedHeight);

// The preview's fit, in twips: scaled down to a fitted side of 2235, then
// centred in the box by halving.
Fit FitToBox(float naturalWidth, float naturalHeight, float innerWidth, float innerHeight);

// The full-screen view's fit, in pixels: scaled down to the box (width test,
// then height test), then centred on half the screen's size, given in twips.
Fit FitOnScreen(float width, float height, float boxWidth, float boxHeight, float screenWidthTwips,
                float screenHeightTwips);

}  // namespace main_window
