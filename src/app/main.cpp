#include "app/command_line.h"
#include "app/program.h"
#include "artwork/artwork.h"
#include "platform/desktop/single_instance.h"
#include "platform/ui/form.h"
#include "platform/work/qt_work.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    platform::QtWork::ShareOneHeap();
    QCoreApplication::setApplicationName(QStringLiteral("quorvane-preview"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QP_VERSION));
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    // Read before any window system is needed, so --help works on a console;
    // the toolkit gets no arguments, so every one of them is ours.
    const app::CommandLine commandLine = app::ReadCommandLine(arguments);
    if (commandLine.exitCode) return *commandLine.exitCode;
    int toolkitArgc = 1;
    QApplication application(toolkitArgc, argv);
    // A start while the program runs in this session hands its path to the
    // running window and ends.
    platform::SingleInstance session(QDBusConnection::sessionBus(), QStringLiteral(QP_BUS_NAME));
    const std::optional<QString> address =
        commandLine.path ? std::optional<QString>(platform::AddressOf(*commandLine.path)) : std::nullopt;
    if (session.HandOff(address)) return 0;
    // Its pictures decode and go to the window system once the window has
    // shown, rather than while the user waits for it.
    platform::AfterFirstFrame([] { QApplication::setWindowIcon(artwork::Icon(artwork::Id::AppIcon)); });
    int code = 0;
    {
        app::Program program;
        program.Start(commandLine.path);
        session.onOpen = [&program](const QString& later) { program.Open(later); };
        code = QApplication::exec();
        session.onOpen = nullptr;
    }
    // Settings are written as they change, so nothing is lost when a decode
    // that missed its stop is left running: it must not hold the exit, nor
    // see the program's statics destroyed under it.
    if (platform::QtWork::LeftWorkRunning()) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
