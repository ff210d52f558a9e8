#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace app {

// What the command line asks for: to run, on a path when one is given, or to
// end at once with a code once --help, --version or a mistake has been
// answered on the console.
struct CommandLine {
    std::optional<int> exitCode;
    std::optional<QString> path;
};

// Reads the arguments (the program's name first); prints help and version to
// standard output, and a mistake with the usage to standard error.
CommandLine ReadCommandLine(const QStringList& arguments);

}  // namespace app
