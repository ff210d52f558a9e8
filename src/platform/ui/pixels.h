#pragma once

#include "platform/core/twips.h"

#include <QString>

#include <cmath>

namespace platform {

// A length in twips on whole pixels of the screen.
inline int ToPixels(double twips) { return static_cast<int>(std::lround(TwipsToPixels(twips))); }

// A tool tip shows rich text when its text looks like markup; a text of the
// program's own (a file name, a path) is shown as it is.
QString PlainToolTip(const QString& text);

}  // namespace platform
