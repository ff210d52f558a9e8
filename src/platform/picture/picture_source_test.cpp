// A file read through the source's own buffer gives exactly its bytes, read
// in any pieces in any order, and what it still holds once cut short.
#include "platform/picture/picture_source.h"

#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <QFile>

#include <utility>
#include <vector>

namespace platform {
namespace {

QByteArray Pattern(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 255);
    return bytes;
}

TEST(PictureSourceReading, PiecesOfAnySizeAnywhereGiveTheFilesBytes) {
    const test_support::TempDir dir;
    const QByteArray file = Pattern(200 * 1024);
    const PictureSource source = PictureSource::OpenFile(dir.write("p.bin", file));
    PictureSource::Reading reading = source.open();
    // (offset, length): byte by byte, across the buffer's end, back before it,
    // larger than the buffer, and past the end of the file.
    const std::vector<std::pair<std::int64_t, std::int64_t>> pieces = {
        {0, 1},      {1, 1},      {2, 7},      {65530, 12}, {65536, 1}, {100, 300}, {70000, 100000}, {199 * 1024, 4096},
        {204799, 1}, {204800, 1}, {300000, 5}, {0, 204800}};
    for (const auto& [offset, length] : pieces) {
        SCOPED_TRACE(offset);
        QByteArray got(static_cast<qsizetype>(length), '\0');
        got.resize(static_cast<qsizetype>(reading.read(offset, got.data(), length)));
        EXPECT_EQ(got, file.mid(offset, length));
    }
}

TEST(PictureSourceReading, AFileCutShortMeanwhileGivesWhatItStillHolds) {
    const test_support::TempDir dir;
    const QString path = dir.write("p.bin", Pattern(200 * 1024));
    const PictureSource source = PictureSource::OpenFile(path);
    PictureSource::Reading reading = source.open();
    char byte = 0;
    ASSERT_EQ(reading.read(0, &byte, 1), 1);
    ASSERT_TRUE(QFile::resize(path, 100 * 1024));
    QByteArray got(4096, '\0');
    EXPECT_EQ(reading.read(100 * 1024 - 10, got.data(), 4096), 10);
    EXPECT_EQ(reading.read(150 * 1024, got.data(), 1), 0);
}

}  // namespace
}  // namespace platform
