/*
 * Builds the predefined pens, brushes and fonts that records select without creating them, each as
 * a fresh value.
 */
#include "platform/metafile/gdi_objects.h"

#include "platform/metafile/gdi_constants.h"

namespace metafile {
namespace {

BrushDef SolidBrush(int gray) { return BrushDef{gdi::kBsSolid, QColor(gray, gray, gray), 0, {}}; }

PenDef SolidPen(QColor color) { return PenDef{gdi::kPsSolid, 0, color, {}}; }

}  // namespace

// The high bit is cleared first, so 0x80000005 and 5 both give the null brush; telling them apart
// is up to the caller. Indices without a case, such as 9, end as the placeholder.
GdiObject StockObject(std::uint32_t index) {
    switch (index & ~gdi::kStockObject) {
    case 0: return SolidBrush(255);
    case 1: return SolidBrush(192);
    case 2: return SolidBrush(128);
    case 3: return SolidBrush(64);
    case 4: return SolidBrush(0);
    case 5: return BrushDef{gdi::kBsNull, Qt::white, 0, {}};
    case 6: return SolidPen(Qt::white);
    case 7: return SolidPen(Qt::black);
    case 8: return PenDef{gdi::kPsNull, 0, Qt::black, {}};
    // A height of -13 asks for 13-unit characters.
    case 10:
    case 11:
    case 16: return FontDef{QStringLiteral("Monospace"), -13, 0, 400, false, false, false};
    case 12:
    case 13:
    case 14:
    case 17: return FontDef{QString(), -13, 0, 400, false, false, false};
    case 18: return SolidBrush(255);
    case 19: return SolidPen(Qt::black);
    default: return std::monostate{};
    }
}

}  // namespace metafile
