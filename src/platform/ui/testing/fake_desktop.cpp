/*
 * Builds a scratch desktop: folders in a temporary tree stand for drives, and one bundle of
 * services refers to the drive table, files and registry over that tree beside the fakes. The file
 * helpers map Windows paths to the host through the same drive table.
 */
#include "platform/ui/testing/fake_desktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform::testing {

namespace {

std::vector<DriveInfo> ScratchDrives(const QTemporaryDir& root) {
    QDir(root.path()).mkpath(QStringLiteral("c"));
    QDir(root.path()).mkpath(QStringLiteral("d"));
    return {
        {QStringLiteral("c:"), root.filePath(QStringLiteral("c")), QString()},
        {QStringLiteral("d:"), root.filePath(QStringLiteral("d")), QStringLiteral("DATA")},
        {QStringLiteral("a:"), root.filePath(QStringLiteral("a")), QString()},
    };
}

}  // namespace

// Members are built in the order the class declares them: root first, since the drive folders lie
// in it, and services last, since it refers to the others.
FakeDesktop::FakeDesktop()
    : drives(ScratchDrives(root)),
      files(drives),
      registry(root.filePath(QStringLiteral("config/registry.hive"))),
      services{drives, files, registry, messages, shell, clock, screen, work, kApplicationTitle} {}

QString FakeDesktop::host(const QString& letter) const { return root.filePath(letter); }

QString FakeDesktop::write(const QString& windowsPath, const QByteArray& bytes) const {
    const QString path = drives.toHost(windowsPath);
    // Opening a file for writing does not create its missing parent folders.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QString FakeDesktop::mkdir(const QString& windowsPath) const {
    const QString path = drives.toHost(windowsPath);
    QDir().mkpath(path);
    return path;
}

}  // namespace platform::testing
