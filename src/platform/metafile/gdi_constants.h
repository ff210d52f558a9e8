#pragma once

#include <cstdint>

// Record types and drawing constants of the two metafile formats.

namespace metafile::wmf {
// The low byte tells the function and the high byte its usual count of 16-bit parameters: kLineTo,
// 0x0213, is function 0x13 with two words, and kArc, 0x0817, is function 0x17 with eight.
inline constexpr std::uint16_t kEof = 0x0000;
inline constexpr std::uint16_t kSetBkColor = 0x0201;
inline constexpr std::uint16_t kSetBkMode = 0x0102;
inline constexpr std::uint16_t kSetMapMode = 0x0103;
inline constexpr std::uint16_t kSetRop2 = 0x0104;
inline constexpr std::uint16_t kSetPolyFillMode = 0x0106;
inline constexpr std::uint16_t kSetTextColor = 0x0209;
inline constexpr std::uint16_t kSetWindowOrg = 0x020B;
inline constexpr std::uint16_t kSetWindowExt = 0x020C;
inline constexpr std::uint16_t kSetViewportOrg = 0x020D;
inline constexpr std::uint16_t kSetViewportExt = 0x020E;
inline constexpr std::uint16_t kOffsetWindowOrg = 0x020F;
inline constexpr std::uint16_t kScaleWindowExt = 0x0410;
inline constexpr std::uint16_t kOffsetViewportOrg = 0x0211;
inline constexpr std::uint16_t kScaleViewportExt = 0x0412;
inline constexpr std::uint16_t kLineTo = 0x0213;
inline constexpr std::uint16_t kMoveTo = 0x0214;
inline constexpr std::uint16_t kExcludeClipRect = 0x0415;
inline constexpr std::uint16_t kIntersectClipRect = 0x0416;
inline constexpr std::uint16_t kArc = 0x0817;
inline constexpr std::uint16_t kEllipse = 0x0418;
inline constexpr std::uint16_t kPie = 0x081A;
inline constexpr std::uint16_t kRectangle = 0x041B;
inline constexpr std::uint16_t kRoundRect = 0x061C;
inline constexpr std::uint16_t kPatBlt = 0x061D;
inline constexpr std::uint16_t kSaveDc = 0x001E;
inline constexpr std::uint16_t kSetPixel = 0x041F;
inline constexpr std::uint16_t kOffsetClipRgn = 0x0220;
inline constexpr std::uint16_t kTextOut = 0x0521;
inline constexpr std::uint16_t kBitBlt = 0x0922;
inline constexpr std::uint16_t kStretchBlt = 0x0B23;
// The point list makes this record vary in length, so the 3 in the high byte is just a minimum:
// one word of count and two for a single point. The record's own size field has to bound the read.
inline constexpr std::uint16_t kPolygon = 0x0324;
inline constexpr std::uint16_t kPolyline = 0x0325;
// The parameter is signed: a negative value counts back from the latest save, so -1 undoes one
// kSaveDc, while a positive one names a saved level.
inline constexpr std::uint16_t kRestoreDc = 0x0127;
inline constexpr std::uint16_t kSelectClipRegion = 0x012C;
inline constexpr std::uint16_t kSelectObject = 0x012D;
inline constexpr std::uint16_t kSetTextAlign = 0x012E;
inline constexpr std::uint16_t kChord = 0x0830;
inline constexpr std::uint16_t kExtTextOut = 0x0A32;
inline constexpr std::uint16_t kSetDibToDev = 0x0D33;
inline constexpr std::uint16_t kPolyPolygon = 0x0538;
inline constexpr std::uint16_t kDibBitBlt = 0x0940;
inline constexpr std::uint16_t kDibStretchBlt = 0x0B41;
inline constexpr std::uint16_t kDibCreatePatternBrush = 0x0142;
inline constexpr std::uint16_t kStretchDib = 0x0F43;
inline constexpr std::uint16_t kDeleteObject = 0x01F0;
// WMF creation records name no index; the new object takes the lowest free slot. A palette must
// therefore use up a slot even if nothing is done with it, or later kSelectObject indices would
// pick the wrong objects.
inline constexpr std::uint16_t kCreatePalette = 0x00F7;
inline constexpr std::uint16_t kCreatePatternBrush = 0x01F9;
inline constexpr std::uint16_t kCreatePenIndirect = 0x02FA;
inline constexpr std::uint16_t kCreateFontIndirect = 0x02FB;
inline constexpr std::uint16_t kCreateBrushIndirect = 0x02FC;
inline constexpr std::uint16_t kCreateRegion = 0x06FF;
inline constexpr std::uint16_t kFillRegion = 0x0228;
inline constexpr std::uint16_t kFrameRegion = 0x0429;
inline constexpr std::uint16_t kInvertRegion = 0x012A;
inline constexpr std::uint16_t kPaintRegion = 0x012B;
}  // namespace metafile::wmf

namespace metafile::emf {
// These ids have gaps, such as 13, 16 and 21, and the list is not wholly in numeric order, so look
// for a value in the whole list before adding one.
inline constexpr std::uint32_t kHeader = 1;
inline constexpr std::uint32_t kPolyBezier = 2;
inline constexpr std::uint32_t kPolygon = 3;
inline constexpr std::uint32_t kPolyline = 4;
inline constexpr std::uint32_t kPolyBezierTo = 5;
inline constexpr std::uint32_t kPolyLineTo = 6;
inline constexpr std::uint32_t kPolyPolyline = 7;
inline constexpr std::uint32_t kPolyPolygon = 8;
inline constexpr std::uint32_t kSetWindowExtEx = 9;
inline constexpr std::uint32_t kSetWindowOrgEx = 10;
inline constexpr std::uint32_t kSetViewportExtEx = 11;
inline constexpr std::uint32_t kSetViewportOrgEx = 12;
inline constexpr std::uint32_t kEof = 14;
inline constexpr std::uint32_t kSetPixelV = 15;
inline constexpr std::uint32_t kSetMapMode = 17;
inline constexpr std::uint32_t kSetBkMode = 18;
inline constexpr std::uint32_t kSetPolyFillMode = 19;
inline constexpr std::uint32_t kSetRop2 = 20;
inline constexpr std::uint32_t kSetTextAlign = 22;
inline constexpr std::uint32_t kSetTextColor = 24;
inline constexpr std::uint32_t kSetBkColor = 25;
inline constexpr std::uint32_t kOffsetClipRgn = 26;
inline constexpr std::uint32_t kMoveToEx = 27;
inline constexpr std::uint32_t kExcludeClipRect = 29;
inline constexpr std::uint32_t kIntersectClipRect = 30;
inline constexpr std::uint32_t kScaleViewportExtEx = 31;
inline constexpr std::uint32_t kScaleWindowExtEx = 32;
inline constexpr std::uint32_t kSaveDc = 33;
inline constexpr std::uint32_t kRestoreDc = 34;
inline constexpr std::uint32_t kSetWorldTransform = 35;
inline constexpr std::uint32_t kModifyWorldTransform = 36;
inline constexpr std::uint32_t kSelectObject = 37;
// Unlike in WMF, a creation record here states the table index that its object is to fill.
inline constexpr std::uint32_t kCreatePen = 38;
inline constexpr std::uint32_t kCreateBrushIndirect = 39;
inline constexpr std::uint32_t kDeleteObject = 40;
inline constexpr std::uint32_t kAngleArc = 41;
inline constexpr std::uint32_t kEllipse = 42;
inline constexpr std::uint32_t kRectangle = 43;
inline constexpr std::uint32_t kRoundRect = 44;
inline constexpr std::uint32_t kArc = 45;
inline constexpr std::uint32_t kChord = 46;
inline constexpr std::uint32_t kPie = 47;
inline constexpr std::uint32_t kLineTo = 54;
inline constexpr std::uint32_t kArcTo = 55;
inline constexpr std::uint32_t kPolyDraw = 56;
inline constexpr std::uint32_t kSetArcDirection = 57;
inline constexpr std::uint32_t kSetMiterLimit = 58;
// Figures between kBeginPath and kEndPath are collected, not drawn. The fill, stroke and clip
// records that follow use the finished path up, so their order matters.
inline constexpr std::uint32_t kBeginPath = 59;
inline constexpr std::uint32_t kEndPath = 60;
inline constexpr std::uint32_t kCloseFigure = 61;
inline constexpr std::uint32_t kFillPath = 62;
inline constexpr std::uint32_t kStrokeAndFillPath = 63;
inline constexpr std::uint32_t kStrokePath = 64;
inline constexpr std::uint32_t kFlattenPath = 65;
inline constexpr std::uint32_t kWidenPath = 66;
inline constexpr std::uint32_t kSelectClipPath = 67;
inline constexpr std::uint32_t kAbortPath = 68;
inline constexpr std::uint32_t kComment = 70;
inline constexpr std::uint32_t kExtSelectClipRgn = 75;
inline constexpr std::uint32_t kBitBlt = 76;
inline constexpr std::uint32_t kStretchBlt = 77;
inline constexpr std::uint32_t kSetDiBitsToDevice = 80;
inline constexpr std::uint32_t kStretchDiBits = 81;
inline constexpr std::uint32_t kExtCreateFontIndirectW = 82;
inline constexpr std::uint32_t kExtTextOutA = 83;
inline constexpr std::uint32_t kExtTextOutW = 84;
inline constexpr std::uint32_t kFillRgn = 71;
inline constexpr std::uint32_t kFrameRgn = 72;
inline constexpr std::uint32_t kInvertRgn = 73;
inline constexpr std::uint32_t kPaintRgn = 74;
inline constexpr std::uint32_t kSmallTextOut = 108;
inline constexpr std::uint32_t kGradientFill = 118;
// The 16-bit point forms from here to kPolyPolygon16 are their 32-bit twins plus 83, as in 2 and
// 85 or 8 and 91. kPolyDraw16 breaks the pattern: 92 against 56.
inline constexpr std::uint32_t kPolyBezier16 = 85;
inline constexpr std::uint32_t kPolygon16 = 86;
inline constexpr std::uint32_t kPolyline16 = 87;
inline constexpr std::uint32_t kPolyBezierTo16 = 88;
inline constexpr std::uint32_t kPolyLineTo16 = 89;
inline constexpr std::uint32_t kPolyPolyline16 = 90;
inline constexpr std::uint32_t kPolyPolygon16 = 91;
inline constexpr std::uint32_t kPolyDraw16 = 92;
inline constexpr std::uint32_t kCreateMonoBrush = 93;
inline constexpr std::uint32_t kCreateDibPatternBrushPt = 94;
inline constexpr std::uint32_t kExtCreatePen = 95;
inline constexpr std::uint32_t kAlphaBlend = 114;
}  // namespace metafile::emf

namespace metafile::gdi {

// Character sets of fonts, which choose the code page of 8-bit text.
inline constexpr int kAnsiCharset = 0;
// Character sets of fonts, which choose the code page of 8-bit text.
inline constexpr int kSymbolCharset = 2;
// This and the next three sets use code pages in which a character may take two bytes, so a byte
// count is not a character count.
inline constexpr int kShiftJisCharset = 128;
inline constexpr int kHangulCharset = 129;
inline constexpr int kGb2312Charset = 134;
inline constexpr int kBig5Charset = 136;
inline constexpr int kGreekCharset = 161;
inline constexpr int kTurkishCharset = 162;
inline constexpr int kVietnameseCharset = 163;
inline constexpr int kHebrewCharset = 177;
inline constexpr int kArabicCharset = 178;
inline constexpr int kBalticCharset = 186;
inline constexpr int kRussianCharset = 204;
inline constexpr int kThaiCharset = 222;
inline constexpr int kEastEuropeCharset = 238;
// Modes 2 to 6 have fixed units and a y axis that points up, while kMmText counts pixels with y
// down. One inch is 254, 2540, 100, 1000 and 1440 units in modes 2 to 6. The last two modes scale
// by the window and viewport extents, kMmIsotropic keeping both axes equal.
inline constexpr int kMmText = 1;
inline constexpr int kMmLoMetric = 2;
inline constexpr int kMmHiMetric = 3;
inline constexpr int kMmLoEnglish = 4;
inline constexpr int kMmHiEnglish = 5;
inline constexpr int kMmTwips = 6;
inline constexpr int kMmIsotropic = 7;
inline constexpr int kMmAnisotropic = 8;

inline constexpr int kTransparent = 1;
inline constexpr int kOpaque = 2;

// The two rules differ where an outline overlaps itself: the middle of a five-pointed star is
// wound twice, so kAlternate leaves it empty and kWinding fills it.
inline constexpr int kAlternate = 1;
inline constexpr int kWinding = 2;

// Text alignment bits.
inline constexpr std::uint32_t kTaUpdateCp = 1;
inline constexpr std::uint32_t kTaRight = 2;
// Contains the kTaRight bit, so mask with kTaHorizontalMask and compare the result: testing 6
// against kTaRight alone would take centred text for right-aligned. kTaBaseline contains kTaBottom
// in the same way. A masked result of 0 means left or top.
inline constexpr std::uint32_t kTaCenter = 6;
inline constexpr std::uint32_t kTaHorizontalMask = 6;
inline constexpr std::uint32_t kTaBottom = 8;
inline constexpr std::uint32_t kTaBaseline = 24;
inline constexpr std::uint32_t kTaVerticalMask = 24;

// ExtTextOut options.
inline constexpr std::uint32_t kEtoOpaque = 2;
inline constexpr std::uint32_t kEtoClipped = 4;
// In a kSmallTextOut record this flag says that the bounds rectangle is left out, which moves the
// start of the text; kEtoSmallChars says that characters take one byte instead of two.
inline constexpr std::uint32_t kEtoNoRect = 0x100;
inline constexpr std::uint32_t kEtoSmallChars = 0x200;

// Gradient fill modes.
inline constexpr std::uint32_t kGradientRectH = 0;
inline constexpr std::uint32_t kGradientRectV = 1;
inline constexpr std::uint32_t kGradientTriangle = 2;

// Pen styles.
inline constexpr std::uint32_t kPsStyleMask = 0x0F;
// The low four bits hold a number, not flags: kPsDashDot is 3, though kPsDash is 1 and kPsDot is
// 2. A style of 0x00012201 splits into geometric, mitre join, flat cap and dash. Cap or join bits
// of zero mean round.
inline constexpr std::uint32_t kPsSolid = 0;
inline constexpr std::uint32_t kPsDash = 1;
inline constexpr std::uint32_t kPsDot = 2;
inline constexpr std::uint32_t kPsDashDot = 3;
inline constexpr std::uint32_t kPsDashDotDot = 4;
inline constexpr std::uint32_t kPsNull = 5;
inline constexpr std::uint32_t kPsInsideFrame = 6;
inline constexpr std::uint32_t kPsUserStyle = 7;
inline constexpr std::uint32_t kPsAlternate = 8;
inline constexpr std::uint32_t kPsEndCapMask = 0x0F00;
inline constexpr std::uint32_t kPsEndCapSquare = 0x0100;
inline constexpr std::uint32_t kPsEndCapFlat = 0x0200;
inline constexpr std::uint32_t kPsJoinMask = 0xF000;
inline constexpr std::uint32_t kPsJoinBevel = 0x1000;
inline constexpr std::uint32_t kPsJoinMiter = 0x2000;
inline constexpr std::uint32_t kPsGeometric = 0x00010000;

// Brush styles.
inline constexpr std::uint32_t kBsSolid = 0;
inline constexpr std::uint32_t kBsNull = 1;
inline constexpr std::uint32_t kBsHatched = 2;
inline constexpr std::uint32_t kBsPattern = 3;
inline constexpr std::uint32_t kBsDibPattern = 5;
inline constexpr std::uint32_t kBsDibPatternPt = 6;

// Hatch styles.
inline constexpr std::uint32_t kHsHorizontal = 0;
inline constexpr std::uint32_t kHsVertical = 1;
// Runs downward from left to right, and kHsBDiagonal upward.
inline constexpr std::uint32_t kHsFDiagonal = 2;
inline constexpr std::uint32_t kHsBDiagonal = 3;
inline constexpr std::uint32_t kHsCross = 4;
inline constexpr std::uint32_t kHsDiagCross = 5;

// Raster operations (ternary, as stored in the records).
inline constexpr std::uint32_t kSrcCopy = 0x00CC0020;
// Bits 16 to 23 are a truth table, with 0xF0 for the pattern, 0xCC for the source and 0xAA for the
// destination. Source or destination is 0xCC | 0xAA = 0xEE, as here; kSrcAnd gives 0x88 and
// kSrcInvert 0x66.
inline constexpr std::uint32_t kSrcPaint = 0x00EE0086;
inline constexpr std::uint32_t kSrcAnd = 0x008800C6;
inline constexpr std::uint32_t kSrcInvert = 0x00660046;
inline constexpr std::uint32_t kPatCopy = 0x00F00021;
inline constexpr std::uint32_t kBlackness = 0x00000042;
inline constexpr std::uint32_t kWhiteness = 0x00FF0062;
inline constexpr std::uint32_t kDstInvert = 0x00550009;

// ModifyWorldTransform modes.
inline constexpr std::uint32_t kMwtIdentity = 1;
// Applies the record's matrix before the current one, and kMwtRightMultiply after it. With a
// current scale of 2 and a recorded shift of 10, x = 1 becomes 22 here and 12 there.
inline constexpr std::uint32_t kMwtLeftMultiply = 2;
inline constexpr std::uint32_t kMwtRightMultiply = 3;
inline constexpr std::uint32_t kMwtSet = 4;

// Region combination modes.
inline constexpr std::uint32_t kRgnAnd = 1;
inline constexpr std::uint32_t kRgnOr = 2;
inline constexpr std::uint32_t kRgnXor = 3;
// Order counts in this mode alone: the new region is taken out of the current one.
inline constexpr std::uint32_t kRgnDiff = 4;
inline constexpr std::uint32_t kRgnCopy = 5;

// PolyDraw point types.
inline constexpr std::uint8_t kPtCloseFigure = 1;
// kPtCloseFigure may be added to this or to kPtBezierTo, so 3 is a line that closes its figure.
// kPtMoveTo is 6, the bits of both, so clear bit 0 and compare whole values.
inline constexpr std::uint8_t kPtLineTo = 2;
inline constexpr std::uint8_t kPtBezierTo = 4;
inline constexpr std::uint8_t kPtMoveTo = 6;

// Set in an object index to choose a built-in object over a table slot: 0x80000005 is stock object
// 5.
inline constexpr std::uint32_t kStockObject = 0x80000000;
}  // namespace metafile::gdi
