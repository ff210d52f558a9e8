#include "platform/picture/colour_space.h"

#include <QColorSpace>

namespace platform {

void TagWithIccProfile(QImage& image, const QByteArray& profile) {
    if (profile.isEmpty()) return;  // Qt would warn of every picture that embeds none
    const QColorSpace space = QColorSpace::fromIccProfile(profile);
    if (space.isValid()) image.setColorSpace(space);
}

QImage InSrgb(QImage image) {
    const QColorSpace space = image.colorSpace();
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb)) image.convertToColorSpace(QColorSpace::SRgb);
    return image;
}

}  // namespace platform
