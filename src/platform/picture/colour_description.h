#pragma once

#include <QByteArray>
#include <QPointF>

#include <array>
#include <optional>

namespace platform {

// Code points of ITU-T H.273, as AVIF and HEIF (nclx), PNG (cICP) and JPEG XL
// state them. The matrix and range are the decoder's business: by the time
// the pixels are RGB only the primaries and the transfer matter.
struct Cicp {
    int primaries = 1;  // 1 BT.709 (sRGB's), 9 BT.2020, 11 DCI-P3, 12 Display P3
    int transfer = 13;  // 1, 6, 14, 15 BT.709; 4 and 5 gamma 2.2 and 2.8; 8 linear; 13 sRGB; 16 PQ; 18 HLG
};

// PNG's gAMA (the file's gamma, 0.45455 for a picture coded with 2.2) and
// cHRM (white, red, green and blue as CIE x, y).
struct GammaAndChromaticities {
    double fileGamma = 0;  // 0 when the file states none
    std::optional<std::array<QPointF, 4>> chromaticities;
};

// How a decoder's RGB or grey pixels are coded, as its file states it. Of what
// is given, CICP wins over the ICC profile, and the profile over gamma and
// chromaticities (PNG's order; a decoder of another kind fills in only what
// its kind lets win). Nothing given means sRGB.
struct ColourDescription {
    std::optional<Cicp> cicp;
    QByteArray iccProfile;
    GammaAndChromaticities gamma;
};

}  // namespace platform
