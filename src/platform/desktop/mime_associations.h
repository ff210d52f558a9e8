#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// Where the desktop keeps its MIME associations and its applications, in
// order of precedence.
struct XdgPlaces {
    QStringList configDirs;  // $XDG_CONFIG_HOME, then $XDG_CONFIG_DIRS
    QStringList dataDirs;    // $XDG_DATA_HOME, then $XDG_DATA_DIRS
    QStringList desktops;    // $XDG_CURRENT_DESKTOP, in lower case
    static XdgPlaces FromEnvironment();
};

// An installed application, from its desktop entry.
struct DesktopApp {
    QString id;    // "org.example.Editor.desktop"
    QString path;  // its desktop file
    QString name;
    QString exec;
    QString icon;
};

// The applications the desktop offers for files of these MIME types (a type,
// then its ancestors), as gio and xdg-mime read mimeapps.list and the
// applications' entries: the installed defaults, then the added associations,
// then every installed application whose entry lists the type, less the
// removed associations.
std::vector<DesktopApp> AppsForTypes(const XdgPlaces& places, const QStringList& mimeTypes);

// The first of those that is not this program: neither its own entry nor an
// entry that runs its executable.
std::optional<DesktopApp> OtherApp(const XdgPlaces& places, const QStringList& mimeTypes, const QString& ownId,
                                   const QString& ownExecutable);

// The command line an entry's Exec makes for one local file (program first),
// its field codes filled in; empty when the line cannot be read.
QStringList ExecArguments(const DesktopApp& app, const QString& hostPath);

}  // namespace platform
