#include "platform/metafile/dc.h"

#include <QFontMetricsF>
#include <QRawFont>

#include <array>
#include <cmath>
#include <numbers>

namespace metafile {
namespace {

constexpr double kDefaultHeight = 12;     // logical units, for a font asking for height 0
constexpr double kMaxTextPixels = 20000;  // larger text is not drawn, nor text over twice the picture's side
constexpr double kMinTextPixels = 0.25;
constexpr std::int64_t kPointsPerGlyph = 32;  // a glyph's outline, as work
// A face not asked for before costs fontconfig a search for its substitutes
// (some 135 microseconds), and each weight and slant of it not loaded before
// a font engine (some 120): as long as five thousand points take each.
constexpr std::int64_t kPointsPerFaceMatch = 5632;
constexpr std::int64_t kPointsPerStyleLoad = 4864;

// The characters the Symbol encoding stands for, from 0x20 on (0: none);
// the published Symbol-to-Unicode table, with the extenders of brackets and
// arrows given as their Unicode pieces.
constexpr std::array<char16_t, 224> kSymbolCharacters = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B, 0x002C, 0x2212,
    0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399,
    0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F, 0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9,
    0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F, 0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5,
    0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3,
    0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194,
    0x2190, 0x2191, 0x2192, 0x2193, 0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260,
    0x2261, 0x2248, 0x2026, 0x23D0, 0x23AF, 0x21B5, 0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229,
    0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209, 0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F,
    0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3, 0x25CA, 0x2329, 0x00AE, 0x00A9,
    0x2122, 0x2211, 0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA, 0x0000, 0x232A,
    0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, 0x0000,
};

// Text in a symbol font's character set as it is drawn with `font`. A face
// that keeps glyphs at U+F000 and up is given them there; one that has the
// characters they stand for, those; a symbol font whose glyphs are mapped on
// to the bytes themselves, the bytes. Else another font that has the
// characters draws them. Such text comes as U+F000 + byte, or as the bytes
// themselves in UTF-16.
QString SymbolText(const QString& text, const QFont& font) {
    const QRawFont face = QRawFont::fromFont(font);
    QString shown = text;
    for (QChar& c : shown) {
        const char16_t code = c.unicode();
        if (!((code >= 0x20 && code <= 0xFF) || (code >= 0xF020 && code <= 0xF0FF))) continue;
        const auto byte = static_cast<char16_t>(code & 0xFF);
        const auto atPrivate = static_cast<char16_t>(0xF000 + byte);
        const char16_t standsFor = kSymbolCharacters[byte - 0x20];
        if (face.supportsCharacter(QChar(atPrivate))) {
            c = QChar(atPrivate);
        } else if (standsFor == 0 || face.supportsCharacter(QChar(standsFor))) {
            c = QChar(standsFor == 0 ? code : standsFor);
        } else {
            c = QChar(face.supportsCharacter(QChar(byte)) ? byte : standsFor);
        }
    }
    return shown;
}

double Area(const QRect& r) { return double(r.width()) * r.height(); }

// Beyond this a single glyph covers the whole picture, and Qt may cache it as
// an image of its own size.
double MaxTextPixels(const QPaintDevice* device) {
    return std::min(kMaxTextPixels, 2.0 * std::max(device->width(), device->height()));
}

QPointF Normalized(QPointF v) {
    const double length = std::hypot(v.x(), v.y());
    return length > 0 ? v / length : QPointF();
}

// A weight to the nearest of the nine a face can offer, as it is matched
// anyway: a file that asks for every weight from 1 to 1000 loads nine fonts,
// not a thousand.
int WeightClass(int weight) {
    if (weight == 0) return 400;  // the file does not care
    return std::clamp((weight + 50) / 100 * 100, 100, 900);
}

// A font of this face and style whose em square is `em` pixels on a 72-dpi device.
QFont MakeFont(const FontDef& design, double em) {
    QFont font;
    if (!design.face.isEmpty()) font.setFamily(design.face);
    font.setWeight(static_cast<QFont::Weight>(WeightClass(design.weight)));
    font.setItalic(design.italic);
    font.setUnderline(design.underline);
    font.setStrikeOut(design.strikeOut);
    font.setPointSizeF(em);
    return font;
}

// The em height in logical units: a negative height is the character height,
// a positive one the cell height (ascent plus descent).
double EmHeight(const FontDef& design, QPaintDevice* device) {
    if (design.height < 0) return -design.height;
    if (design.height == 0) return kDefaultHeight;
    const QFontMetricsF metrics(MakeFont(design, 100), device);
    const double cell = metrics.ascent() + metrics.descent();
    return cell > 0 ? design.height * 100 / cell : design.height;
}

}  // namespace

// A face and a style first met in this play pay for their match: a file that
// asks for thousands of them is stopped by the budget like any other.
std::int64_t Dc::fontMatchPoints(const FontDef& font) {
    const bool newFace = facesMatched_.insert(font.face).second;
    const bool newStyle = stylesLoaded_.emplace(font.face, WeightClass(font.weight), font.italic).second;
    return (newFace ? kPointsPerFaceMatch : 0) + (newStyle ? kPointsPerStyleLoad : 0);
}

void Dc::text(const TextRun& run) {
    if (recording_ || !beginDraw()) return;
    const QTransform t = transform();
    const QPointF ref = state_.textAlign & gdi::kTaUpdateCp ? state_.position : run.reference;
    if (run.rect && (run.options & gdi::kEtoOpaque)) {
        if (!affordArea(t.mapRect(*run.rect), 1)) return;  // paid like any fill, with text or none
        painter_.setTransform(t);
        painter_.fillRect(run.rect->normalized(), state_.bkColor);
    }
    if (run.text.isEmpty()) return;

    // A frame at the reference point with x along the baseline and y pointing
    // down the glyphs, in target pixels: text stays upright whichever way the
    // mapping turns the logical axes.
    const QPointF origin = t.map(ref);
    const QPointF down = t.map(ref + QPointF(0, 1)) - origin;
    const double angle = state_.font.escapement / 10 * std::numbers::pi / 180;
    const double up = down.y() >= 0 ? -1 : 1;
    const QPointF along = Normalized(t.map(ref + QPointF(std::cos(angle), up * std::sin(angle))) - origin);
    const double em = EmHeight(state_.font, painter_.device()) * std::hypot(down.x(), down.y());
    if (along.isNull() || em < kMinTextPixels || em > MaxTextPixels(painter_.device())) return;
    const double glyphs = static_cast<double>(run.text.size());
    if (!budget_.take(run.text.size() * kPointsPerGlyph + fontMatchPoints(state_.font),
                      std::min(glyphs * em * em, Area(deviceRect()))))
        return;
    const QTransform frame(along.x(), along.y(), -along.y(), along.x(), origin.x(), origin.y());
    const QTransform toFrame = t * frame.inverted();

    const QFont font = MakeFont(state_.font, em);
    const QString text = state_.font.charset == gdi::kSymbolCharset ? SymbolText(run.text, font) : run.text;
    const QFontMetricsF metrics(font, painter_.device());
    std::vector<QPointF> offsets;  // of each character from the first, in the frame
    double width = metrics.horizontalAdvance(text);
    if (!run.advances.empty()) {
        // Advances run along the baseline, and with a y part across it, turned with the font.
        const QPointF baseline(std::cos(angle), up * std::sin(angle));
        const QPointF across(-up * std::sin(angle), std::cos(angle));
        QPointF logical = ref;
        for (QPointF a : run.advances) {
            offsets.push_back(toFrame.map(logical));
            logical += a.x() * baseline + a.y() * across;
        }
        width = toFrame.map(logical).x();
    }

    const std::uint32_t horizontal = state_.textAlign & gdi::kTaHorizontalMask;
    const std::uint32_t vertical = state_.textAlign & gdi::kTaVerticalMask;
    const double x0 = horizontal == gdi::kTaRight ? -width : horizontal == gdi::kTaCenter ? -width / 2 : 0;
    const double y0 = vertical == gdi::kTaBaseline ? 0
                      : vertical == gdi::kTaBottom ? -metrics.descent()
                                                   : metrics.ascent();

    painter_.save();
    if (run.rect && (run.options & gdi::kEtoClipped)) {
        painter_.setTransform(t);
        painter_.setClipRect(run.rect->normalized(), Qt::IntersectClip);
    }
    painter_.setTransform(frame);
    if (state_.bkMode == gdi::kOpaque)
        painter_.fillRect(QRectF(x0, y0 - metrics.ascent(), width, metrics.ascent() + metrics.descent()),
                          state_.bkColor);
    painter_.setFont(font);
    painter_.setPen(state_.textColor);
    if (offsets.empty()) {
        painter_.drawText(QPointF(x0, y0), text);
    } else {
        for (qsizetype i = 0; i < text.size() && i < static_cast<qsizetype>(offsets.size()); ++i)
            painter_.drawText(QPointF(x0, y0) + offsets[static_cast<std::size_t>(i)], QString(text[i]));
    }
    painter_.restore();

    if (state_.textAlign & gdi::kTaUpdateCp) {
        const double end = horizontal == gdi::kTaRight ? -width : horizontal == gdi::kTaCenter ? 0 : width;
        state_.position = toFrame.inverted().map(QPointF(end, 0));
    }
}

}  // namespace metafile
