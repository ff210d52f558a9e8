#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <variant>
#include <vector>

namespace metafile {

// A colour as records store it: 0x00BBGGRR.
inline QColor ColorRef(std::uint32_t value) {
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

struct PenDef {
    std::uint32_t style = 0;  // style, end cap, join and type bits together
    double width = 0;         // logical units; 0 draws one device pixel
    QColor color = Qt::black;
    std::vector<double> dashes;  // user style entries, in logical units
};

struct BrushDef {
    std::uint32_t style = 0;
    QColor color = Qt::white;
    std::uint32_t hatch = 0;
    QImage pattern;
};

struct FontDef {
    QString face;
    double height = 0;      // logical units; negative for the character height
    double escapement = 0;  // tenths of a degree, counter-clockwise
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charset = 0;  // selects the code page of 8-bit text
};

// A region: rectangles in the logical units of the records that made it.
struct RegionDef {
    std::vector<QRectF> rects;
};

// What the object tables hold; palettes and unknown kinds take their slot
// as a placeholder that selects nothing.
using GdiObject = std::variant<std::monostate, PenDef, BrushDef, FontDef, RegionDef>;

// The stock object selected by an index with the high bit set (placeholder when unknown).
GdiObject StockObject(std::uint32_t index);

}  // namespace metafile
