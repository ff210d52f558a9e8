#pragma once

#include "platform/picture_type/picture.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace fuzz {

QByteArray Bytes(const std::uint8_t* data, std::size_t size);

// Stops the run as a finding when a promise of the code under test is broken.
void Require(bool promise, const char* what);

// Draws the picture as the program shows it: fitted into the preview box, and
// tiny. A render may refuse with platform::Error; anything else it gives must
// have exactly the size asked for.
void RenderAsShown(const platform::Picture& picture);

}  // namespace fuzz
