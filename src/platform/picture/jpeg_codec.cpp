#include "platform/core/error.h"
#include "platform/picture/colour_tags.h"
#include "platform/picture/format_parts.h"
#include "platform/picture/row_shrinker.h"
#include "platform/picture_type/picture.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace platform::formats {
namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;
constexpr std::int64_t kCoefficientBytesPerBlock = 64 * 2;
// Blocks visited per byte of scan data read; complete sequential Huffman
// data codes at least two bits a block, so only data that is not there
// (a scan cut off, or coded to almost nothing) comes near this.
constexpr std::int64_t kMaxBlocksPerDataByte = 64;
// Blocks any decode may visit however little data the file has: a small
// picture coded to almost nothing is no threat.
constexpr std::int64_t kFreeWorkBlocks = 1 << 16;

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr J_COLOR_SPACE kRgb32 = JCS_EXT_BGRX;
#else
constexpr J_COLOR_SPACE kRgb32 = JCS_EXT_XRGB;
#endif

std::int64_t RoundUp(std::int64_t value, std::int64_t unit) { return (value + unit - 1) / unit * unit; }

// One decoder over one reading. Lives on the heap, so what the callbacks
// change survives their long jump back to the caller.
struct Session {
    Session(const Reading& r, const std::stop_token* s) : reading(r), stop(s), buffer(kBufferBytes) {}
    ~Session() {
        if (created) jpeg_destroy_decompress(&info);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_source_mgr source{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump{};
    bool created = false;

    const Reading& reading;
    const std::stop_token* stop;
    std::vector<JOCTET> buffer;
    std::int64_t offset = 0;  // of the next byte to read into the buffer
    bool headerRead = false;
    std::int64_t dataStart = 0;
    char failure[JMSG_LENGTH_MAX + 64] = {};
    Cause cause = Cause::Other;
    bool stopped = false;

    // Work done, counted in blocks visited scan by scan.
    std::int64_t visited = 0;
    int lastScan = 0;
    std::int64_t lastRow = 0;
    std::int64_t lastBlocksPerRow = 0;

    QByteArray profile;  // ICC, empty when none
    std::optional<RowShrinker> shrinker;
    std::vector<JSAMPLE> row;
    std::vector<QRgb> pixels;
    QImage region;  // a region's decode lands here

    std::int64_t position() const { return offset - static_cast<std::int64_t>(source.bytes_in_buffer); }

    // Nothing with a destructor may live in the frames a long jump leaves.
    [[noreturn]] void fail(const char* reason, Cause why = Cause::Other) {
        std::snprintf(failure, sizeof failure, "%s", reason);
        cause = why;
        std::longjmp(jump, 1);
    }
};

Session& Of(j_common_ptr common) { return *static_cast<Session*>(common->client_data); }
Session& Of(j_decompress_ptr info) { return *static_cast<Session*>(info->client_data); }

void ErrorExit(j_common_ptr common) {
    char text[JMSG_LENGTH_MAX];
    (*common->err->format_message)(common, text);
    char reason[JMSG_LENGTH_MAX + 64];
    std::snprintf(reason, sizeof reason, "The JPEG does not decode: %s", text);
    Of(common).fail(reason);
}

constexpr const char* kCutShort = "The JPEG file ends before its picture does";

// Corrupt data is drawn as the decoder repairs it, and so is data missing at
// the end of the file: the warnings are not shown.
void OnMessage(j_common_ptr, int) {}

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

// A file that ends early is answered with an end marker, and the decoder
// fills what the file lacks (grey, for a sequential file, or the detail of
// the scans not there); but a file that ends before its header does, or
// before the first scan gives a row, holds no picture.
boolean FillInputBuffer(j_decompress_ptr info) {
    Session& s = Of(info);
    std::int64_t got = -1;
    Cause unread = Cause::Other;
    try {
        got = s.reading.read(s.offset, s.buffer.data(), static_cast<std::int64_t>(s.buffer.size()));
    } catch (const Error& error) { unread = error.cause(); }
    if (got < 0) s.fail("The picture file cannot be read", unread);
    if (got == 0) {
        if (!s.headerRead || (info->input_scan_number <= 1 && info->input_iMCU_row == 0))
            s.fail(kCutShort, Cause::CutShort);
        s.buffer[0] = 0xFF;
        s.buffer[1] = JPEG_EOI;
        got = 2;
    }
    s.offset += got;
    info->src->next_input_byte = s.buffer.data();
    info->src->bytes_in_buffer = static_cast<std::size_t>(got);
    return TRUE;
}

// Skipped segments are never read.
void SkipInputData(j_decompress_ptr info, long count) {
    if (count <= 0) return;
    jpeg_source_mgr& src = *info->src;
    if (static_cast<std::size_t>(count) <= src.bytes_in_buffer) {
        src.next_input_byte += count;
        src.bytes_in_buffer -= static_cast<std::size_t>(count);
        return;
    }
    Session& s = Of(info);
    s.offset += count - static_cast<std::int64_t>(src.bytes_in_buffer);
    src.bytes_in_buffer = 0;
}

std::int64_t BlocksPerRow(const jpeg_decompress_struct& info) {
    std::int64_t blocks = 0;
    for (int i = 0; i < info.comps_in_scan; ++i)
        blocks += std::int64_t{info.cur_comp_info[i]->width_in_blocks} * info.cur_comp_info[i]->v_samp_factor;
    return blocks;
}

// Called for every row of every scan: calls the decode off when its stop is
// requested, or when it visits far more blocks than the data it has read.
void Progress(j_common_ptr common) {
    Session& s = Of(common);
    if (s.stop != nullptr && s.stop->stop_requested()) {
        s.stopped = true;
        std::longjmp(s.jump, 1);
    }
    const jpeg_decompress_struct& info = s.info;
    if (info.input_scan_number != s.lastScan) {
        s.visited += (std::int64_t{info.total_iMCU_rows} - s.lastRow) * s.lastBlocksPerRow;
        s.lastScan = info.input_scan_number;
        s.lastRow = 0;
        s.lastBlocksPerRow = BlocksPerRow(info);
    }
    s.visited += (std::int64_t{info.input_iMCU_row} - s.lastRow) * s.lastBlocksPerRow;
    s.lastRow = info.input_iMCU_row;
    const std::int64_t allowed =
        kMaxBlocksPerDataByte * (s.position() - s.dataStart) + 4 * s.lastBlocksPerRow + kFreeWorkBlocks;
    if (s.visited > allowed) s.fail("The JPEG's data is far too short for its picture");
}

void Begin(Session& s) {
    s.info.err = jpeg_std_error(&s.errors);
    s.errors.error_exit = ErrorExit;
    s.errors.emit_message = OnMessage;
    jpeg_create_decompress(&s.info);
    s.created = true;
    s.info.client_data = &s;
    s.source.init_source = InitSource;
    s.source.fill_input_buffer = FillInputBuffer;
    s.source.skip_input_data = SkipInputData;
    s.source.resync_to_restart = jpeg_resync_to_restart;
    s.source.term_source = TermSource;
    s.info.src = &s.source;
    s.info.mem->max_memory_to_use = static_cast<long>(JpegMemoryBound());
    jpeg_save_markers(&s.info, JPEG_APP0 + 2, 0xFFFF);  // the ICC profile's chunks
    jpeg_read_header(&s.info, TRUE);
    s.headerRead = true;
    s.dataStart = s.position();
}

JpegHeader HeaderOf(const Session& s) {
    const jpeg_decompress_struct& info = s.info;
    JpegHeader header;
    header.pixels = QSize(static_cast<int>(info.image_width), static_cast<int>(info.image_height));
    header.headerBytes = s.dataStart;
    header.dataBytes = s.reading.size() - s.dataStart;
    std::int64_t coefficients = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        header.blocks += std::int64_t{component.width_in_blocks} * component.height_in_blocks;
        coefficients += RoundUp(component.width_in_blocks, component.h_samp_factor) *
                        RoundUp(component.height_in_blocks, component.v_samp_factor) * kCoefficientBytesPerBlock;
    }
    if (info.progressive_mode || info.comps_in_scan < info.num_components) header.wholeImageBytes = coefficients;
    return header;
}

// The smallest of libjpeg's eighths that gives at least the target each way;
// whole when that would give the picture's own size (a picture of a few
// pixels scaled to itself changes colour).
unsigned ScaleInEighths(QSize natural, QSize target) {
    for (unsigned eighths = 1; eighths < 8; ++eighths) {
        const QSize scaled = JpegScaledSize(natural, eighths);
        if (scaled == natural) break;
        if (scaled.width() >= target.width() && scaled.height() >= target.height()) return eighths;
    }
    return 8;
}

void ChooseOutput(Session& s, unsigned eighths) {
    jpeg_decompress_struct& info = s.info;
    switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE: info.out_color_space = JCS_GRAYSCALE; break;
    case JCS_CMYK:
    case JCS_YCCK: info.out_color_space = JCS_CMYK; break;
    default: info.out_color_space = kRgb32; break;
    }
    info.scale_num = eighths;
    info.scale_denom = 8;
}

QSize NaturalSize(const jpeg_decompress_struct& info) {
    return {static_cast<int>(info.image_width), static_cast<int>(info.image_height)};
}

// One output row as opaque 32-bit pixels; CMYK as Adobe writes it, inverted.
const QRgb* AsPixels(Session& s) {
    const jpeg_decompress_struct& info = s.info;
    const JSAMPLE* in = s.row.data();
    if (info.out_color_space == kRgb32) return reinterpret_cast<const QRgb*>(in);
    for (JDIMENSION x = 0; x < info.output_width; ++x) {
        if (info.out_color_space == JCS_GRAYSCALE) {
            s.pixels[x] = qRgb(in[x], in[x], in[x]);
        } else {
            const JSAMPLE* p = in + 4 * x;
            s.pixels[x] = qRgb(p[0] * p[3] / 255, p[1] * p[3] / 255, p[2] * p[3] / 255);
        }
    }
    return s.pixels.data();
}

void ReadIccProfile(Session& s) {
    JOCTET* data = nullptr;
    unsigned length = 0;
    if (!jpeg_read_icc_profile(&s.info, &data, &length)) return;
    s.profile = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
    std::free(data);
}

void StartRows(Session& s, unsigned eighths) {
    jpeg_decompress_struct& info = s.info;
    ReadIccProfile(s);
    ChooseOutput(s, eighths);
    s.progress.progress_monitor = Progress;
    info.progress = &s.progress;
    jpeg_start_decompress(&info);
}

void DecodeRows(Session& s, QSize target) {
    jpeg_decompress_struct& info = s.info;
    StartRows(s, ScaleInEighths(NaturalSize(info), target));
    const QSize output(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    s.shrinker.emplace(output, target, QImage::Format_RGB32);
    s.row.resize(std::size_t{info.output_width} * static_cast<std::size_t>(info.output_components));
    s.pixels.resize(info.output_width);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[] = {s.row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        s.shrinker->addRow(AsPixels(s));
    }
}

// Columns past a crop's right edge that its last ones are upsampled from: a
// crop ending at the region would repeat its own last chroma sample there.
constexpr int kUpsamplingColumns = 32;

// Only the columns of the region are transformed and only its rows and those
// above it are read (those above without their transform); the decode stops
// after its last row. libjpeg widens the columns to whole blocks, and a few
// more are asked for on the right for the upsampling, so each row is cut to
// the region's own.
void DecodeRegionRows(Session& s, unsigned eighths, QRect region) {
    jpeg_decompress_struct& info = s.info;
    StartRows(s, eighths);
    const QRect output(0, 0, static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    if (!output.contains(region)) s.fail("The region lies outside the picture");
    auto left = static_cast<JDIMENSION>(region.x());
    auto width = static_cast<JDIMENSION>(std::min(region.width() + kUpsamplingColumns, output.width() - region.x()));
    jpeg_crop_scanline(&info, &left, &width);
    const int skipped = static_cast<int>(jpeg_skip_scanlines(&info, static_cast<JDIMENSION>(region.y())));
    if (skipped != region.y()) s.fail(kCutShort);
    s.row.resize(std::size_t{info.output_width} * static_cast<std::size_t>(info.output_components));
    s.pixels.resize(info.output_width);
    s.region = QImage(region.size(), QImage::Format_RGB32);
    if (s.region.isNull()) s.fail("Out of memory drawing the picture");
    const std::size_t cut = static_cast<std::size_t>(region.x()) - left;
    for (int y = 0; y < region.height(); ++y) {
        JSAMPROW rows[] = {s.row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        std::copy_n(AsPixels(s) + cut, region.width(), reinterpret_cast<QRgb*>(s.region.scanLine(y)));
    }
}

}  // namespace

JpegHeader ReadJpegHeader(const Reading& reading) {
    const auto session = std::make_unique<Session>(reading, nullptr);
    if (setjmp(session->jump) != 0) throw Error(session->failure, session->cause);
    Begin(*session);
    return HeaderOf(*session);
}

QImage DecodeJpeg(const Reading& reading, QSize target, const std::stop_token& stop) {
    const auto session = std::make_unique<Session>(reading, &stop);
    if (setjmp(session->jump) != 0) {
        if (session->stopped) return {};
        throw Error(session->failure, session->cause);
    }
    Begin(*session);
    DecodeRows(*session, target);
    QImage image = session->shrinker->result();
    if (!session->profile.isEmpty()) TagWithIccProfile(image, session->profile);
    return image;
}

QImage DecodeJpegRegion(const Reading& reading, unsigned eighths, QRect region, const std::stop_token& stop) {
    const auto session = std::make_unique<Session>(reading, &stop);
    if (setjmp(session->jump) != 0) {
        if (session->stopped) return {};
        throw Error(session->failure);
    }
    Begin(*session);
    DecodeRegionRows(*session, std::clamp(eighths, 1U, 8U), region);
    QImage image = std::move(session->region);
    if (!session->profile.isEmpty()) TagWithIccProfile(image, session->profile);
    return image;
}

}  // namespace platform::formats
