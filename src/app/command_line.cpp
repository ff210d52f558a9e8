#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace app {

namespace {

constexpr int kUsageError = 2;

void Print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    // Flushed at once, so the text is out before the caller goes on to exit.
    std::fflush(stream);
}

// The parser names the program after the running application, which does
// not exist yet while the arguments are read (no window system is needed).
QString HelpText(const QCommandLineParser& parser) {
    return parser.helpText().replace(QStringLiteral("<executable_name>"), QCoreApplication::applicationName());
}

}  // namespace

CommandLine ReadCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Quorvane Preview: browse folders and preview pictures.\n"
        "Given a folder, it starts there; given a picture, it starts in its folder with the picture previewed.\n"
        "The keys and the settings file are in the manual: man quorvane-preview"));
    // Our own help option: the toolkit's --help-all would offer options we do not pass on.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help."));
    parser.addOption(help);
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("PATH"),
                                 QStringLiteral("A folder or a picture: a path, or a file:// address. "
                                                "Put -- before a name that starts with a dash."),
                                 QStringLiteral("[PATH]"));
    if (!parser.parse(arguments) || parser.positionalArguments().size() > 1) {
        const QString mistake = parser.positionalArguments().size() > 1
                                    ? QStringLiteral("Give one folder or picture at most.")
                                    : parser.errorText();
        Print(stderr, mistake + u'\n' + HelpText(parser));
        return {kUsageError, std::nullopt};
    }
    if (parser.isSet(help)) {
        Print(stdout, HelpText(parser));
        return {0, std::nullopt};
    }
    if (parser.isSet(version)) {
        Print(stdout, QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion() + u'\n');
        return {0, std::nullopt};
    }
    if (parser.positionalArguments().isEmpty()) return {};
    return {std::nullopt, parser.positionalArguments().first()};
}

}  // namespace app
