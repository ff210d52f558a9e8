#pragma once

namespace platform {

// Every length the forms speak is in twips; the screen is taken at 15 twips
// per pixel, whatever its real density.
inline constexpr int kTwipsPerPixel = 15;

inline constexpr double TwipsToPixels(double twips) { return twips / kTwipsPerPixel; }
inline constexpr double PixelsToTwips(double pixels) { return pixels * kTwipsPerPixel; }

}  // namespace platform
