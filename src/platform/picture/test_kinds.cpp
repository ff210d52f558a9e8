#include "platform/picture/test_kinds.h"

#include "platform/picture/test_bitmaps.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>

#include <avif/avif.h>
#include <jxl/encode_cxx.h>
#include <libheif/heif.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace test_kinds {
namespace {

using test_bitmaps::Put16;
using test_bitmaps::Put32;

// High byte first: 0x0112 gives 01 12. The casts keep the low 16 bits and drop what lies above
// them.
void PutBig16(QByteArray& out, int value) {
    out.append(static_cast<char>(value >> 8));
    out.append(static_cast<char>(value & 255));
}

void PutBig32(QByteArray& out, quint32 value) {
    PutBig16(out, static_cast<int>(value >> 16));
    PutBig16(out, static_cast<int>(value & 0xFFFF));
}

// Low byte first, as WebP stores its 24-bit fields: 15 gives 0F 00 00.
void Put24(QByteArray& out, int value) {
    for (int shift : {0, 8, 16}) out.append(static_cast<char>((value >> shift) & 255));
}

// A big-endian TIFF header with one directory entry: the orientation.
QByteArray ExifBlock(int orientation) {
    // The length is given because the literal holds a zero byte, at which a plain C string would
    // end.
    QByteArray exif("MM\0*", 4);
    // The directory starts at byte 8, right after this header. The whole block comes to 26 bytes:
    // 8 of header, 2 of entry count, 12 of entry, 4 of next offset.
    PutBig32(exif, 8);
    PutBig16(exif, 1);
    PutBig16(exif, 0x0112);
    PutBig16(exif, 3);
    PutBig32(exif, 1);
    // A 16-bit value takes the first two bytes of the four-byte value field, and the zeros after
    // it fill the rest. Written as one big-endian 32-bit number it would land in the wrong half.
    PutBig16(exif, orientation);
    PutBig16(exif, 0);
    PutBig32(exif, 0);
    return exif;
}

// A fatal gtest assertion compiles only in a function returning void, and it ends this function
// alone.
void Expect(heif_error error) { ASSERT_EQ(error.code, heif_error_Ok) << error.message; }

// The caller owns the image returned and releases it with heif_image_release. Alpha is lost in the
// conversion to RGB888.
heif_image* ToHeifImage(const QImage& source) {
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    heif_image* image = nullptr;
    heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    // Copied row by row because the two strides may differ: Qt pads each line to a multiple of
    // four bytes, so 3 pixels take 9 bytes in a line of 12, while libheif chooses its own.
    for (int y = 0; y < rgb.height(); ++y) std::memcpy(plane + y * stride, rgb.constScanLine(y), rgb.width() * 3);
    return image;
}

// The write callback of libheif: `out` is the user pointer handed to heif_context_write, here the
// array that collects the file.
heif_error AppendTo(heif_context*, const void* data, size_t size, void* out) {
    static_cast<QByteArray*>(out)->append(static_cast<const char*>(data), static_cast<qsizetype>(size));
    return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// The stated size counts the 8 bytes of size and type too, so a payload of 12 bytes states 20.
// `type` must have four characters.
QByteArray Box(const char* type, const QByteArray& payload) {
    QByteArray box;
    PutBig32(box, static_cast<quint32>(payload.size() + 8));
    return box + QByteArray(type, 4) + payload;
}

// Version and flags share one word, the version in its top byte: version 2 with flags 1 gives 02
// 00 00 01. The flags must fit in 24 bits.
QByteArray FullBox(const char* type, int version, quint32 flags, const QByteArray& payload) {
    QByteArray head;
    PutBig32(head, static_cast<quint32>(version) << 24 | flags);
    return Box(type, head + payload);
}

QByteArray Ispe(QSize size) {
    QByteArray sides;
    PutBig32(sides, static_cast<quint32>(size.width()));
    PutBig32(sides, static_cast<quint32>(size.height()));
    return FullBox("ispe", 0, 0, sides);
}

// The whole box of this type in a file written by libheif.
QByteArray BoxIn(const QByteArray& file, const char* type) {
    // A box begins with its size, four bytes before its type. The first occurrence of the four
    // letters in the file is the one taken.
    const qsizetype at = file.indexOf(type) - 4;
    EXPECT_GE(at, 0) << type;
    const auto* size = reinterpret_cast<const uchar*>(file.constData() + at);
    return file.mid(at, static_cast<qsizetype>(qFromBigEndian<quint32>(size)));
}

// A tile as a libheif writes a picture of its own: its decoder configuration
// and its coded data (the whole of that file's mdat).
struct HevcTile {
    // The whole hvcC box, header included, since it goes among the grid's properties as it is.
    QByteArray configuration;
    QByteArray data;
};

HevcTile EncodeTile(const QImage& tile) {
    const QByteArray file = WriteHeif(tile);
    // Dropping the 8-byte header of the mdat leaves bare coded data, which can be joined to other
    // tiles' data in a single mdat.
    return {BoxIn(file, "hvcC"), BoxIn(file, "mdat").mid(8)};
}

// Item 1 is the grid, items 2 on its tiles in rows; its descriptor and the
// tiles' data follow one another in the mdat, which starts at `dataAt`.
QByteArray GridMeta(const std::vector<HevcTile>& tiles, QSize image, QSize tile, qsizetype dataAt) {
    const int count = static_cast<int>(tiles.size());
    QByteArray items;
    QByteArray references;
    // Associations refer to properties by their place here, counted from 1: the image's size is 1,
    // the tile's size 2, and the configuration of tile `i` is 3 + i.
    QByteArray properties = Ispe(image) + Ispe(tile);
    QByteArray associations;
    QByteArray locations;
    PutBig16(items, count + 1);
    // One reference list: from item 1, the grid, to `count` tiles, whose ids the loop appends in
    // order. That order decides where each tile is drawn.
    PutBig16(references, 1);
    PutBig16(references, count);
    PutBig32(associations, static_cast<quint32>(count + 1));
    PutBig16(locations, count + 1);
    // Writes one location entry: the item, data in this same file, one extent, then its offset and
    // length in four bytes each, the widths that the 0x44 in the iloc box announces. It moves
    // `dataAt` on, so calls must follow the order of the data in the mdat.
    const auto locate = [&](int id, qsizetype length) {
        PutBig16(locations, id);
        PutBig16(locations, 0);
        PutBig16(locations, 1);
        PutBig32(locations, static_cast<quint32>(dataAt));
        PutBig32(locations, static_cast<quint32>(length));
        dataAt += length;
    };
    QByteArray grid;
    PutBig16(grid, 1);
    PutBig16(grid, 0);
    // The fifth byte ends an empty item name.
    grid.append("grid\0", 5);
    items += FullBox("infe", 2, 0, grid);
    // Item 1 has one association: property 1, the size of the whole image.
    associations += QByteArray("\0\x01\x01\x01", 4);
    // The grid's descriptor is 8 bytes, which WriteHeifGrid puts at the front of the data.
    locate(1, 8);
    for (int i = 0; i < count; ++i) {
        const int id = i + 2;
        QByteArray entry;
        PutBig16(entry, id);
        PutBig16(entry, 0);
        entry.append("hvc1\0", 5);
        items += FullBox("infe", 2, 1, entry);  // hidden: a part of the grid only
        PutBig16(references, id);
        properties += tiles[static_cast<std::size_t>(i)].configuration;
        PutBig16(associations, id);
        // Two associations: the tile's own configuration, with the high bit marking it essential
        // (0x83 for the first tile), and the shared tile size. The index has seven bits, so 3 + i
        // must stay within 127: at most 125 tiles.
        associations.append(static_cast<char>(2))
            .append(static_cast<char>(0x80 | (3 + i)))
            .append(static_cast<char>(2));
        locate(id, tiles[static_cast<std::size_t>(i)].data.size());
    }
    QByteArray handler(4, '\0');
    // The 13 zeros are 12 reserved bytes and the end of an empty name.
    handler += "pict" + QByteArray(13, '\0');
    QByteArray primary;
    PutBig16(primary, 1);
    return FullBox("meta", 0, 0,
                   FullBox("hdlr", 0, 0, handler) + FullBox("pitm", 0, 0, primary) +
                       FullBox("iloc", 0, 0, QByteArray("\x44\0", 2) + locations) + FullBox("iinf", 0, 0, items) +
                       FullBox("iref", 0, 0, Box("dimg", references)) +
                       Box("iprp", Box("ipco", properties) + FullBox("ipma", 0, 0, associations)));
}

}  // namespace

QByteArray WriteHeifGrid(const QImage& image, QSize tile) {
    // For an image of 128 x 64 and tiles of 64 x 64 this gives 2 columns and 1 row.
    const int columns = image.width() / tile.width();
    const int rows = image.height() / tile.height();
    std::vector<HevcTile> tiles;
    QByteArray data;
    // The grid descriptor: version, flags (0 means 16-bit sides), rows and columns each less one
    // in a byte, then the width and height.
    data.append(static_cast<char>(0)).append(static_cast<char>(0));
    data.append(static_cast<char>(rows - 1)).append(static_cast<char>(columns - 1));
    PutBig16(data, image.width());
    PutBig16(data, image.height());
    // Left to right, then down: the order in which GridMeta numbers and locates the tiles.
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            tiles.push_back(EncodeTile(image.copy(QRect(QPoint(column * tile.width(), row * tile.height()), tile))));
            data += tiles.back().data;
        }
    const QByteArray type = Box("ftyp", QByteArray("heic\0\0\0\0mif1heic", 16));
    // Offsets count from the start of the file, so they depend on the size of the meta box that
    // holds them. The first call only measures it; every offset takes four bytes whatever its
    // value, so the second call gives the same size. The 8 is the header of the mdat.
    const qsizetype metaSize = GridMeta(tiles, image.size(), tile, 0).size();
    return type + GridMeta(tiles, image.size(), tile, type.size() + metaSize + 8) + Box("mdat", data);
}

QByteArray WithJpegOrientation(const QByteArray& jpeg, int orientation) {
    const QByteArray payload = QByteArray("Exif\0\0", 6) + ExifBlock(orientation);
    QByteArray segment("\xFF\xE1", 2);
    // The length counts its own two bytes but not the marker: 6 + 26 + 2 = 34.
    PutBig16(segment, static_cast<int>(payload.size() + 2));
    return jpeg.left(2) + segment + payload + jpeg.mid(2);
}

QByteArray WithWebpOrientation(const QByteArray& webp, int orientation) {
    // Decoded only for its size, which the VP8X chunk has to state.
    QImage image = QImage::fromData(webp, "webp");
    QByteArray body("WEBP", 4);
    body += "VP8X";
    // Ten bytes: one of flags, three reserved, and three for each side less one.
    Put32(body, 10);
    body.append(static_cast<char>(0x08));  // EXIF present
    body.append(3, '\0');
    Put24(body, image.width() - 1);
    Put24(body, image.height() - 1);
    // Skips RIFF, the size and WEBP, and keeps the chunks. The input has to be a simple WebP,
    // without a VP8X chunk of its own.
    body += webp.mid(12);
    const QByteArray exif = ExifBlock(orientation);
    body += "EXIF";
    // The block's 26 bytes are even, so no padding byte has to follow the chunk.
    Put32(body, exif.size());
    body += exif;
    QByteArray riff("RIFF", 4);
    Put32(riff, body.size());
    return riff + body;
}

QByteArray EncodeWithQt(const QImage& image, const char* format, int orientation) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // Orientation 1 sets no option, so formats whose writer cannot store a transformation still
    // work.
    if (orientation != 1) {
        // Indexed by the EXIF value less one: 6 takes the sixth entry, a rotation by 90 degrees.
        // The orientation must lie within 1 to 8.
        static const QImageIOHandler::Transformations kExif[] = {QImageIOHandler::TransformationNone,
                                                                 QImageIOHandler::TransformationMirror,
                                                                 QImageIOHandler::TransformationRotate180,
                                                                 QImageIOHandler::TransformationFlip,
                                                                 QImageIOHandler::TransformationFlipAndRotate90,
                                                                 QImageIOHandler::TransformationRotate90,
                                                                 QImageIOHandler::TransformationMirrorAndRotate90,
                                                                 QImageIOHandler::TransformationRotate270};
        EXPECT_TRUE(writer.supportsOption(QImageIOHandler::ImageTransformation)) << format;
        writer.setTransformation(kExif[orientation - 1]);
    }
    EXPECT_TRUE(writer.write(image)) << format << writer.errorString().toStdString();
    return bytes;
}

QByteArray LosslessWebp(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "webp");
    // At quality 100 Qt's WebP writer switches to lossless coding.
    writer.setQuality(100);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

QByteArray AnimatedWebp(const std::vector<QImage>& frames, QSize canvas, QPoint firstAt) {
    // At least one frame is required, as the first gives the default canvas.
    const QSize size = canvas.isEmpty() ? frames.front().size() : canvas;
    QByteArray body("WEBP", 4);
    body += "VP8X";
    Put32(body, 10);
    const bool alpha = std::any_of(frames.begin(), frames.end(), [](const QImage& f) { return f.hasAlphaChannel(); });
    body.append(static_cast<char>(alpha ? 0x12 : 0x02));  // animation, and alpha
    body.append(3, '\0');
    Put24(body, size.width() - 1);
    Put24(body, size.height() - 1);
    body += "ANIM";
    Put32(body, 6);
    Put32(body, 0);  // background
    Put16(body, 0);  // loop for ever
    for (const QImage& frame : frames) {
        QByteArray chunk;
        // The first frame is told by its address, which works because the loop takes references.
        const QPoint at = &frame == &frames.front() ? firstAt : QPoint();
        // Offsets are stored halved, so an odd one would lose a pixel: 5 is stored as 2 and read
        // as 4. The last value is the duration in milliseconds.
        for (int value : {at.x() / 2, at.y() / 2, frame.width() - 1, frame.height() - 1, 100}) Put24(chunk, value);
        chunk.append('\0');
        chunk += LosslessWebp(frame).mid(12);  // its VP8L chunk
        body += "ANMF";
        Put32(body, chunk.size());
        body += chunk;
        // Chunks start at even offsets. The padding byte comes after the size is written, and is
        // not counted in it.
        if (chunk.size() % 2) body.append('\0');
    }
    QByteArray riff("RIFF", 4);
    Put32(riff, body.size());
    return riff + body;
}

QByteArray WriteTiffPages(const std::vector<QImage>& pages, QSize claimed) {
    QByteArray tiff("II*\0", 4);
    Put32(tiff, 8);
    for (size_t page = 0; page < pages.size(); ++page) {
        const QImage rgb = pages[page].convertToFormat(QImage::Format_RGB888);
        // Only the width and height tags take the claimed size; the strip's rows and byte count,
        // and the pixels, stay those of the real page.
        const QSize stated = page == 0 && claimed.isValid() ? claimed : rgb.size();
        const int rowBytes = rgb.width() * 3;
        const qsizetype directory = tiff.size();
        const int entries = 10;
        // Each page is its directory, then three bit depths, then its pixels. The directory takes
        // 2 + 120 + 4 = 126 bytes, so on the first page the depths are at 134 and the pixels at
        // 140.
        const qsizetype bitsAt = directory + 2 + entries * 12 + 4;
        const qsizetype pixelsAt = bitsAt + 6;
        // The entries stay in ascending order of tag, as TIFF requires.
        const struct {
            int tag, type;
            quint32 count, value;
        } fields[entries] = {
            {256, 4, 1, static_cast<quint32>(stated.width())},
            {257, 4, 1, static_cast<quint32>(stated.height())},
            {258, 3, 3, static_cast<quint32>(bitsAt)},
            {259, 3, 1, 1},
            {262, 3, 1, 2},
            {273, 4, 1, static_cast<quint32>(pixelsAt)},
            {277, 3, 1, 3},
            {278, 4, 1, static_cast<quint32>(rgb.height())},
            {279, 4, 1, static_cast<quint32>(rowBytes * rgb.height())},
            {284, 3, 1, 1},
        };
        Put16(tiff, entries);
        for (const auto& field : fields) {
            Put16(tiff, field.tag);
            Put16(tiff, field.type);
            Put32(tiff, field.count);
            Put32(tiff, field.value);
        }
        const bool last = page + 1 == pages.size();
        // The next directory begins where this page's pixels end, which is the array's size when
        // the next turn starts: 140 + 12 = 152 after a first page of 2 x 2. Zero ends the chain.
        Put32(tiff, last ? 0 : pixelsAt + qsizetype{rowBytes} * rgb.height());
        for (int i = 0; i < 3; ++i) Put16(tiff, 8);
        for (int y = 0; y < rgb.height(); ++y)
            tiff.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rowBytes);
    }
    return tiff;
}

namespace {

avifImage* ToAvifImage(const QImage& frame, const AvifDesign& design) {
    const bool alpha = frame.hasAlphaChannel();
    avifImage* image = avifImageCreate(static_cast<uint32_t>(frame.width()), static_cast<uint32_t>(frame.height()),
                                       static_cast<uint32_t>(design.depth), AVIF_PIXEL_FORMAT_YUV444);
    image->colorPrimaries = static_cast<avifColorPrimaries>(design.primaries);
    image->transferCharacteristics = static_cast<avifTransferCharacteristics>(design.transfer);
    image->matrixCoefficients = AVIF_MATRIX_COEFFICIENTS_IDENTITY;
    image->yuvRange = AVIF_RANGE_FULL;
    if (design.irot != 0) {
        image->transformFlags |= AVIF_TRANSFORM_IROT;
        image->irot.angle = static_cast<uint8_t>(design.irot);
    }
    if (design.imir >= 0) {
        image->transformFlags |= AVIF_TRANSFORM_IMIR;
        image->imir.mode = static_cast<uint8_t>(design.imir);
    }
    if (design.crop.isValid()) {
        const avifCropRect rect{static_cast<uint32_t>(design.crop.x()), static_cast<uint32_t>(design.crop.y()),
                                static_cast<uint32_t>(design.crop.width()),
                                static_cast<uint32_t>(design.crop.height())};
        avifDiagnostics diagnostics{};
        EXPECT_TRUE(avifCleanApertureBoxConvertCropRect(&image->clap, &rect, image->width, image->height,
                                                        image->yuvFormat, &diagnostics))
            << diagnostics.error;
        image->transformFlags |= AVIF_TRANSFORM_CLAP;
    }
    const QImage rgba = frame.convertToFormat(QImage::Format_RGBA8888);
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image);
    rgb.format = AVIF_RGB_FORMAT_RGBA;
    rgb.depth = 8;
    rgb.pixels = const_cast<uint8_t*>(rgba.constBits());
    rgb.rowBytes = static_cast<uint32_t>(rgba.bytesPerLine());
    rgb.ignoreAlpha = alpha ? AVIF_FALSE : AVIF_TRUE;
    EXPECT_EQ(avifImageRGBToYUV(image, &rgb), AVIF_RESULT_OK);
    return image;
}

}  // namespace

QByteArray WriteAvif(const std::vector<QImage>& frames, const AvifDesign& design) {
    avifEncoder* encoder = avifEncoderCreate();
    encoder->speed = AVIF_SPEED_FASTEST;
    encoder->minQuantizer = encoder->maxQuantizer = AVIF_QUANTIZER_LOSSLESS;
    encoder->minQuantizerAlpha = encoder->maxQuantizerAlpha = AVIF_QUANTIZER_LOSSLESS;
    const avifAddImageFlags flags = frames.size() == 1 ? AVIF_ADD_IMAGE_FLAG_SINGLE : AVIF_ADD_IMAGE_FLAG_NONE;
    for (const QImage& frame : frames) {
        avifImage* image = ToAvifImage(frame, design);
        EXPECT_EQ(avifEncoderAddImage(encoder, image, 1, flags), AVIF_RESULT_OK);
        avifImageDestroy(image);
    }
    avifRWData out = AVIF_DATA_EMPTY;
    EXPECT_EQ(avifEncoderFinish(encoder, &out), AVIF_RESULT_OK);
    QByteArray bytes(reinterpret_cast<const char*>(out.data), static_cast<qsizetype>(out.size));
    avifRWDataFree(&out);
    avifEncoderDestroy(encoder);
    return bytes;
}

QByteArray AvifWithLargestCropBox(bool asHeif) {
    AvifDesign cropped;
    cropped.crop = QRect(8, 8, 32, 16);
    QByteArray avif = WriteAvif({test_bitmaps::Quadrants(QSize(64, 32))}, cropped);
    const qsizetype clap = avif.indexOf("clap");
    EXPECT_GT(clap, 0);
    for (const int field : {0, 2})  // the width's and the height's numerators, over denominators of 1
        avif.replace(clap + 4 + field * 4, 8, QByteArray("\x7F\xFF\xFF\xFF\0\0\0\1", 8));
    if (asHeif) {
        avif.replace(8, 4, "mif1");
        avif.replace(avif.indexOf("avif"), 4, "mif1");
    }
    return avif;
}

QByteArray WriteHeif(const QImage& image, const HeifDesign& design) {
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    QByteArray out;
    [&] {
        Expect(heif_context_get_encoder_for_format(
            context, design.codec == HeifCodec::Av1 ? heif_compression_AV1 : heif_compression_HEVC, &encoder));
        heif_encoder_set_lossy_quality(encoder, 95);
        heif_encoding_options* options = heif_encoding_options_alloc();
        // The values of heif_orientation are numbered as EXIF's, so the cast needs no table.
        options->image_orientation = static_cast<heif_orientation>(design.orientation);
        for (const QImage& other : design.otherImages) {
            heif_image* pixels = ToHeifImage(other);
            Expect(heif_context_encode_image(context, pixels, encoder, options, nullptr));
            heif_image_release(pixels);
        }
        heif_image* pixels = ToHeifImage(image);
        if (!design.iccProfile.isEmpty())
            heif_image_set_raw_color_profile(pixels, "prof", design.iccProfile.constData(),
                                             static_cast<size_t>(design.iccProfile.size()));
        heif_image_handle* handle = nullptr;
        Expect(heif_context_encode_image(context, pixels, encoder, options, &handle));
        // libheif makes the first image encoded the primary one, so without this call one of
        // `otherImages` would take its place.
        heif_context_set_primary_image(context, handle);
        if (!design.thumbnail.isNull()) {
            // libheif scales the image given down to the thumbnail's size.
            heif_image* thumbnail = ToHeifImage(design.thumbnail.scaled(design.thumbnail.size() * 2));
            // The limit for the longer side. A 32 x 24 thumbnail is handed over at 64 x 48 with a
            // limit of 32, and comes back to 32 x 24.
            const int side = std::max(design.thumbnail.width(), design.thumbnail.height());
            Expect(heif_context_encode_thumbnail(context, thumbnail, handle, encoder, options, side, nullptr));
            heif_image_release(thumbnail);
        }
        heif_image_handle_release(handle);
        heif_image_release(pixels);
        heif_encoding_options_free(options);
        // Writing comes last, once the context holds all the images; `&out` returns to AppendTo as
        // its last argument.
        heif_writer writer{1, AppendTo};
        Expect(heif_context_write(context, &writer, &out));
    }();
    if (encoder) heif_encoder_release(encoder);
    heif_context_free(context);
    return out;
}

namespace {

struct JxlDesign {
    int orientation = 1;
    QByteArray iccProfile;
    float distance = 0;                           // lossless when 0
    bool layers = false;                          // the frames are layers of one picture rather than an animation
    int resampling = 1;                           // coded at 1/resampling of their size each way, and upsampled
    JxlPrimaries primaries = JXL_PRIMARIES_SRGB;  // with a D65 white
    JxlTransferFunction transfer = JXL_TRANSFER_FUNCTION_SRGB;
};

QByteArray EncodeJxl(const std::vector<QImage>& frames, const JxlDesign& design) {
    const JxlEncoderPtr encoder = JxlEncoderMake(nullptr);
    const QSize size = frames.front().size();
    const bool alpha = frames.front().hasAlphaChannel();
    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = static_cast<uint32_t>(size.width());
    info.ysize = static_cast<uint32_t>(size.height());
    info.bits_per_sample = 8;
    info.num_color_channels = 3;
    if (alpha) {
        info.alpha_bits = 8;
        info.num_extra_channels = 1;
    }
    info.uses_original_profile = design.distance == 0 ? JXL_TRUE : JXL_FALSE;
    info.orientation = static_cast<JxlOrientation>(design.orientation);
    if (frames.size() > 1 && !design.layers) {
        info.have_animation = JXL_TRUE;
        info.animation.tps_numerator = 10;
        info.animation.tps_denominator = 1;
    }
    EXPECT_EQ(JxlEncoderSetBasicInfo(encoder.get(), &info), JXL_ENC_SUCCESS);
    if (design.iccProfile.isEmpty()) {
        JxlColorEncoding coded;
        JxlColorEncodingSetToSRGB(&coded, JXL_FALSE);
        coded.primaries = design.primaries;
        coded.transfer_function = design.transfer;
        EXPECT_EQ(JxlEncoderSetColorEncoding(encoder.get(), &coded), JXL_ENC_SUCCESS);
    } else {
        EXPECT_EQ(
            JxlEncoderSetICCProfile(encoder.get(), reinterpret_cast<const uint8_t*>(design.iccProfile.constData()),
                                    static_cast<size_t>(design.iccProfile.size())),
            JXL_ENC_SUCCESS);
    }
    JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(encoder.get(), nullptr);
    if (design.distance == 0) {
        EXPECT_EQ(JxlEncoderSetFrameLossless(settings, JXL_TRUE), JXL_ENC_SUCCESS);
    } else {
        EXPECT_EQ(JxlEncoderSetFrameDistance(settings, design.distance), JXL_ENC_SUCCESS);
        // A fast effort: the default takes seconds over a smooth 24 MP picture.
        EXPECT_EQ(JxlEncoderFrameSettingsSetOption(settings, JXL_ENC_FRAME_SETTING_EFFORT, 3), JXL_ENC_SUCCESS);
    }
    if (design.resampling > 1) {
        for (const JxlEncoderFrameSettingId id :
             {JXL_ENC_FRAME_SETTING_RESAMPLING, JXL_ENC_FRAME_SETTING_EXTRA_CHANNEL_RESAMPLING})
            EXPECT_EQ(JxlEncoderFrameSettingsSetOption(settings, id, design.resampling), JXL_ENC_SUCCESS);
    }
    const QImage::Format format = alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888;
    for (const QImage& frame : frames) {
        if (info.have_animation || design.layers) {
            JxlFrameHeader header;
            JxlEncoderInitFrameHeader(&header);
            header.duration = info.have_animation ? 1 : 0;
            if (frame.size() != size) {
                header.layer_info.have_crop = JXL_TRUE;
                header.layer_info.crop_x0 = frame.offset().x();
                header.layer_info.crop_y0 = frame.offset().y();
                header.layer_info.xsize = static_cast<uint32_t>(frame.width());
                header.layer_info.ysize = static_cast<uint32_t>(frame.height());
            }
            JxlEncoderSetFrameHeader(settings, &header);
        }
        const QImage pixels = frame.convertToFormat(format);
        const JxlPixelFormat layout{alpha ? 4u : 3u, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN,
                                    static_cast<size_t>(pixels.bytesPerLine())};
        EXPECT_EQ(
            JxlEncoderAddImageFrame(settings, &layout, pixels.constBits(), static_cast<size_t>(pixels.sizeInBytes())),
            JXL_ENC_SUCCESS);
    }
    JxlEncoderCloseInput(encoder.get());
    QByteArray out(4096, '\0');
    size_t written = 0;
    for (;;) {
        uint8_t* next = reinterpret_cast<uint8_t*>(out.data()) + written;
        size_t room = static_cast<size_t>(out.size()) - written;
        const JxlEncoderStatus status = JxlEncoderProcessOutput(encoder.get(), &next, &room);
        written = static_cast<size_t>(next - reinterpret_cast<uint8_t*>(out.data()));
        if (status != JXL_ENC_NEED_MORE_OUTPUT) {
            EXPECT_EQ(status, JXL_ENC_SUCCESS);
            break;
        }
        out.resize(out.size() * 2);
    }
    out.resize(static_cast<qsizetype>(written));
    return out;
}

}  // namespace

QByteArray WriteJxl(const std::vector<QImage>& frames, int orientation, const QByteArray& iccProfile) {
    return EncodeJxl(frames, {orientation, iccProfile});
}

QByteArray WriteLossyJxl(const QImage& image, float distance) { return EncodeJxl({image}, {1, {}, distance}); }

QByteArray WriteCodedJxl(const QImage& image, int primaries, int transfer) {
    JxlDesign design;
    design.primaries = static_cast<JxlPrimaries>(primaries);
    design.transfer = static_cast<JxlTransferFunction>(transfer);
    return EncodeJxl({image}, design);
}

QByteArray WriteJxlLayers(const std::vector<QImage>& layers, float distance, int resampling) {
    return EncodeJxl(layers, {1, {}, distance, true, resampling});
}

QByteArray HugeLosslessWebp() {
    QByteArray webp = LosslessWebp(test_bitmaps::Quadrants(QSize(16, 16)));
    const qsizetype vp8l = webp.indexOf("VP8L");
    EXPECT_GT(vp8l, 0);
    // Width less one in the low 14 bits and height less one in the next 14, giving 0x0FFFFFFF.
    const quint32 sides = 0x3FFF | 0x3FFFu << 14;
    for (int i = 0; i < 4; ++i) {
        // The sides begin 9 bytes after the tag's start: four of tag, four of chunk size, one of
        // signature. They end halfway through the fourth byte, whose upper four bits hold the
        // alpha flag and version and are kept.
        const quint32 keep = i == 3 ? static_cast<uchar>(webp[vp8l + 9 + i]) & 0xF0 : 0;
        webp[vp8l + 9 + i] = static_cast<char>(((sides >> (8 * i)) & 0xFF) | keep);
    }
    return webp;
}

QByteArray JxlHeaderClaiming(int side) {
    // Bits from the lowest up: not small; height - 1 in 30 bits (selector 3);
    // aspect ratio 1 (square); then all-default image metadata.
    quint64 bits = 0;
    int at = 0;
    // Nothing masks `value`, so it must fit in `count` bits or it would spill into the next field.
    const auto put = [&](quint64 value, int count) {
        bits |= value << at;
        at += count;
    };
    put(0, 1);
    put(3, 2);
    put(static_cast<quint64>(side - 1), 30);
    put(1, 3);
    put(1, 1);
    QByteArray header("\xFF\x0A", 2);
    // The fields add up to 37 bits, which take 5 bytes.
    for (int byte = 0; byte * 8 < at; ++byte) header.append(static_cast<char>((bits >> (byte * 8)) & 255));
    return header + QByteArray(16, '\0');
}

QByteArray WithHeifSize(QByteArray heif, int width, int height) {
    QByteArray size;
    PutBig32(size, static_cast<quint32>(width));
    PutBig32(size, static_cast<quint32>(height));
    qsizetype ispe = heif.indexOf("ispe");
    EXPECT_GT(ispe, 0);
    // The sides come after four bytes of type and four of version and flags. Eight bytes replace
    // eight, so the offsets stored elsewhere in the file still hold. In a grid both the image's
    // size and the tiles' are changed.
    for (; ispe > 0; ispe = heif.indexOf("ispe", ispe + 4)) heif.replace(ispe + 8, 8, size);
    return heif;
}

QByteArray HeifOfManyParts(int parts, int thumbnails, int side, bool overlay) {
    const HevcTile tile = EncodeTile(test_bitmaps::Quadrants(QSize(64, 64)));
    const int items = 1 + parts + thumbnails;
    const bool derived = parts > 0;
    QByteArray infos;
    PutBig16(infos, items);
    for (int id = 1; id <= items; ++id) {
        QByteArray entry;
        PutBig16(entry, id);
        PutBig16(entry, 0);
        entry.append(id == 1 && derived ? (overlay ? "iovl" : "grid") : "hvc1", 4);
        entry.append('\0');
        infos += FullBox("infe", 2, 0, entry);
    }
    QByteArray references;
    if (derived) {
        QByteArray dimg;
        PutBig16(dimg, 1);
        PutBig16(dimg, parts);
        for (int part = 0; part < parts; ++part) PutBig16(dimg, 2 + part);
        references += Box("dimg", dimg);
    }
    for (int thumbnail = 0; thumbnail < thumbnails; ++thumbnail) {
        QByteArray thmb;
        PutBig16(thmb, 2 + parts + thumbnail);
        PutBig16(thmb, 1);
        PutBig16(thmb, 1);
        references += Box("thmb", thmb);
    }
    // The derived image's description: an overlay's canvas with each layer
    // at its top left, or a grid of 64-pixel tiles as square as it goes.
    const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(parts))));
    const int rows = derived ? (parts + columns - 1) / columns : 1;
    const QSize output = overlay ? QSize(side, side) : QSize(columns * 64, rows * 64);
    QByteArray description(2, '\0');  // version and flags (sides of 16 bits)
    if (overlay)
        description += QByteArray(8, '\0');  // the canvas's fill
    else {
        description.append(static_cast<char>(rows - 1));
        description.append(static_cast<char>(columns - 1));
    }
    PutBig16(description, output.width());
    PutBig16(description, output.height());
    if (overlay) description += QByteArray(4 * parts, '\0');
    // Properties: 1 the derived image's size, 2 the tiles' decoder
    // configuration (essential), 3 their size.
    QByteArray associations;
    PutBig32(associations, static_cast<quint32>(items));
    for (int id = 1; id <= items; ++id) {
        PutBig16(associations, id);
        if (id == 1 && derived) {
            associations.append('\1');
            associations.append('\1');
        } else {
            associations.append('\2');
            associations.append('\x82');
            associations.append('\3');
        }
    }
    const QByteArray properties = Box("iprp", Box("ipco", Ispe(output) + tile.configuration + Ispe(QSize(64, 64))) +
                                                  FullBox("ipma", 0, 0, associations));
    const QByteArray ftyp = Box("ftyp", QByteArray("heic\0\0\0\0mif1heic", 16));
    auto meta = [&](quint32 dataAt) {
        QByteArray locations;
        locations.append('\x44');
        locations.append('\0');
        PutBig16(locations, items);
        for (int id = 1; id <= items; ++id) {
            const bool describes = id == 1 && derived;
            PutBig16(locations, id);
            PutBig16(locations, 0);
            PutBig16(locations, 1);
            PutBig32(locations, describes ? dataAt : dataAt + static_cast<quint32>(description.size()));
            PutBig32(locations, static_cast<quint32>(describes ? description.size() : tile.data.size()));
        }
        QByteArray handler(20, '\0');
        handler.replace(4, 4, "pict");
        handler.append('\0');
        QByteArray primary;
        PutBig16(primary, 1);
        return FullBox("meta", 0, 0,
                       FullBox("hdlr", 0, 0, handler) + FullBox("pitm", 0, 0, primary) + FullBox("iinf", 0, 0, infos) +
                           FullBox("iref", 0, 0, references) + properties + FullBox("iloc", 0, 0, locations));
    };
    const auto dataAt = static_cast<quint32>(ftyp.size() + meta(0).size() + 8);
    return ftyp + meta(dataAt) + Box("mdat", description + tile.data);
}

}  // namespace test_kinds
