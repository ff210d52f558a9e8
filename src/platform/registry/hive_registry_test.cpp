#include "platform/registry/hive_registry.h"

#include "platform/core/posix_file.h"
#include "platform/registry/hive_file.h"
#include "test_support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>

namespace platform {
namespace {

// Both set and get go through this path, so a hive written by hand in a test must hold a
// "[Software\Quorvane Preview]" section for get to find its values.
const QByteArray kKey = "Software\\Quorvane Preview";

// A file that cannot be opened gives the same empty result as an empty file, so where that
// difference matters the test also has to check that the file is there.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hidden and System bring in dot files, FIFOs and dangling links, so a leftover of an unusual kind
// still shows up. The order by name lets callers compare with a fixed list.
QStringList FolderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The mask drops the file type bits and keeps the permission, set-id and sticky bits, so a plain
// private file compares equal to 0600. stat follows links, so the mode is that of the target.
mode_t ModeOf(const QString& path) {
    struct stat info;
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

// A small file system of its own on a folder, where the machine lets us
// mount one: it can be filled up or made read-only, which mode bits cannot
// do to root.
class SmallMount {
public:
    // Mounting needs privileges that a test run may lack, so a failure is only recorded and the
    // test skips itself after asking mounted(). The 64k limit lets fill() run out of room after a
    // few chunks.
    explicit SmallMount(const QString& folder) : path_(QFile::encodeName(folder)) {
        mounted_ = ::mount("tmpfs", path_.constData(), "tmpfs", 0, "size=64k,mode=0700") == 0;
    }
    ~SmallMount() {
        // Only a mount made here is undone. MNT_DETACH takes it out of the tree even if something
        // on it is still open. Declared inside a test body, the object is destroyed before the
        // fixture's dir_, so the folder is uncovered by then.
        if (mounted_) ::umount2(path_.constData(), MNT_DETACH);
    }
    // A copy would unmount the same folder a second time.
    SmallMount(const SmallMount&) = delete;
    SmallMount& operator=(const SmallMount&) = delete;

    bool mounted() const { return mounted_; }
    // A remount changes the flags of the existing mount and keeps its files, so a hive saved
    // before this call can still be read after it.
    bool makeReadOnly() { return ::mount(nullptr, path_.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0; }
    // Writes a file until the file system has no room left.
    void fill() {
        QFile filler(QFile::decodeName(path_) + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray chunk(4096, 'f');
        // Flushing after each chunk matters: QFile buffers writes, so write() alone could report
        // success for bytes the file system has no room for. The loop ends at the first short
        // write or failed flush.
        while (filler.write(chunk) == chunk.size() && filler.flush()) {}
    }

private:
    QByteArray path_;
    bool mounted_ = false;
};

// The test framework builds a new fixture for each test, so each starts with its own dir_ and no
// hive in it. A test that loops over cases makes a further TempDir per case instead, so that files
// set aside in one case are not counted in the next.
class HiveRegistryTest : public ::testing::Test {
protected:
    QString hivePath() const { return dir_.file("registry.hive"); }

    // Sets one value through a fresh handle.
    long set(HiveRegistry& registry, const QByteArray& name, std::uint32_t type, const QByteArray& data) {
        HKEY key = 0;
        const long created = registry.RegCreateKeyA(HKEY_CURRENT_USER, kKey, &key);
        // A refused create is returned as it is, so the caller cannot tell from the code which of
        // the two calls failed. When the key already exists the create changes nothing and
        // succeeds even on a store that refuses writes, and the code then comes from
        // RegSetValueExA.
        if (created != ERROR_SUCCESS) return created;
        const long code = registry.RegSetValueExA(key, name, type, data);
        EXPECT_EQ(registry.RegCloseKey(key), ERROR_SUCCESS);
        return code;
    }

    // The value's data, or nothing when it cannot be read.
    std::optional<QByteArray> get(HiveRegistry& registry, const QByteArray& name) {
        HKEY key = 0;
        if (registry.RegOpenKeyA(HKEY_CURRENT_USER, kKey, &key) != ERROR_SUCCESS) return std::nullopt;
        std::uint32_t type = 0;
        std::uint32_t size = 0;
        std::optional<QByteArray> data;
        // The first query passes no buffer and only learns the size; the second uses that size as
        // its capacity. The '?' filling would show up in the result if the call reported success
        // without copying all bytes.
        if (registry.RegQueryValueExA(key, name, &type, nullptr, &size) == ERROR_SUCCESS) {
            QByteArray buffer(size, '?');
            if (registry.RegQueryValueExA(key, name, &type, &buffer, &size) == ERROR_SUCCESS) data = buffer;
        }
        registry.RegCloseKey(key);
        return data;
    }

    test_support::TempDir dir_;
};

TEST_F(HiveRegistryTest, DefaultPathFollowsXdgConfigHome) {
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // qgetenv returns an empty array both for an unset and for an empty variable, so whether it
    // was set has to be remembered separately. The last step below unsets it, which leaves only
    // the set case to restore.
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const QString home = QDir::homePath() + QStringLiteral("/.config/quorvane-preview/registry.hive");
    qputenv("XDG_CONFIG_HOME", "/srv/conf");
    EXPECT_EQ(HiveRegistry::DefaultHivePath(), QStringLiteral("/srv/conf/quorvane-preview/registry.hive"));
    qputenv("XDG_CONFIG_HOME", "");
    EXPECT_EQ(HiveRegistry::DefaultHivePath(), home);
    qputenv("XDG_CONFIG_HOME", "relative/conf");
    EXPECT_EQ(HiveRegistry::DefaultHivePath(), home);
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(HiveRegistry::DefaultHivePath(), home);
    if (wasSet) qputenv("XDG_CONFIG_HOME", saved);
}

TEST_F(HiveRegistryTest, MissingKeysDoNotOpenAndLeaveTheHandleZero) {
    HiveRegistry registry(hivePath());
    HKEY key = 12345;
    EXPECT_EQ(registry.RegOpenKeyA(HKEY_CURRENT_USER, kKey, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, 0u);
    EXPECT_EQ(set(registry, "Speed", REG_SZ, "700"), ERROR_SUCCESS);
    key = 12345;
    EXPECT_EQ(registry.RegOpenKeyA(HKEY_CURRENT_USER, "Software\\Other", &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, 0u);
    // Creating the deep key is enough to make its parent "Software" a key that opens, although no
    // call ever created it by itself.
    EXPECT_EQ(registry.RegOpenKeyA(HKEY_CURRENT_USER, "Software", &key), ERROR_SUCCESS);
    EXPECT_NE(key, 0u);
}

TEST_F(HiveRegistryTest, HandlesAreFreshUntilClosedAndUselessAfterwards) {
    HiveRegistry registry(hivePath());
    HKEY first = 0;
    HKEY second = 0;
    ASSERT_EQ(registry.RegCreateKeyA(HKEY_CURRENT_USER, kKey, &first), ERROR_SUCCESS);
    ASSERT_EQ(registry.RegOpenKeyA(HKEY_CURRENT_USER, kKey, &second), ERROR_SUCCESS);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(registry.RegSetValueExA(first, "Speed", REG_SZ, "700"), ERROR_SUCCESS);
    EXPECT_EQ(registry.RegCloseKey(first), ERROR_SUCCESS);

    std::uint32_t type = 0;
    std::uint32_t size = 0;
    HKEY child = 0;
    // Zero never names a key, and first was closed above. Numbers count upwards (here 1, then 2),
    // so the closed one is not handed out again soon, and every call refuses it before looking at
    // the hive.
    for (const HKEY dead : {HKEY{0}, first}) {
        EXPECT_EQ(registry.RegQueryValueExA(dead, "Speed", &type, nullptr, &size), ERROR_INVALID_HANDLE);
        EXPECT_EQ(registry.RegSetValueExA(dead, "Speed", REG_SZ, "1"), ERROR_INVALID_HANDLE);
        EXPECT_EQ(registry.RegOpenKeyA(dead, "", &child), ERROR_INVALID_HANDLE);
        EXPECT_EQ(registry.RegCreateKeyA(dead, "Sub", &child), ERROR_INVALID_HANDLE);
        EXPECT_EQ(registry.RegCloseKey(dead), ERROR_INVALID_HANDLE);
    }
    // The refused queries left type alone, while the refused open and create calls reset child to
    // zero before they checked the root.
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(child, 0u);
    // The other handle still names the key.
    EXPECT_EQ(registry.RegQueryValueExA(second, "Speed", &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 3u);
}

TEST_F(HiveRegistryTest, KeysOpenRelativeToAnOpenHandle) {
    HiveRegistry registry(hivePath());
    HKEY software = 0;
    HKEY product = 0;
    ASSERT_EQ(registry.RegCreateKeyA(HKEY_CURRENT_USER, "Software", &software), ERROR_SUCCESS);
    // A handle stands for a full path, so "Quorvane Preview" below the "Software" handle becomes
    // the same key that get opens from the root.
    ASSERT_EQ(registry.RegCreateKeyA(software, "Quorvane Preview", &product), ERROR_SUCCESS);
    ASSERT_EQ(registry.RegSetValueExA(product, "Toolbar", REG_SZ, "1"), ERROR_SUCCESS);
    EXPECT_EQ(get(registry, "Toolbar"), QByteArray("1"));
}

TEST_F(HiveRegistryTest, PathsAndNamesIgnoreCaseAndTheFileKeepsTheirSpelling) {
    HiveRegistry registry(hivePath());
    ASSERT_EQ(set(registry, "CopyPath", REG_SZ, "C:\\Pictures"), ERROR_SUCCESS);
    HKEY key = 0;
    // The key exists under another spelling, so this create changes nothing in the file and only
    // returns a handle. The later write finds "CopyPath" the same way and replaces its data, not
    // its name.
    ASSERT_EQ(registry.RegCreateKeyA(HKEY_CURRENT_USER, "SOFTWARE\\quorvane preview", &key), ERROR_SUCCESS);
    ASSERT_EQ(registry.RegSetValueExA(key, "COPYPATH", REG_SZ, "D:\\"), ERROR_SUCCESS);
    EXPECT_EQ(get(registry, "copypath"), QByteArray("D:\\"));
    const QByteArray text = ReadFile(hivePath());
    // The backslash right before the closing quote is plain data: the format escapes with %HH, so
    // "D:\" ends where it seems to.
    EXPECT_TRUE(text.contains("[Software\\Quorvane Preview]\n\"CopyPath\" 1 \"D:\\\"\n")) << text.constData();
    EXPECT_FALSE(text.contains("SOFTWARE")) << text.constData();
}

TEST_F(HiveRegistryTest, QueriesReportTypeAndSizeAndFillOnlyTheFront) {
    HiveRegistry registry(hivePath());
    // The explicit length of 4 is needed because the bytes contain NULs, at which a plain literal
    // would end. They are 300 (0x012C) with the low byte first.
    ASSERT_EQ(set(registry, "Speed", REG_DWORD, QByteArray("\x2C\x01\x00\x00", 4)), ERROR_SUCCESS);
    HKEY key = 0;
    ASSERT_EQ(registry.RegOpenKeyA(HKEY_CURRENT_USER, kKey, &key), ERROR_SUCCESS);

    std::uint32_t type = 0;
    std::uint32_t size = 0;
    EXPECT_EQ(registry.RegQueryValueExA(key, "Speed", &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(size, 4u);

    QByteArray small(3, '.');
    size = 3;
    // Four stored bytes do not fit a capacity of 3: the call reports the size needed, 4, and
    // copies nothing, so the three dots stay.
    EXPECT_EQ(registry.RegQueryValueExA(key, "Speed", &type, &small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(small, QByteArray(3, '.'));

    QByteArray large(6, '.');
    size = 6;
    // With a capacity of 6 the four bytes go to the front, size drops from 6 to 4, and the two
    // dots behind them remain. The caller must go by size, not by the length of the buffer.
    EXPECT_EQ(registry.RegQueryValueExA(key, "Speed", &type, &large, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(large, QByteArray("\x2C\x01\x00\x00..", 6));

    type = 99;
    EXPECT_EQ(registry.RegQueryValueExA(key, "Missing", &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(type, 99u);
    // With all out-pointers null the query is a plain test of whether the value exists.
    EXPECT_EQ(registry.RegQueryValueExA(key, "Speed", nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(registry.RegOpenKeyA(HKEY_CURRENT_USER, kKey, nullptr), ERROR_INVALID_HANDLE);
}

TEST_F(HiveRegistryTest, AnotherInstanceSeesEachWriteAtOnce) {
    HiveRegistry mine(hivePath());
    HiveRegistry theirs(hivePath());
    ASSERT_EQ(set(mine, "Speed", REG_SZ, "700"), ERROR_SUCCESS);
    EXPECT_EQ(get(theirs, "Speed"), QByteArray("700"));
    ASSERT_EQ(set(theirs, "Speed", REG_SZ, "1000"), ERROR_SUCCESS);
    ASSERT_EQ(set(theirs, "Toolbar", REG_SZ, "0"), ERROR_SUCCESS);
    EXPECT_EQ(get(mine, "Speed"), QByteArray("1000"));
    EXPECT_EQ(get(mine, "Toolbar"), QByteArray("0"));
}

TEST_F(HiveRegistryTest, TheHiveIsPrivateAndItsNewFoldersToo) {
    const QString nested = dir_.file("config/quorvane-preview/registry.hive");
    HiveRegistry registry(nested);
    ASSERT_EQ(set(registry, "Toolbar", REG_SZ, "1"), ERROR_SUCCESS);
    EXPECT_EQ(ModeOf(nested), 0600u);
    EXPECT_EQ(ModeOf(nested + QStringLiteral(".lock")), 0600u);
    EXPECT_EQ(ModeOf(dir_.file("config/quorvane-preview")), 0700u);
    EXPECT_EQ(ModeOf(dir_.file("config")), 0700u);
    // A hive made readable to others gets its private mode back with the next write.
    ASSERT_EQ(::chmod(QFile::encodeName(nested).constData(), 0644), 0);
    // The data has to differ from the "1" stored before: the same value again would write nothing
    // and leave the mode at 0644. The mode returns because the hive is replaced by a new file, not
    // edited in place.
    ASSERT_EQ(set(registry, "Toolbar", REG_SZ, "0"), ERROR_SUCCESS);
    EXPECT_EQ(ModeOf(nested), 0600u);
    EXPECT_EQ(FolderEntries(dir_.file("config/quorvane-preview")),
              QStringList({QStringLiteral("registry.hive"), QStringLiteral("registry.hive.lock")}));
}

TEST_F(HiveRegistryTest, AWriteThatChangesNothingLeavesTheFileAlone) {
    HiveRegistry registry(hivePath());
    ASSERT_EQ(set(registry, "Speed", REG_SZ, "700"), ERROR_SUCCESS);
    // Replace the hive by hand with an equal one in a different layout: an
    // unchanged value must not rewrite it.
    const QByteArray handWritten = "qp-hive 1\n[Software\\Quorvane Preview]\n\"Speed\" 1 \"700\"\n";
    dir_.write("registry.hive", handWritten);
    // The lower-case name matches "Speed" and the data is equal, so both the create and the set
    // inside this helper find nothing to change and return before taking the lock.
    EXPECT_EQ(set(registry, "speed", REG_SZ, "700"), ERROR_SUCCESS);
    EXPECT_EQ(ReadFile(hivePath()), handWritten);
    EXPECT_EQ(set(registry, "speed", REG_SZ, "800"), ERROR_SUCCESS);
    EXPECT_NE(ReadFile(hivePath()), handWritten);
}

TEST_F(HiveRegistryTest, ABrokenHiveReadsEmptyAndIsKeptAsideOnTheNextWrite) {
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
        std::optional<QByteArray> keptBytes;  // what the kept file must still hold, when a file
    };
    const QByteArray garbage("not a hive\n\x00\xFF", 13);
    // The text stops inside the quoted data. That is broken, unlike a file that lacks just its
    // last newline, which a later test expects to be read.
    const QByteArray cut = "qp-hive 1\n[Software\\Quorvane Preview]\n\"Speed\" 1 \"70";
    const auto writeBytes = [](const QByteArray& bytes) {
        return [bytes](const QString& path) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
    };
    // At two bytes a part this is about 128,000 bytes, well below the 1 MiB bound, so it is the
    // path and not the size that makes the file broken.
    QByteArray deep = "qp-hive 1\n[";
    for (int part = 0; part < 64000; ++part) deep += "k\\";
    deep += "]\n";
    // An empty keptBytes array still asks for a comparison, while nullopt skips it. The skip is
    // needed for the folder, which has no bytes to read, and for the FIFO, where opening for
    // reading would block until a writer came.
    const Case cases[] = {
        {"garbage", writeBytes(garbage), garbage},
        {"a key path of 64,000 parts", writeBytes(deep), deep},
        {"cut short", writeBytes(cut), cut},
        {"empty file", writeBytes(""), QByteArray()},
        {"oversized",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("qp-hive 1\n");
             ASSERT_TRUE(file.resize(kMaxHiveBytes + 1));  // sparse: cheap to make
         },
         std::nullopt},
        {"a folder", [](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); }, std::nullopt},
        {"a FIFO", [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test_support::TempDir dir;
        const QString path = dir.file("registry.hive");
        c.make(path);
        HiveRegistry registry(path);
        HKEY key = 7;
        EXPECT_EQ(registry.RegOpenKeyA(HKEY_CURRENT_USER, kKey, &key), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(key, 0u);

        // The create inside set already moves the broken hive away and writes a new one. The value
        // write then finds a good hive, which is why exactly one kept file is expected.
        ASSERT_EQ(set(registry, "Toolbar", REG_SZ, "1"), ERROR_SUCCESS);
        EXPECT_EQ(get(registry, "Toolbar"), QByteArray("1"));
        EXPECT_EQ(get(registry, "Speed"), std::nullopt);
        const QStringList kept =
            QDir(dir.path()).entryList({QStringLiteral("registry.hive.broken-*")}, QDir::AllEntries | QDir::System);
        ASSERT_EQ(kept.size(), 1) << kept.join(u' ').toStdString();
        if (c.keptBytes) { EXPECT_EQ(ReadFile(dir.file(kept.first())), *c.keptBytes); }
    }
}

TEST_F(HiveRegistryTest, AHiveLackingOnlyItsFinalNewlineIsReadAndKept) {
    dir_.write("registry.hive", "qp-hive 1\n[Software\\Quorvane Preview]\n\"Toolbar\" 1 \"0\"");
    HiveRegistry registry(hivePath());
    EXPECT_EQ(get(registry, "Toolbar"), QByteArray("0"));
    ASSERT_EQ(set(registry, "Speed", REG_SZ, "700"), ERROR_SUCCESS);
    EXPECT_EQ(get(registry, "Toolbar"), QByteArray("0"));
    EXPECT_EQ(get(registry, "Speed"), QByteArray("700"));
    EXPECT_EQ(FolderEntries(dir_.path()),
              QStringList({QStringLiteral("registry.hive"), QStringLiteral("registry.hive.lock")}));
}

TEST_F(HiveRegistryTest, KeysBeyondTheRegistrysLimitsAreRefused) {
    HiveRegistry registry(hivePath());
    QByteArray deep = "Software";
    // "Software" plus 512 parts makes 513, one more than allowed. Dropping the last two
    // characters, "\k", further down leaves exactly 512, which must succeed.
    for (int part = 0; part < 512; ++part) deep += "\\k";
    HKEY key = 3;
    EXPECT_EQ(registry.RegCreateKeyA(HKEY_CURRENT_USER, deep, &key), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(key, 0u);
    EXPECT_EQ(registry.RegCreateKeyA(HKEY_CURRENT_USER, "Software\\" + QByteArray(256, 'n'), &key),
              ERROR_INVALID_PARAMETER);
    // The path is checked before anything is loaded or locked, so a refused key leaves no hive
    // behind.
    EXPECT_FALSE(QFileInfo::exists(hivePath()));
    ASSERT_EQ(registry.RegCreateKeyA(HKEY_CURRENT_USER, deep.chopped(2), &key), ERROR_SUCCESS);
    // The handle already names 512 parts, so a single further part is refused. Passing key as both
    // root and result works because the root is taken by value before the result is zeroed.
    EXPECT_EQ(registry.RegCreateKeyA(key, "k", &key), ERROR_INVALID_PARAMETER) << "counted from the root";
}

// Side files planted by someone else: nothing is written through them, and
// what is not a plain file is set aside so that settings can be saved again.
// A writer killed while it wrote leaves its temporary file: the next start
// removes it at once, unless a writer still holds it.
TEST_F(HiveRegistryTest, ATemporaryFileLeftByAKilledWriterGoesAtTheNextStart) {
    const QString hive = dir_.write("registry.hive", "qp-hive 1\n");
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held by a live writer" : "left by a dead one");
        const QString temporary = dir_.write("registry.hive.tmp", "half a hive");
        const UniqueFd writer = OpenFile(QFile::encodeName(temporary), O_RDONLY);
        if (held) { ASSERT_EQ(::flock(writer.get(), LOCK_EX), 0); }
        const HiveRegistry registry(hivePath());
        EXPECT_EQ(QFileInfo::exists(temporary), held);
        EXPECT_EQ(ReadFile(hive), "qp-hive 1\n");
    }
}

// Side files planted by someone else: nothing is written through them, and
// what is not a plain file is set aside so that settings can be saved again.
TEST_F(HiveRegistryTest, PlantedSideFilesAreNeitherWrittenThroughNorInTheWay) {
    struct Case {
        const char* what;
        const char* side;
        std::function<void(const QByteArray& side, const QByteArray& victim)> plant;
        bool setAside;
    };
    // Only the hard link is a plain file, so it is the one case not set aside. It shares its data
    // with the victim, so writing into it in place would change the victim's text.
    const Case cases[] = {
        {"a hard link as the temporary file", "registry.hive.tmp",
         [](const QByteArray& side, const QByteArray& victim) { ASSERT_EQ(::link(victim, side), 0); }, false},
        {"a link as the temporary file", "registry.hive.tmp",
         [](const QByteArray& side, const QByteArray& victim) { ASSERT_EQ(::symlink(victim, side), 0); }, true},
        {"a folder as the temporary file", "registry.hive.tmp",
         [](const QByteArray& side, const QByteArray&) { ASSERT_EQ(::mkdir(side, 0700), 0); }, true},
        {"a link as the lock", "registry.hive.lock",
         [](const QByteArray& side, const QByteArray& victim) { ASSERT_EQ(::symlink(victim, side), 0); }, true},
        {"a folder as the lock", "registry.hive.lock",
         [](const QByteArray& side, const QByteArray&) { ASSERT_EQ(::mkdir(side, 0700), 0); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test_support::TempDir dir;
        const QString victim = dir.write("victim.txt", "not the hive's");
        c.plant(QFile::encodeName(dir.file(c.side)), QFile::encodeName(victim));
        HiveRegistry registry(dir.file("registry.hive"));

        ASSERT_EQ(set(registry, "Toolbar", REG_SZ, "1"), ERROR_SUCCESS);
        EXPECT_EQ(get(registry, "Toolbar"), QByteArray("1"));
        EXPECT_EQ(ReadFile(victim), QByteArray("not the hive's"));
        const QStringList kept =
            QDir(dir.path()).entryList({QString(c.side) + ".broken-*"}, QDir::AllEntries | QDir::System);
        EXPECT_EQ(kept.size(), c.setAside ? 1 : 0) << kept.join(u' ').toStdString();
        EXPECT_FALSE(QFileInfo(dir.file("registry.hive.tmp")).exists());
    }
}

TEST_F(HiveRegistryTest, AHiveThatCannotBeOpenedIsNeverReplaced) {
    // A hive that is there but cannot be opened just now (no access, an I/O
    // error) may hold every setting: it reads as empty and writes are refused.
    // A link to itself fails to open for root too.
    ASSERT_EQ(::symlink("registry.hive", QFile::encodeName(hivePath()).constData()), 0);
    HiveRegistry registry(hivePath());
    EXPECT_EQ(get(registry, "Toolbar"), std::nullopt);
    EXPECT_EQ(set(registry, "Toolbar", REG_SZ, "1"), ERROR_ACCESS_DENIED);
    // symLinkTarget returns an absolute path, so the relative link to itself reads as hivePath().
    // This shows that the link was neither replaced nor renamed.
    EXPECT_EQ(QFileInfo(hivePath()).symLinkTarget(), hivePath());
    EXPECT_TRUE(QDir(dir_.path())
                    .entryList({QStringLiteral("registry.hive.broken-*")}, QDir::AllEntries | QDir::System)
                    .isEmpty());
}

TEST_F(HiveRegistryTest, EachBrokenHiveIsKeptUnderItsOwnName) {
    HiveRegistry registry(hivePath());
    // The rounds can fall within the same second, so the time in the name is not enough to keep
    // the files apart. The round number in the text shows that none overwrote another.
    for (int round = 0; round < 3; ++round) {
        dir_.write("registry.hive", "broken " + QByteArray::number(round));
        ASSERT_EQ(set(registry, "Toolbar", REG_SZ, "1"), ERROR_SUCCESS);
    }
    QStringList kept;
    for (const QString& name : QDir(dir_.path()).entryList({QStringLiteral("registry.hive.broken-*")})) {
        kept << QString::fromUtf8(ReadFile(dir_.file(name)));
    }
    kept.sort();
    EXPECT_EQ(kept, QStringList({QStringLiteral("broken 0"), QStringLiteral("broken 1"), QStringLiteral("broken 2")}));
}

TEST_F(HiveRegistryTest, AnUnwritableStoreRefusesWritesAndCreatesNothing) {
    // Root ignores mode bits, so the hive's folder is made impossible instead:
    // its place is taken by a regular file.
    const QString blocker = dir_.write("config", "a file, not a folder");
    HiveRegistry registry(dir_.file("config/quorvane-preview/registry.hive"));
    HKEY key = 5;
    EXPECT_EQ(registry.RegCreateKeyA(HKEY_CURRENT_USER, kKey, &key), ERROR_ACCESS_DENIED);
    EXPECT_EQ(key, 0u);
    // Reading has no code for a store that cannot be reached: it counts as an empty hive, so the
    // key is simply not found.
    EXPECT_EQ(registry.RegOpenKeyA(HKEY_CURRENT_USER, kKey, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(get(registry, "Toolbar"), std::nullopt);
    EXPECT_EQ(ReadFile(blocker), QByteArray("a file, not a folder"));
    EXPECT_EQ(FolderEntries(dir_.path()), QStringList({QStringLiteral("config")}));
}

TEST_F(HiveRegistryTest, WritesThatWouldOutgrowTheHiveAreRefused) {
    HiveRegistry registry(hivePath());
    ASSERT_EQ(set(registry, "Speed", REG_SZ, "700"), ERROR_SUCCESS);
    const QByteArray before = ReadFile(hivePath());
    // Too large as it is, and too large once escaped (each NUL takes three bytes).
    for (const QByteArray& data : {QByteArray(kMaxHiveBytes + 1, 'x'), QByteArray(kMaxHiveBytes / 2, '\0')}) {
        EXPECT_EQ(set(registry, "Big", REG_BINARY, data), ERROR_ACCESS_DENIED);
    }
    EXPECT_EQ(ReadFile(hivePath()), before);
    EXPECT_EQ(FolderEntries(dir_.path()),
              QStringList({QStringLiteral("registry.hive"), QStringLiteral("registry.hive.lock")}));
}

// One key of 512 parts of 255 letters is a 128 KB file; written back with
// each of its parent keys on a line of its own it would be 33 MB.
TEST_F(HiveRegistryTest, AHiveTooLargeToWriteBackIsKeptAsideAndTheChangeSaved) {
    QByteArray deep = "qp-hive 1\n[";
    // Both limits are met exactly and no separator follows the last part, so the file reads as a
    // valid hive. Written back, the parent keys take about 256, 512, 768 bytes and so on up to
    // 131,072, which adds up to some 33.6 million.
    for (int part = 0; part < 512; ++part) deep += QByteArray(255, 'k') + (part < 511 ? "\\" : "");
    deep += "]\n\"Note\" 1 \"kept\"\n";
    {
        // The inner block closes the file, which flushes it, before the registry reads it.
        QFile file(hivePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(deep);
    }
    HiveRegistry registry(hivePath());
    ASSERT_EQ(set(registry, "Toolbar", REG_SZ, "1"), ERROR_SUCCESS);
    EXPECT_EQ(get(registry, "Toolbar"), QByteArray("1"));
    const QStringList kept = QDir(dir_.path()).entryList({QStringLiteral("registry.hive.broken-*")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(ReadFile(dir_.file(kept.first())), deep);
}

TEST_F(HiveRegistryTest, OnAReadOnlyFolderTheHiveStillReadsAndRefusesEveryChange) {
    const QString folder = dir_.mkdir("read-only");
    SmallMount mount(folder);
    if (!mount.mounted()) GTEST_SKIP() << "cannot mount";
    HiveRegistry registry(folder + "/registry.hive");
    ASSERT_EQ(set(registry, "Speed", REG_SZ, "700"), ERROR_SUCCESS);
    const QByteArray before = ReadFile(folder + "/registry.hive");
    const QStringList entries = FolderEntries(folder);
    ASSERT_TRUE(mount.makeReadOnly());

    // The key exists, so the create inside set needs no write and passes; the refusal comes from
    // storing the new value. The create of "Software\Elsewhere" below is refused itself.
    EXPECT_EQ(set(registry, "Speed", REG_SZ, "900"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(set(registry, "Toolbar", REG_SZ, "1"), ERROR_ACCESS_DENIED);
    HKEY key = 0;
    EXPECT_EQ(registry.RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Elsewhere", &key), ERROR_ACCESS_DENIED);
    HiveRegistry fresh(folder + "/registry.hive");
    EXPECT_EQ(get(fresh, "Speed"), QByteArray("700"));
    EXPECT_EQ(get(fresh, "Toolbar"), std::nullopt);
    EXPECT_EQ(ReadFile(folder + "/registry.hive"), before);
    EXPECT_EQ(FolderEntries(folder), entries);
}

TEST_F(HiveRegistryTest, OnAFullFileSystemAWriteFailsWholeAndLandsOnceThereIsRoom) {
    const QString folder = dir_.mkdir("full");
    SmallMount mount(folder);
    if (!mount.mounted()) GTEST_SKIP() << "cannot mount";
    const QString hive = folder + "/registry.hive";
    HiveRegistry registry(hive);
    // A change writes a whole new copy beside the old hive before the rename, so it needs room for
    // all 6000 bytes again, even to store a short "Speed".
    ASSERT_EQ(set(registry, "CopyPath", REG_SZ, QByteArray(6000, 'p')), ERROR_SUCCESS);
    const QByteArray before = ReadFile(hive);
    mount.fill();

    EXPECT_EQ(set(registry, "Speed", REG_SZ, "900"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(ReadFile(hive), before);
    EXPECT_EQ(get(registry, "CopyPath"), QByteArray(6000, 'p'));
    // The listing also proves that the failed attempt left no temporary file behind.
    EXPECT_EQ(FolderEntries(folder), QStringList({QStringLiteral("filler"), QStringLiteral("registry.hive"),
                                                  QStringLiteral("registry.hive.lock")}));

    ASSERT_TRUE(QFile::remove(folder + "/filler"));
    // The same instance succeeds as soon as there is room, so a failed write leaves nothing in it
    // that blocks later ones.
    EXPECT_EQ(set(registry, "Speed", REG_SZ, "900"), ERROR_SUCCESS);
    HiveRegistry fresh(hive);
    EXPECT_EQ(get(fresh, "Speed"), QByteArray("900"));
    EXPECT_EQ(get(fresh, "CopyPath"), QByteArray(6000, 'p'));
}

}  // namespace
}  // namespace platform
