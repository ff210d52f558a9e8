/*
 * Checks Registry2 from two sides. The Registry2Test cases run it on a HiveRegistry whose file
 * lies in a temporary folder, so a text passes through storage and comes back, and the raw bytes
 * can be inspected beside it. The Registry2Calls cases replace the registry with a strict mock
 * that scripts results and fixes the sequence of calls, including those made after a failed step.
 * Together they pin the stored form (REG_SZ, UTF-8, no NUL added) and the rule that failures show
 * up as the empty text.
 */
#include "settings/registry2.h"

#include "platform/registry/hive_registry.h"
#include "test_support/temp_dir.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace settings {
namespace {

using platform::HKEY;
using platform::HKEY_CURRENT_USER;
using ::testing::_;
using ::testing::DoAll;
using ::testing::InSequence;
using ::testing::IsNull;
using ::testing::NotNull;
using ::testing::Return;
using ::testing::SetArgPointee;
using ::testing::StrictMock;

// Runs each case on a fresh hive, with the key fixed to HKEY_CURRENT_USER and kSettingsKey. The
// helpers read() and write() go through Registry2, while storeRaw() and stored() go to the hive
// directly, so one side can be checked against the other.
class Registry2Test : public ::testing::Test {
protected:
    QString read(const QString& name) const { return store_.ReadRegString(HKEY_CURRENT_USER, kSettingsKey, name); }
    void write(const QString& name, const QString& text) const {
        store_.WriteRegString(HKEY_CURRENT_USER, kSettingsKey, name, text);
    }

    // Stores raw bytes the way another writer might.
    void storeRaw(const QByteArray& name, std::uint32_t type, const QByteArray& data) {
        // Going round Registry2 lets a case choose the type and embed NULs, which WriteRegString
        // offers no way to do.
        HKEY key = 0;
        ASSERT_EQ(hive_.RegCreateKeyA(HKEY_CURRENT_USER, kSettingsKey.toUtf8(), &key), platform::ERROR_SUCCESS);
        ASSERT_EQ(hive_.RegSetValueExA(key, name, type, data), platform::ERROR_SUCCESS);
        hive_.RegCloseKey(key);
    }

    struct Stored {
        std::uint32_t type = 0;
        QByteArray data;
    };
    // Tells a missing key or value (nullopt) from a stored value of zero bytes. Registry2 reads
    // both as the empty text, so cases that care about the difference need this helper.
    std::optional<Stored> stored(const QByteArray& name) {
        HKEY key = 0;
        if (hive_.RegOpenKeyA(HKEY_CURRENT_USER, kSettingsKey.toUtf8(), &key) != platform::ERROR_SUCCESS) {
            return std::nullopt;
        }
        Stored value;
        std::uint32_t size = 0;
        // With no buffer given, this call yields the type and the byte count; the second call then
        // fills a buffer of exactly that size. The type is taken here, which is why the second
        // call passes nullptr for it.
        long code = hive_.RegQueryValueExA(key, name, &value.type, nullptr, &size);
        value.data = QByteArray(size, '\0');
        if (code == platform::ERROR_SUCCESS) code = hive_.RegQueryValueExA(key, name, nullptr, &value.data, &size);
        // Closed before the result is judged, so a missing value does not leave the key open.
        hive_.RegCloseKey(key);
        if (code != platform::ERROR_SUCCESS) return std::nullopt;
        return value;
    }

    // Members are built in this order and each needs the one before: the hive takes its path from
    // the folder, the store takes the hive. Reordering them would use an object before it is
    // constructed.
    test_support::TempDir dir_;
    platform::HiveRegistry hive_{dir_.file("quorvane-preview/registry.hive")};
    Registry2 store_{hive_};
};

// Spelled out again on purpose: a changed key name would leave settings already stored under the
// old one unread. The doubled backslash is a single one in the text.
TEST(SettingsKey, IsTheProgramsKey) { EXPECT_EQ(kSettingsKey, QString::fromUtf8("Software\\Quorvane Preview")); }

TEST_F(Registry2Test, WithoutAKeyEveryReadIsEmptyAndTheFirstWriteCreatesIt) {
    for (const QString& name : {QStringLiteral("Toolbar"), QStringLiteral("Speed"), QStringLiteral("CopyPath")}) {
        EXPECT_EQ(read(name), QString()) << name.toStdString();
    }
    // Reading must not have created the value as a side effect.
    EXPECT_FALSE(stored("Toolbar").has_value());
    write(QStringLiteral("Toolbar"), QStringLiteral("1"));
    const std::optional<Stored> toolbar = stored("Toolbar");
    ASSERT_TRUE(toolbar.has_value());
    EXPECT_EQ(toolbar->type, platform::REG_SZ);
    EXPECT_EQ(toolbar->data, QByteArray("1"));
    EXPECT_EQ(read(QStringLiteral("Speed")), QString());  // the key exists, the value does not
}

TEST_F(Registry2Test, TextsReadBackUnchangedAndAreStoredWithoutANul) {
    const QString texts[] = {
        QStringLiteral("0"),
        QStringLiteral("1"),
        QStringLiteral("700"),
        QStringLiteral("C:\\Pictures\\Holiday 2024"),
        QString::fromUtf8("Grüße 写真"),
        QString::fromUtf8("📷 \"quoted\" 100%"),
        QString(70000, u'x'),  // far beyond what a 16-bit position could index
    };
    for (const QString& text : texts) {
        write(QStringLiteral("CopyPath"), text);
        // Written as CopyPath and read as copypath, so this also requires value names to match
        // without regard to case.
        EXPECT_EQ(read(QStringLiteral("copypath")), text) << text.left(40).toStdString();
        const std::optional<Stored> raw = stored("CopyPath");
        ASSERT_TRUE(raw.has_value());
        EXPECT_EQ(raw->type, platform::REG_SZ);
        // Comparing whole byte arrays catches an added terminator too: "700" must be three bytes,
        // not four.
        EXPECT_EQ(raw->data, text.toUtf8());
    }
    // Two bytes each for ü and ß, three for each CJK character.
    EXPECT_EQ(QString::fromUtf8("Grüße 写真").toUtf8().size(), 14);
}

TEST_F(Registry2Test, WritingTheEmptyTextStoresAnEmptyString) {
    // A non-empty value goes in first, so the empty text has to replace three stored bytes instead
    // of merely creating a value.
    write(QStringLiteral("CopyPath"), QStringLiteral("C:\\"));
    write(QStringLiteral("CopyPath"), QString());
    const std::optional<Stored> raw = stored("CopyPath");
    // The read at the end would also give "" for a deleted value; this line proves that the value
    // still exists.
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ(raw->type, platform::REG_SZ);
    EXPECT_EQ(raw->data.size(), 0);
    EXPECT_EQ(read(QStringLiteral("CopyPath")), QString());
}

TEST_F(Registry2Test, OtherWritersDataReadsUpToTheFirstNulAndOnlyAsAString) {
    struct Case {
        std::uint32_t type;
        QByteArray data;
        QString expected;
    };
    // Lengths are passed explicitly because a QByteArray built from a plain literal would stop at
    // the first NUL. Some literals are split because digits after \0 would join the octal escape:
    // "\0700" would be the character \070, an '8', followed by '0'. For "70\0" "0\0" the five
    // bytes are 7, 0, NUL, 0, NUL, and the expected text is "70".
    const Case cases[] = {
        {platform::REG_SZ, QByteArray("700\0", 4), QStringLiteral("700")},
        {platform::REG_SZ,
         QByteArray("70\0"
                    "0\0",
                    5),
         QStringLiteral("70")},
        {platform::REG_SZ,
         QByteArray("\0"
                    "700",
                    4),
         QString()},
        {platform::REG_SZ, QByteArray("\xE5\x86\x99\xE7\x9C\x9F\0\xE5\x86\x99", 10), QString::fromUtf8("写真")},
        {platform::REG_SZ, QByteArray(40000, 'a') + QByteArray("\0b", 2), QString(40000, u'a')},
        {platform::REG_DWORD, QByteArray("\xBC\x02\x00\x00", 4), QString()},
        {platform::REG_EXPAND_SZ, QByteArray("700"), QString()},
        {platform::REG_BINARY, QByteArray("700"), QString()},
        {platform::REG_NONE, QByteArray("700"), QString()},
    };
    for (const Case& c : cases) {
        // Every case reuses the name Speed, so each store must replace both the type and the data
        // left by the case before.
        storeRaw("Speed", c.type, c.data);
        EXPECT_EQ(read(QStringLiteral("Speed")), c.expected) << c.type << " " << c.data.left(12).toHex().constData();
    }
}

// Global because a Qt message handler is a plain function pointer and cannot capture a local list.
QStringList messages;
void Collect(QtMsgType, const QMessageLogContext&, const QString& message) { messages << message; }

TEST_F(Registry2Test, AStoreThatCannotBeWrittenChangesNothingAndShowsNothing) {
    const test_support::TempDir dir;
    // An ordinary file sits where the hive's path needs a folder, so the folder for the hive
    // cannot be created below it.
    const QString blocker = dir.write("config", "not a folder");
    platform::HiveRegistry blocked(dir.file("config/quorvane-preview/registry.hive"));
    const Registry2 store(blocked);
    messages.clear();
    // Installed just around the two store calls and put back before the checks, so the list holds
    // what those calls logged and later output goes its usual way.
    const QtMessageHandler previous = qInstallMessageHandler(Collect);
    store.WriteRegString(HKEY_CURRENT_USER, kSettingsKey, QStringLiteral("Toolbar"), QStringLiteral("0"));
    const QString afterwards = store.ReadRegString(HKEY_CURRENT_USER, kSettingsKey, QStringLiteral("Toolbar"));
    qInstallMessageHandler(previous);
    EXPECT_EQ(afterwards, QString());
    EXPECT_EQ(messages, QStringList());
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
    // The listing and the file's content together show that the failed write neither left anything
    // beside the blocking file nor replaced it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("config")}));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("not a folder"));
}

TEST_F(Registry2Test, ABrokenHiveReadsEmptyAndTheNextWriteStartsAfresh) {
    // The text breaks off inside the key's bracketed header, so the hive cannot be parsed as a
    // whole.
    dir_.write("quorvane-preview/registry.hive", "qp-hive 1\n[Software\\Quorvane Pre");
    EXPECT_EQ(read(QStringLiteral("Speed")), QString());
    write(QStringLiteral("Speed"), QStringLiteral("1000"));
    EXPECT_EQ(read(QStringLiteral("Speed")), QStringLiteral("1000"));
    // The damaged file is set aside under a new name, not discarded. The count of one shows that
    // the reads and the write together produced a single such copy.
    EXPECT_EQ(QDir(dir_.file("quorvane-preview")).entryList({QStringLiteral("registry.hive.broken-*")}).size(), 1);
}

// The exact calls, in order, on a registry whose every step can be scripted.
class MockRegistry : public platform::RegistryApi {
public:
    MOCK_METHOD(long, RegOpenKeyA, (HKEY, const QByteArray&, HKEY*), (override));
    MOCK_METHOD(long, RegQueryValueExA, (HKEY, const QByteArray&, std::uint32_t*, QByteArray*, std::uint32_t*),
                (override));
    MOCK_METHOD(long, RegCreateKeyA, (HKEY, const QByteArray&, HKEY*), (override));
    MOCK_METHOD(long, RegSetValueExA, (HKEY, const QByteArray&, std::uint32_t, const QByteArray&), (override));
    MOCK_METHOD(long, RegCloseKey, (HKEY), (override));
};

const QByteArray kKeyBytes = "Software\\Quorvane Preview";

// The mock leaves the handle untouched, so the 0 expected below is the value Registry2 itself
// starts with. The type is left untouched as well and does not become REG_SZ, so no second query
// follows; StrictMock would fail the case if one did.
TEST(Registry2Calls, AFailedOpenStillQueriesHandleZeroAndClosesIt) {
    StrictMock<MockRegistry> registry;
    InSequence order;
    EXPECT_CALL(registry, RegOpenKeyA(HKEY_CURRENT_USER, kKeyBytes, NotNull()))
        .WillOnce(Return(platform::ERROR_FILE_NOT_FOUND));
    EXPECT_CALL(registry, RegQueryValueExA(0u, QByteArray("Speed"), NotNull(), IsNull(), NotNull()))
        .WillOnce(Return(platform::ERROR_INVALID_HANDLE));
    EXPECT_CALL(registry, RegCloseKey(0u)).WillOnce(Return(platform::ERROR_INVALID_HANDLE));
    EXPECT_EQ(Registry2(registry).ReadRegString(HKEY_CURRENT_USER, kSettingsKey, QStringLiteral("Speed")), QString());
}

TEST(Registry2Calls, TheTypeAloneDecidesAndTheSecondQueryGetsSpacesOfTheDataSize) {
    StrictMock<MockRegistry> registry;
    InSequence order;
    EXPECT_CALL(registry, RegOpenKeyA(HKEY_CURRENT_USER, kKeyBytes, NotNull()))
        .WillOnce(DoAll(SetArgPointee<2>(HKEY{42}), Return(platform::ERROR_SUCCESS)));
    // A result code that is not 0 does not matter: the type says REG_SZ.
    EXPECT_CALL(registry, RegQueryValueExA(42u, QByteArray("CopyPath"), NotNull(), IsNull(), NotNull()))
        .WillOnce(DoAll(SetArgPointee<2>(platform::REG_SZ), SetArgPointee<4>(std::uint32_t{6}),
                        Return(platform::ERROR_MORE_DATA)));
    EXPECT_CALL(registry, RegQueryValueExA(42u, QByteArray("CopyPath"), _, NotNull(), NotNull()))
        .WillOnce([](HKEY, const QByteArray&, std::uint32_t*, QByteArray* data, std::uint32_t* size) {
            EXPECT_EQ(*data, QByteArray(6, ' '));
            EXPECT_EQ(*size, 6u);
            // A value that shrank between the queries: the rest stays spaces.
            data->replace(0, 3, "C:\\");
            *size = 3;
            return platform::ERROR_SUCCESS;
        });
    EXPECT_CALL(registry, RegCloseKey(42u)).WillOnce(Return(platform::ERROR_SUCCESS));
    // The shorter size from the second query does not trim the result: three bytes of "C:\" plus
    // three remaining spaces give six characters, as there is no NUL to end the text earlier.
    EXPECT_EQ(Registry2(registry).ReadRegString(HKEY_CURRENT_USER, kSettingsKey, QStringLiteral("CopyPath")),
              QStringLiteral("C:\\   "));
}

// Unlike the first query, the second one is judged by its result code.
TEST(Registry2Calls, AFailedSecondQueryGivesTheEmptyTextAndStillCloses) {
    StrictMock<MockRegistry> registry;
    InSequence order;
    EXPECT_CALL(registry, RegOpenKeyA(_, _, _))
        .WillOnce(DoAll(SetArgPointee<2>(HKEY{7}), Return(platform::ERROR_SUCCESS)));
    EXPECT_CALL(registry, RegQueryValueExA(7u, _, _, IsNull(), _))
        .WillOnce(DoAll(SetArgPointee<2>(platform::REG_SZ), SetArgPointee<4>(std::uint32_t{2}),
                        Return(platform::ERROR_SUCCESS)));
    EXPECT_CALL(registry, RegQueryValueExA(7u, _, _, NotNull(), _))
        .WillOnce([](HKEY, const QByteArray&, std::uint32_t*, QByteArray* data, std::uint32_t*) {
            // The buffer receives usable text, so code that ignored the result would return "hi"
            // and fail the last check.
            data->replace(0, 2, "hi");
            return platform::ERROR_MORE_DATA;
        });
    EXPECT_CALL(registry, RegCloseKey(7u)).WillOnce(Return(platform::ERROR_SUCCESS));
    EXPECT_EQ(Registry2(registry).ReadRegString(HKEY_CURRENT_USER, kSettingsKey, QStringLiteral("Speed")), QString());
}

// WriteRegString returns nothing, so the scripted calls are the only evidence. Creation fails
// without setting a handle, yet the set and the close must still follow, both with handle 0. The
// expected data is 11 bytes: nine ASCII characters and two for ü, with no NUL after them.
TEST(Registry2Calls, AWriteCreatesSetsAndClosesWhateverFails) {
    StrictMock<MockRegistry> registry;
    InSequence order;
    EXPECT_CALL(registry, RegCreateKeyA(HKEY_CURRENT_USER, kKeyBytes, NotNull()))
        .WillOnce(Return(platform::ERROR_ACCESS_DENIED));
    EXPECT_CALL(registry,
                RegSetValueExA(0u, QByteArray("CopyPath"), platform::REG_SZ, QByteArray("D:\\Fotos \xC3\xBC")))
        .WillOnce(Return(platform::ERROR_INVALID_HANDLE));
    EXPECT_CALL(registry, RegCloseKey(0u)).WillOnce(Return(platform::ERROR_INVALID_HANDLE));
    Registry2(registry).WriteRegString(HKEY_CURRENT_USER, kSettingsKey, QStringLiteral("CopyPath"),
                                       QString::fromUtf8("D:\\Fotos ü"));
}

}  // namespace
}  // namespace settings
