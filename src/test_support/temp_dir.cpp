/*
 * Puts files and folders below a scratch directory and returns their paths.
 */
#include "test_support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace test_support {

TempDir::TempDir() = default;

QString TempDir::write(const QString& relative, const QByteArray& bytes) const {
    const QString path = file(relative);
    // QFile creates no folders, so open would fail without this.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // A short write ends the program too.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
    return path;
}

QString TempDir::mkdir(const QString& relative) const {
    const QString path = file(relative);
    // An existing folder is no error.
    QDir().mkpath(path);
    return path;
}

}  // namespace test_support
