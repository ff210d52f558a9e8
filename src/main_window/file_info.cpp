/*
 * Turns a picture file's length and its size in twips into the figures the window shows beside the
 * preview.
 */
#include "main_window/file_info.h"

#include "platform/core/conversions.h"
#include "platform/core/twips.h"

namespace main_window {

std::int64_t KilobyteFigure(std::int64_t length) {
    // 2560 bytes is 2.5 and gives 2, 3584 is 3.5 and gives 4; 512 bytes or fewer give 0, for which
    // FileInformationSteps shows bytes instead.
    return platform::RoundHalfEven(static_cast<double>(length) / 1024.0);
}

QString PixelText(float widthTwips, float heightTwips) {
    constexpr auto perPixel = static_cast<float>(platform::kTwipsPerPixel);
    return platform::SingleToText(widthTwips / perPixel) + QStringLiteral(" X ") +
           platform::SingleToText(heightTwips / perPixel);
}

}  // namespace main_window
