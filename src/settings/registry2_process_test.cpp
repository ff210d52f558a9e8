#include "settings/registry2.h"

#include "platform/registry/hive_registry.h"
#include "test_support/temp_dir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace settings {
namespace {

using platform::HKEY_CURRENT_USER;

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// settings_hive_writer, started but not waited for.
std::unique_ptr<QProcess> StartWriter(const QString& hive, const QString& name, long long count,
                                      const QStringList& extra = {}) {
    auto process = std::make_unique<QProcess>();
    process->setProgram(QStringLiteral(QP_HIVE_WRITER));
    process->setArguments(QStringList({hive, name, QString::number(count)}) + extra);
    process->start();
    EXPECT_TRUE(process->waitForStarted()) << process->errorString().toStdString();
    return process;
}

void ExpectCleanExit(QProcess& process) {
    ASSERT_TRUE(process.waitForFinished(120000)) << "writer did not finish";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

// One query with room to spare. (Registry2 may read "" while the counter
// grows a digit between its two queries, as its algorithm allows.)
bool HasCounter(const QString& hive) {
    platform::HiveRegistry registry(hive);
    platform::HKEY key = 0;
    std::uint32_t size = 64;
    QByteArray data(size, ' ');
    return registry.RegOpenKeyA(HKEY_CURRENT_USER, kSettingsKey.toUtf8(), &key) == platform::ERROR_SUCCESS &&
           registry.RegQueryValueExA(key, "Counter", nullptr, &data, &size) == platform::ERROR_SUCCESS && size > 0;
}

class Registry2ProcessTest : public ::testing::Test {
protected:
    QString hivePath() const { return dir_.file("quorvane-preview/registry.hive"); }
    QString read(const QString& name) {
        platform::HiveRegistry registry(hivePath());
        return Registry2(registry).ReadRegString(HKEY_CURRENT_USER, kSettingsKey, name);
    }
    void write(const QString& name, const QString& text) {
        platform::HiveRegistry registry(hivePath());
        Registry2(registry).WriteRegString(HKEY_CURRENT_USER, kSettingsKey, name, text);
    }

    test_support::TempDir dir_;
};

TEST_F(Registry2ProcessTest, TwoInstancesWritingAtOnceLoseNothing) {
    constexpr int kWrites = 200;
    write(QStringLiteral("Toolbar"), QStringLiteral("1"));
    const auto first = StartWriter(hivePath(), QStringLiteral("A%1"), kWrites);
    const auto second = StartWriter(hivePath(), QStringLiteral("B%1"), kWrites);
    ExpectCleanExit(*first);
    ExpectCleanExit(*second);
    int lost = 0;
    for (int i = 0; i < kWrites; ++i) {
        for (const QString& prefix : {QStringLiteral("A"), QStringLiteral("B")}) {
            if (read(prefix + QString::number(i)) != QString::number(i)) ++lost;
        }
    }
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(read(QStringLiteral("Toolbar")), QStringLiteral("1"));
    EXPECT_TRUE(QDir(dir_.file("quorvane-preview")).entryList({QStringLiteral("*.broken-*")}).isEmpty());
}

// The lock as another instance holds it: an flock on its own open file.
class HeldLock {
public:
    explicit HeldLock(const QString& path) : fd_(::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC)) {
        EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
    }
    ~HeldLock() { ::close(fd_); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

private:
    int fd_;
};

// Time that passes only as the lock's wait sleeps, or as the test moves it on.
struct FakeClock {
    std::chrono::steady_clock::time_point now{};
    int pauses = 0;
    platform::LockClock clock() {
        return {[this] { return now; },
                [this](std::chrono::steady_clock::duration pause) {
                    now += pause;
                    ++pauses;
                }};
    }
};

TEST_F(Registry2ProcessTest, WhileAnotherInstanceHoldsTheLockEachChangeWaitsASecondInAllAndIsDropped) {
    using std::chrono::milliseconds;
    write(QStringLiteral("Toolbar"), QStringLiteral("1"));
    FakeClock time;
    platform::HiveRegistry registry(hivePath(), time.clock());
    const Registry2 store(registry);
    const auto toolbar = [&](const char* state) {
        store.WriteRegString(HKEY_CURRENT_USER, kSettingsKey, QStringLiteral("Toolbar"), QString::fromLatin1(state));
    };
    std::optional<HeldLock> held(std::in_place, hivePath() + ".lock");

    toolbar("1");  // what is stored already: no lock needed
    EXPECT_EQ(time.pauses, 0);

    // A toggle while another instance shows the toolbar hidden: it writes the
    // state shown, then the new one. Both are changes; they wait one second.
    const auto start = time.now;
    toolbar("0");
    toolbar("0");
    EXPECT_GE(time.now - start, milliseconds(1000));
    EXPECT_LE(time.now - start, milliseconds(1001));
    EXPECT_EQ(read(QStringLiteral("Toolbar")), QStringLiteral("1")) << "the writes are dropped";

    // The next change, later, waits its own second.
    time.now += milliseconds(5000);
    const auto later = time.now;
    toolbar("0");
    EXPECT_GE(time.now - later, milliseconds(1000));
    EXPECT_LE(time.now - later, milliseconds(1001));

    // Once the lock is free, a change lands at once.
    held.reset();
    const int pausesBefore = time.pauses;
    toolbar("0");
    EXPECT_EQ(time.pauses, pausesBefore);
    EXPECT_EQ(read(QStringLiteral("Toolbar")), QStringLiteral("0"));
}

TEST_F(Registry2ProcessTest, ReadersAndKilledWritersOnlyEverSeeWholeHives) {
    // A large hive makes each write long, so reads and kills often land inside one.
    const QString filler(20000, u'f');
    for (int i = 0; i < 50; ++i) write(QStringLiteral("Filler%1").arg(i), filler);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const auto writer = StartWriter(hivePath(), QStringLiteral("Counter"), 1000000000);
        ASSERT_TRUE(writer->waitForReadyRead(30000));
        int torn = 0;
        QElapsedTimer busy;
        busy.start();
        while (busy.elapsed() < 20 + 37 * round) {
            if (!HasCounter(hivePath()) || read(QStringLiteral("Filler49")) != filler) ++torn;
        }
        EXPECT_EQ(torn, 0);
        writer->kill();  // SIGKILL
        ASSERT_TRUE(writer->waitForFinished(30000));
        const QList<QByteArray> done = writer->readAllStandardOutput().trimmed().split('\n');
        const long long lastDone = done.last().toLongLong();

        // Whatever was in flight either landed whole or not at all.
        const QString counter = read(QStringLiteral("Counter"));
        EXPECT_TRUE(counter == QString::number(lastDone) || counter == QString::number(lastDone + 1))
            << "read " << counter.toStdString() << ", last done " << lastDone;
        EXPECT_EQ(read(QStringLiteral("Filler49")), filler);
        // The hive still parses, and the lock died with the writer.
        write(QStringLiteral("Toolbar"), QString::number(round));
        EXPECT_EQ(read(QStringLiteral("Toolbar")), QString::number(round));
        EXPECT_TRUE(QDir(dir_.file("quorvane-preview")).entryList({QStringLiteral("*.broken-*")}).isEmpty());
    }
}

TEST_F(Registry2ProcessTest, AWriteThatFailsHalfWayKeepsTheOldHiveWholeAndLeavesNoTemporaryFile) {
    write(QStringLiteral("CopyPath"), QString(5000, u'p'));
    const QByteArray before = ReadFile(hivePath());
    // The writer may not grow any file beyond 1000 bytes: its temporary copy
    // of the hive fails part of the way through, as on a full disk.
    const auto writer = StartWriter(hivePath(), QStringLiteral("Speed"), 1, {QStringLiteral("1000")});
    ExpectCleanExit(*writer);
    EXPECT_EQ(writer->readAllStandardOutput(), QByteArray("0\n"));  // it carried on as after a write
    EXPECT_EQ(ReadFile(hivePath()), before);
    EXPECT_EQ(read(QStringLiteral("Speed")), QString());
    EXPECT_EQ(read(QStringLiteral("CopyPath")), QString(5000, u'p'));
    EXPECT_EQ(QDir(dir_.file("quorvane-preview")).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("registry.hive"), QStringLiteral("registry.hive.lock")}));
}

}  // namespace
}  // namespace settings
