#include "platform/picture/colour_space.h"

#include "platform/picture/format_module.h"

#include <QColorSpace>

#include <utility>

namespace platform {

QImage InSrgb(QImage image, const ColourDescription& colour) { return Formats().inSrgb(std::move(image), colour); }

QImage InSrgb(QImage image) {
    if (IsDescribed(image)) {
        const ColourDescription colour = DescriptionOf(image);
        return InSrgb(WithoutDescription(std::move(image)), colour);
    }
    const QColorSpace space = image.colorSpace();
    if (!space.isValid() || space == QColorSpace(QColorSpace::SRgb)) return image;
    ColourDescription colour;
    colour.iccProfile = space.iccProfile();
    if (colour.iccProfile.isEmpty()) {
        image.convertToColorSpace(QColorSpace::SRgb);
        return image;
    }
    image.setColorSpace(QColorSpace::SRgb);
    return InSrgb(std::move(image), colour);
}

}  // namespace platform
