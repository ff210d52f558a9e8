#pragma once

#include "platform/files/drive_table.h"
#include "platform/files/file_system.h"
#include "platform/registry/hive_registry.h"
#include "platform/ui/services.h"
#include "platform/ui/testing/fakes.h"
#include "platform/ui/testing/synchronous_work.h"

#include <QTemporaryDir>

namespace platform::testing {

// The title the program gives a message box that names none, as the tests see it.
inline const QString kApplicationTitle = QStringLiteral("Quorvane Preview 1.0");

// Services over scratch folders: drive c: and d: are folders of a temporary
// tree, a: names a folder that does not exist (a drive that is not ready).
// Settings go to a hive of their own; message boxes, the shell, time and the
// screen are recorded or scripted.
class FakeDesktop {
public:
    FakeDesktop();
    // The host folder of a drive letter ("c", "d", "a").
    QString host(const QString& letter) const;
    // Writes a file on a drive, given as a Windows path ("C:\Pics\a.bmp"); returns the host path.
    QString write(const QString& windowsPath, const QByteArray& bytes) const;
    QString mkdir(const QString& windowsPath) const;

    QTemporaryDir root;
    DriveTable drives;
    FileSystem files;
    HiveRegistry registry;
    RecordingMessageBox messages;
    RecordingShell shell;
    VirtualClock clock;
    FixedScreen screen{QSize(800, 600)};
    SynchronousWork work;
    Services services;
};

}  // namespace platform::testing
