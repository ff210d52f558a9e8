#include "platform/desktop/single_instance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariantMap>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <memory>

namespace platform {
namespace {

const QString kName = QStringLiteral("example.quorvane.test");

// A session bus of the test's own, so that no running program answers.
class PrivateBus : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed";
        daemon_.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address"});
        ASSERT_TRUE(daemon_.waitForStarted());
        while (!daemon_.canReadLine() && daemon_.waitForReadyRead(10'000)) {}
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        ASSERT_FALSE(address_.isEmpty()) << daemon_.readAllStandardError().toStdString();
    }
    void TearDown() override {
        for (int i = 0; i < count_; ++i) QDBusConnection::disconnectFromBus(QString::number(i));
        daemon_.kill();
        daemon_.waitForFinished();
    }
    // A start of the program: a connection of its own to the bus.
    QDBusConnection Start() {
        QDBusConnection bus = QDBusConnection::connectToBus(address_, QString::number(count_++));
        EXPECT_TRUE(bus.isConnected());
        return bus;
    }
    // Runs the event loop until the running start has been told something.
    static void Settle(const std::vector<QString>& heard, std::size_t count) {
        QElapsedTimer waited;
        waited.start();
        while (heard.size() < count && waited.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

private:
    QProcess daemon_;
    QString address_;
    int count_ = 0;
};

TEST_F(PrivateBus, ALaterStartHandsItsPathToTheRunningOne) {
    SingleInstance first(Start(), kName);
    std::vector<QString> heard;
    first.onOpen = [&heard](const QString& address) { heard.push_back(address); };
    ASSERT_FALSE(first.HandOff(QStringLiteral("file:///pics/first.jpg"))) << "the first start keeps its window";

    SingleInstance second(Start(), kName);
    EXPECT_TRUE(second.HandOff(QStringLiteral("file:///pics/a%20b.jpg")));
    SingleInstance third(Start(), kName);
    EXPECT_TRUE(third.HandOff(std::nullopt)) << "without a path it only brings the window forward";
    Settle(heard, 2);
    EXPECT_EQ(heard, (std::vector<QString>{"file:///pics/a%20b.jpg", ""}));

    // Another program asking with several files: the first is opened.
    QDBusConnection other = Start();
    QDBusMessage call =
        QDBusMessage::createMethodCall(kName, "/example/quorvane/test", "org.freedesktop.Application", "Open");
    call << QStringList{"file:///pics/1.jpg", "file:///pics/2.jpg"} << QVariantMap();
    EXPECT_EQ(other.call(call, QDBus::BlockWithGui).type(), QDBusMessage::ReplyMessage);
    Settle(heard, 3);
    EXPECT_EQ(heard.back(), "file:///pics/1.jpg");
}

TEST_F(PrivateBus, OnceTheRunningStartHasEndedTheNextOneTakesOver) {
    auto first = std::make_unique<SingleInstance>(Start(), kName);
    ASSERT_FALSE(first->HandOff(std::nullopt));
    first.reset();
    SingleInstance second(Start(), kName);
    std::vector<QString> heard;
    second.onOpen = [&heard](const QString& address) { heard.push_back(address); };
    EXPECT_FALSE(second.HandOff(std::nullopt)) << "nobody answers: it keeps its own window";
    SingleInstance third(Start(), kName);
    EXPECT_TRUE(third.HandOff(QStringLiteral("file:///x.png")));
    Settle(heard, 1);
    EXPECT_EQ(heard, std::vector<QString>{"file:///x.png"});
}

TEST(SingleInstance, WithoutASessionBusEachStartKeepsItsWindow) {
    const QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), "none");
    ASSERT_FALSE(none.isConnected());
    SingleInstance first(none, kName);
    SingleInstance second(none, kName);
    EXPECT_FALSE(first.HandOff(std::nullopt));
    EXPECT_FALSE(second.HandOff(QStringLiteral("file:///a.jpg")));
    QDBusConnection::disconnectFromBus("none");
}

// A unix socket at `path`, as a bus daemon leaves one.
void ListenAt(const QString& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    ASSERT_LT(static_cast<std::size_t>(name.size()), sizeof address.sun_path);
    std::copy(name.begin(), name.end(), address.sun_path);
    EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(fd);
}

// Only a bus the session announces is asked for: without one libdbus would
// fork a launcher to look for a bus on the display.
TEST(SingleInstance, ABusIsLookedForOnlyWhereTheSessionAnnouncesOne) {
    QTemporaryDir withSocket, withFile, bare, othersSocket;
    ListenAt(withSocket.filePath("bus"));
    QFile file(withFile.filePath("bus"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ListenAt(othersSocket.filePath("bus"));
    const bool someoneElses = chown(QFile::encodeName(othersSocket.filePath("bus")).constData(), getuid() + 1, -1) == 0;
    const struct {
        const char* what;
        QString address, runtimeFolder;
        bool announced;
    } cases[] = {
        {"an address", "unix:path=/run/user/1000/bus", "", true},
        {"the runtime folder's socket", "", withSocket.path(), true},
        {"a plain file named bus", "", withFile.path(), false},
        {"a runtime folder without a bus", "", bare.path(), false},
        {"neither", "", "", false},
    };
    for (const auto& c : cases) { EXPECT_EQ(SessionAnnouncesBus(c.address, c.runtimeFolder), c.announced) << c.what; }
    if (someoneElses) {
        EXPECT_FALSE(SessionAnnouncesBus("", othersSocket.path())) << "libdbus takes only the user's own socket";
    }
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(bare.path()));
    EXPECT_FALSE(SessionBus().isConnected());
    if (!address.isNull()) qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    qputenv("XDG_RUNTIME_DIR", runtime);
}

TEST(SingleInstance, APathIsHandedOnAsTheAddressOfWhatItNames) {
    const QString here = QDir::currentPath();
    EXPECT_EQ(AddressOf("a b.jpg"), QUrl::fromLocalFile(here + "/a b.jpg").toString(QUrl::FullyEncoded));
    EXPECT_EQ(AddressOf("/pics/Ünï.jpg"), "file:///pics/%C3%9Cn%C3%AF.jpg");
    EXPECT_EQ(AddressOf("file:///pics/a%20b.jpg"), "file:///pics/a%20b.jpg") << "an address stays as it is";
    // Not cleaned: ".." after a link leads where the system takes it, not where the text suggests.
    EXPECT_EQ(AddressOf("../up/x.png"), QUrl::fromLocalFile(here + "/../up/x.png").toString(QUrl::FullyEncoded));
}

}  // namespace
}  // namespace platform
