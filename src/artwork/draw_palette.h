#pragma once

#include <QColor>

// The colours of the picture set: the brand's light blue with a deeper blue,
// dark slate ink, and a few accents kept to the same flat, saturated family.
namespace artwork::palette {

inline const QColor kBrand{0x4f, 0xc3, 0xf7};
inline const QColor kBrandPale{0xb3, 0xe5, 0xfc};
inline const QColor kBrandDeep{0x02, 0x88, 0xd1};
inline const QColor kBrandNight{0x01, 0x57, 0x9b};
inline const QColor kInk{0x26, 0x32, 0x38};
inline const QColor kInkSoft{0x54, 0x6e, 0x7a};
inline const QColor kPaper{0xff, 0xff, 0xff};
inline const QColor kRed{0xe5, 0x39, 0x35};
inline const QColor kSun{0xff, 0xca, 0x28};
inline const QColor kFolderBack{0xf0, 0x9a, 0x00};
inline const QColor kFolderFront{0xff, 0xc1, 0x2e};
inline const QColor kSkin{0xff, 0xd5, 0xad};
inline const QColor kSkinLine{0x8d, 0x55, 0x24};
// The face colour of push buttons in the default widget style.
inline const QColor kButtonFace{0xef, 0xef, 0xef};

}  // namespace artwork::palette
