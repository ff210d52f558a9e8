// HEIF and AVIF decodes in their own process: a stop kills it, a process
// that dies or outgrows its memory gives the picture's error, and none is
// ever left behind.
#include "platform/picture/heif_decode.h"
#include "platform/picture/heif_picture.h"
#include "platform/picture/test_bitmaps.h"
#include "platform/picture/test_kinds.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/types.h>
#include <unistd.h>

#include <csignal>
#include <stop_token>
#include <string>
#include <vector>

namespace platform {
namespace {

struct Kind {
    const char* name;
    QByteArray bytes;
    codecs::Library library;
};

const std::vector<Kind>& Kinds() {
    static const std::vector<Kind> kinds = [] {
        const QImage noise = test_bitmaps::Noise(QSize(1024, 768));
        return std::vector<Kind>{{"heic", test_kinds::WriteHeif(noise), codecs::Library::Heif},
                                 {"avif", test_kinds::WriteAvif({noise}), codecs::Library::Avif}};
    }();
    return kinds;
}

// This process's children, running or not yet reaped.
std::vector<pid_t> Children() {
    std::vector<pid_t> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!number || !stat.open(QIODevice::ReadOnly)) continue;
        // pid (name) state ppid ...: the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toInt() == getpid()) children.push_back(pid);
    }
    return children;
}

codecs::Job JobFor(const Kind& kind, std::int64_t memoryBound) {
    return {kind.library, QSize(256, 192), {1024 + 256, true, kMaxDecodedBytes}, QSize(1024, 768), memoryBound};
}

TEST(HeifDecodeTest, AStopWhileTheDecoderReadsKillsItAndLeavesNoProcess) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        std::stop_source stop;
        bool rendering = false;
        int reads = 0;
        std::vector<pid_t> decoders;
        const PictureSource source = PictureSource::Watched(kind.bytes, [&](std::int64_t, std::int64_t) {
            if (!rendering || ++reads > 1) return;
            decoders = Children();
            stop.request_stop();
        });
        PictureSource::Reading reading = source.open();
        const PicturePtr picture = LoadHeifPicture(source, reading);

        rendering = true;
        EXPECT_TRUE(picture->render(QSize(256, 192), stop.get_token()).isNull());
        EXPECT_EQ(decoders.size(), 1U) << "the read was not the decoder's";
        EXPECT_EQ(reads, 1) << "the decoder read on after the stop";
        EXPECT_TRUE(Children().empty());
    }
}

// Its start would cost more than the decode.
TEST(HeifDecodeTest, APictureOfAFewPixelsDecodesWithoutAProcess) {
    const QImage small = test_bitmaps::Noise(QSize(320, 240));
    for (const Kind& kind : {Kind{"heic", test_kinds::WriteHeif(small), codecs::Library::Heif},
                             Kind{"avif", test_kinds::WriteAvif({small}), codecs::Library::Avif}}) {
        SCOPED_TRACE(kind.name);
        bool rendering = false;
        std::size_t decoders = 0;
        const PictureSource source = PictureSource::Watched(kind.bytes, [&](std::int64_t, std::int64_t) {
            if (rendering) decoders += Children().size();
        });
        PictureSource::Reading reading = source.open();
        const PicturePtr picture = LoadHeifPicture(source, reading);

        rendering = true;
        EXPECT_EQ(picture->render(QSize(160, 120), {}).size(), QSize(160, 120));
        EXPECT_EQ(decoders, 0U);
    }
}

// As when the library crashes on a hostile file, or the system kills the
// process for its memory.
TEST(HeifDecodeTest, ADecoderThatDiesGivesThePicturesErrorAndLeavesNoProcess) {
    for (const Kind& kind : Kinds()) {
        for (const int signal : {SIGSEGV, SIGKILL}) {
            SCOPED_TRACE(std::string(kind.name) + " " + strsignal(signal));
            int killed = 0;
            const PictureSource source = PictureSource::Watched(kind.bytes, [&](std::int64_t, std::int64_t) {
                for (const pid_t decoder : Children()) killed += kill(decoder, signal) == 0 ? 1 : 0;
            });
            PictureSource::Reading reading = source.open();
            const codecs::Decoded decoded = DecodeShrunk(JobFor(kind, kMaxDecodedBytes), reading, {});
            EXPECT_GT(killed, 0);
            EXPECT_TRUE(decoded.image.isNull());
            EXPECT_EQ(decoded.error, codecs::DoesNotDecode(kind.library));
            EXPECT_TRUE(Children().empty());
        }
    }
}

TEST(HeifDecodeTest, ADecoderIsHeldToItsMemoryBound) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer's allocator is not bounded";
#endif
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        const PictureSource source = PictureSource::FromBytes(kind.bytes);
        PictureSource::Reading enough = source.open();
        const codecs::Decoded whole = DecodeShrunk(JobFor(kind, kMaxDecodedBytes), enough, {});
        EXPECT_EQ(whole.error, "");
        EXPECT_EQ(whole.image.size(), QSize(256, 192));

        // Less than the picture's own planes.
        PictureSource::Reading little = source.open();
        const codecs::Decoded refused = DecodeShrunk(JobFor(kind, 1 << 20), little, {});
        EXPECT_TRUE(refused.image.isNull());
        EXPECT_EQ(refused.error, codecs::DoesNotDecode(kind.library));
        EXPECT_TRUE(Children().empty());
    }
}

}  // namespace
}  // namespace platform
