#pragma once

#include <QString>

#include <cstdint>

namespace main_window {

inline const QString kCaption = QStringLiteral("Quorvane Preview by Dervin");

// The file's length in KB, rounded to the nearest whole number with halves
// to even. Wide enough for any file, so large pictures are not refused.
std::int64_t KilobyteFigure(std::int64_t length);

// "w X h" of a size in twips, each side / 15 in single precision.
QString PixelText(float widthTwips, float heightTwips);

}  // namespace main_window
