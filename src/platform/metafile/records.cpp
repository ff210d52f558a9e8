#include "platform/metafile/records.h"

#include "platform/core/error.h"
#include "platform/metafile/gdi_constants.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace metafile {
namespace {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr std::size_t kPlaceableSize = 22;
constexpr std::size_t kWmfHeaderSize = 18;
constexpr double kTwipsPerInch = 1440;
constexpr double kScreenTwipsPerPixel = 15;  // 96 dpi

bool IsWmfHeader(ByteReader r) {
    const std::uint16_t type = r.u16();
    const std::uint16_t words = r.u16();
    const std::uint16_t version = r.u16();
    return r.ok() && (type == 1 || type == 2) && words == 9 && (version == 0x0100 || version == 0x0300);
}

// Twips per logical unit that a mapping mode fixes; the others are taken as
// 96-dpi pixels, the usual screen a picture without a placeable header was made on.
double TwipsPerUnit(int mapMode) {
    switch (mapMode) {
    case gdi::kMmLoMetric: return kTwipsPerInch / 254;
    case gdi::kMmHiMetric: return kTwipsPerInch / 2540;
    case gdi::kMmLoEnglish: return kTwipsPerInch / 100;
    case gdi::kMmHiEnglish: return kTwipsPerInch / 1000;
    case gdi::kMmTwips: return 1;
    default: return kScreenTwipsPerPixel;
    }
}

// The picture's rectangle from its first window origin and extent records.
std::optional<QRectF> WindowFromRecords(Bytes records, double* twipsPerUnit) {
    std::optional<QPointF> origin;
    std::optional<QSizeF> extent;
    int mapMode = gdi::kMmText;
    RecordWalk walk(records, Format::Wmf);
    while (const std::optional<Record> rec = walk.next()) {
        ByteReader r(rec->params);
        const std::int16_t first = r.i16();
        if (rec->type == wmf::kSetMapMode && !extent && r.ok()) mapMode = static_cast<std::uint16_t>(first);
        const std::int16_t x = r.i16();  // the points of these records are stored y first
        if (!r.ok()) continue;
        if (rec->type == wmf::kSetWindowOrg && !origin) origin = QPointF(x, first);
        if (rec->type == wmf::kSetWindowExt && !extent) extent = QSizeF(x, first);
    }
    if (!extent || extent->width() == 0 || extent->height() == 0) return std::nullopt;
    *twipsPerUnit = TwipsPerUnit(mapMode);
    return QRectF(origin.value_or(QPointF()), *extent);
}

// A record whose size cannot be right means a damaged file, and a file
// shorter than its header says whose records stop before the end record was
// cut short: both end before their picture does. Either sign of a cut alone
// is forgiven: writers that overstate the size, or that leave out the end
// record, are common enough. The walk costs no memory.
bool CutShort(Bytes records, Format format, std::uint64_t statedSize, std::uint64_t fileSize) {
    RecordWalk walk(records, format);
    while (walk.next()) {}
    return walk.metDamagedRecord() || (statedSize > fileSize && !walk.metEndRecord());
}

}  // namespace

std::optional<Record> RecordWalk::next() {
    if (done_) return std::nullopt;
    const bool isWmf = format_ == Format::Wmf;
    const std::uint64_t head = isWmf ? 6 : 8;
    if (reader_.remaining() >= head) {
        // A WMF record gives its size in words, then its type; an EMF record its type, then its size in bytes.
        const std::uint32_t emfType = isWmf ? 0 : reader_.u32();
        const std::uint64_t size = isWmf ? std::uint64_t{reader_.u32()} * 2 : reader_.u32();
        const std::uint32_t type = isWmf ? reader_.u16() : emfType;
        const bool fits = size >= head && size - head <= reader_.remaining() && (isWmf || size % 4 == 0);
        metEnd_ = fits && type == (isWmf ? wmf::kEof : emf::kEof);
        metDamage_ = !fits;
        if (fits && !(isWmf && metEnd_)) {
            done_ = metEnd_;
            return Record{type, reader_.bytes(static_cast<std::size_t>(size - head))};
        }
    }
    done_ = true;
    return std::nullopt;
}

Format Sniff(Bytes head) {
    ByteReader r(head);
    const std::uint32_t first = r.u32();
    if (r.ok() && first == kPlaceableKey) return Format::Wmf;
    if (IsWmfHeader(ByteReader(head))) return Format::Wmf;
    r.seek(40);
    if (first == emf::kHeader && r.u32() == kEmfSignature && r.ok()) return Format::Emf;
    return Format::None;
}

WmfFile ParseWmf(Bytes file) {
    ByteReader r(file);
    WmfFile out;
    std::size_t offset = 0;
    std::optional<QRectF> bbox;
    double twipsPerUnit = 0;
    if (r.u32() == kPlaceableKey && r.ok()) {
        r.u16();
        const double left = r.i16(), top = r.i16(), right = r.i16(), bottom = r.i16();
        const std::uint16_t inch = r.u16();
        if (!r.ok()) throw platform::Error("The WMF file is truncated.", platform::Cause::CutShort);
        if (inch == 0 || right == left || bottom == top) throw platform::Error("The WMF file has no usable size.");
        bbox = QRectF(left, top, right - left, bottom - top);
        twipsPerUnit = kTwipsPerInch / inch;
        offset = kPlaceableSize;
    }
    ByteReader header(file);
    header.seek(offset);
    if (!IsWmfHeader(header) || file.size() < offset + kWmfHeaderSize)
        throw platform::Error("The file is not a WMF metafile.");
    out.records = file.subspan(offset + kWmfHeaderSize);
    header.seek(offset + 6);
    out.cutShort = CutShort(out.records, Format::Wmf, std::uint64_t{header.u32()} * 2, file.size() - offset);
    if (!bbox) bbox = WindowFromRecords(out.records, &twipsPerUnit);
    if (!bbox) throw platform::Error("The WMF file has no usable size.");
    out.window = *bbox;
    out.twips = QSizeF(std::abs(bbox->width()), std::abs(bbox->height())) * twipsPerUnit;
    return out;
}

namespace {

// A rectangle's edges as stored, kept wide: QRect's size of hostile edges overflows.
struct Edges {
    double left, top, right, bottom;
};

Edges ReadEdges(ByteReader& r) {
    const double left = r.i32(), top = r.i32(), right = r.i32(), bottom = r.i32();
    return {left, top, right, bottom};
}

}  // namespace

// The frame is taken as right - left and bottom - top, the extent that writers
// store (not the inclusive +1 of device-pixel rectangles).
EmfFile ParseEmf(Bytes file) {
    if (Sniff(file) != Format::Emf) throw platform::Error("The file is not an EMF metafile.");
    ByteReader r(file);
    r.seek(4);
    const std::uint32_t headerSize = r.u32();
    const Edges bounds = ReadEdges(r);
    const Edges frame = ReadEdges(r);
    r.seek(48);
    const std::uint32_t statedSize = r.u32();
    r.seek(60);
    const std::uint32_t descriptionChars = r.u32(), descriptionAt = r.u32();
    r.seek(72);
    const double devX = r.i32(), devY = r.i32(), mmX = r.i32(), mmY = r.i32();
    if (!r.ok() || headerSize < 88 || headerSize > file.size())
        throw platform::Error("The EMF file is truncated.", platform::Cause::CutShort);
    EmfFile out;
    out.cutShort = CutShort(file, Format::Emf, statedSize, file.size());
    out.pixelsPerMm = QSizeF(96 / 25.4, 96 / 25.4);
    if (devX > 0 && devY > 0 && mmX > 0 && mmY > 0) out.pixelsPerMm = QSizeF(devX / mmX, devY / mmY);
    // The fields after the first 88 bytes are there only where the header's
    // description does not already fill that place.
    const bool described = descriptionChars > 0 && descriptionAt >= 88;
    const std::uint32_t fieldsEnd = described ? std::min(headerSize, descriptionAt) : headerSize;
    if (fieldsEnd >= 108) {
        r.seek(100);
        const double umX = r.i32(), umY = r.i32();
        if (r.ok() && devX > 0 && devY > 0 && umX > 0 && umY > 0)
            out.pixelsPerMm = QSizeF(devX * 1000 / umX, devY * 1000 / umY);
    }
    const double frameW = frame.right - frame.left;
    const double frameH = frame.bottom - frame.top;
    // Bounds are inclusive device pixels.
    const double boundsW = bounds.right - bounds.left + 1;
    const double boundsH = bounds.bottom - bounds.top + 1;
    // The frame is the picture's extent, wherever its drawing lies (bounds
    // reaching above or left of it are cut off), unless it is no picture at
    // all: empty, or less than a pixel of its device either way.
    const double sx = out.pixelsPerMm.width() / 100, sy = out.pixelsPerMm.height() / 100;
    const bool boundsUsable = boundsW > 0 && boundsH > 0;
    const bool frameUsable = frameW > 0 && frameH > 0 && ((frameW * sx >= 1 && frameH * sy >= 1) || !boundsUsable);
    if (frameUsable) {
        out.frame = QRectF(frame.left * sx, frame.top * sy, frameW * sx, frameH * sy);
        out.twips = QSizeF(frameW, frameH) * (kTwipsPerInch / 2540);
    } else if (boundsUsable) {
        out.frame = QRectF(bounds.left, bounds.top, boundsW, boundsH);
        out.twips =
            QSizeF(boundsW / out.pixelsPerMm.width(), boundsH / out.pixelsPerMm.height()) * (kTwipsPerInch / 25.4);
    } else {
        throw platform::Error("The EMF file has no usable size.");
    }
    out.records = file;
    return out;
}

}  // namespace metafile
