#pragma once

#include <QSizeF>

namespace main_window {

// Where a picture of a natural size lies in a box of an inner size, all in
// twips: the width step, then the height step (each only for a side strictly
// longer than the box, to a fitted side of 2235), then centring by halving,
// in single precision.
struct Fit {
    float left = 0, top = 0, width = 0, height = 0;
    bool stretched = false;
};

Fit FitToBox(float naturalWidth, float naturalHeight, float innerWidth, float innerHeight);

}  // namespace main_window
