/*
 * Checks that the PNG filter drops text chunks and most chunks that claim more bytes than there
 * are, but keeps pixels or a chunk header cut short. Each case builds a PNG from made-up chunks
 * and compares the filtered bytes with those expected.
 */
#include "platform/picture/png_chunks.h"
#include "platform/picture/test_bitmaps.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using test_bitmaps::PngChunk;

const QByteArray kSignature("\x89PNG\r\n\x1a\n", 8);

// A chunk whose length field claims far more than follows it.
QByteArray ClaimingPastTheEnd(const char* type) {
    QByteArray chunk = PngChunk(type, "key\0\0data");
    // The length is the chunk's first four bytes, big-endian: 0x60000000 is 1610612736. It is
    // overwritten after the chunk is built, so the rest stays as it was.
    chunk.replace(0, 4, QByteArray("\x60\x00\x00\x00", 4));
    return chunk;
}

TEST(PngRunsWithoutText, LeaveOutTextAndChunksClaimingMoreThanTheFileHolds) {
    const QByteArray header = PngChunk("IHDR", QByteArray(13, '\1'));
    const QByteArray data = PngChunk("IDAT", "pixels");
    const QByteArray end = PngChunk("IEND", {});
    const QByteArray text = PngChunk("tEXt", "k\0v") + PngChunk("zTXt", "k\0\0z") + PngChunk("iTXt", "k\0\0\0\0\0v");
    const struct {
        const char* name;
        QByteArray png;
        QByteArray shown;
    } cases[] = {
        {"text-before-and-after-the-pixels", kSignature + header + text + data + text + end,
         kSignature + header + data + end},
        {"no-text", kSignature + header + data + end, kSignature + header + data + end},
        {"text-claiming-past-the-end", kSignature + header + data + ClaimingPastTheEnd("zTXt"),
         kSignature + header + data},
        {"exif-claiming-past-the-end", kSignature + header + data + ClaimingPastTheEnd("eXIf"),
         kSignature + header + data},
        {"pixels-claiming-past-the-end", kSignature + header + ClaimingPastTheEnd("IDAT"),
         kSignature + header + ClaimingPastTheEnd("IDAT")},
        {"cut-inside-a-chunk-header", kSignature + header + data.left(5), kSignature + header + data.left(5)},
    };
    // The limit of three comes from the first case: signature and header join into one run of 8 +
    // 25 = 33 bytes, and the text around the pixels leaves IDAT and IEND as runs of their own.
    for (const auto& c : cases) {
        EXPECT_EQ(PngWithoutText(BytesOf(c.png)), c.shown) << c.name;
        // Runs that follow each other in the file are one run.
        EXPECT_LE(PngRunsWithoutText(BytesOf(c.png)).size(), std::size_t{3}) << c.name;
    }
}

}  // namespace
}  // namespace platform
