#include "platform/desktop/mime_associations.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

#include <map>

namespace platform {

namespace {

// The groups of a desktop file or an associations list: group -> key -> value.
using KeyFile = std::map<QString, std::map<QString, QString>>;

KeyFile ReadKeyFile(const QString& path) {
    KeyFile groups;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return groups;
    QString group;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0 || group.isEmpty()) continue;
        const QString key = line.left(equals).trimmed();
        if (!groups[group].contains(key)) groups[group][key] = line.mid(equals + 1).trimmed();
    }
    return groups;
}

QString Value(const KeyFile& file, const QString& group, const QString& key) {
    const auto g = file.find(group);
    if (g == file.end()) return {};
    const auto k = g->second.find(key);
    return k == g->second.end() ? QString() : k->second;
}

QStringList List(const QString& value) { return value.split(u';', Qt::SkipEmptyParts); }

// A string value's escapes: \s \n \t \r \\.
QString Unescape(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const QChar next = value[++i];
        out += next == u's'   ? QChar(u' ')
               : next == u'n' ? QChar(u'\n')
               : next == u't' ? QChar(u'\t')
               : next == u'r' ? QChar(u'\r')
                              : next;
    }
    return out;
}

QStringList Split(const QString& text, const QString& fallback) {
    QStringList parts = text.split(u':', Qt::SkipEmptyParts);
    return parts.isEmpty() ? fallback.split(u':') : parts;
}

// The installed applications of the data folders, by desktop id: the first
// folder that has an id wins, and an entry that is hidden or whose TryExec is
// missing counts as not installed.
class Installed {
public:
    explicit Installed(const XdgPlaces& places) {
        for (const QString& data : places.dataDirs) {
            const QString folder = data + QStringLiteral("/applications");
            QHash<QString, DesktopApp> here;
            QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                const QString id = QDir(folder).relativeFilePath(path).replace(u'/', u'-');
                if (apps_.contains(id) || hidden_.contains(id)) continue;
                const KeyFile entry = ReadKeyFile(path);
                const QString group = QStringLiteral("Desktop Entry");
                const QString tryExec = Unescape(Value(entry, group, QStringLiteral("TryExec")));
                if (Value(entry, group, QStringLiteral("Hidden")) == u"true" ||
                    Value(entry, group, QStringLiteral("Type")) != u"Application" ||
                    (!tryExec.isEmpty() && QStandardPaths::findExecutable(tryExec).isEmpty() &&
                     !QFileInfo(tryExec).isExecutable())) {
                    hidden_.insert(id);
                    continue;
                }
                DesktopApp app{id, path, Value(entry, group, QStringLiteral("Name")),
                               Value(entry, group, QStringLiteral("Exec")),
                               Unescape(Value(entry, group, QStringLiteral("Icon")))};
                apps_.insert(id, app);
                for (const QString& type : List(Value(entry, group, QStringLiteral("MimeType"))))
                    listing_[folder][type].append(id);
            }
        }
    }
    const DesktopApp* find(const QString& id) const {
        const auto it = apps_.constFind(id);
        return it == apps_.constEnd() ? nullptr : &*it;
    }
    // The ids whose entries in this applications folder list the type.
    QStringList listing(const QString& folder, const QString& type) const {
        const auto f = listing_.constFind(folder);
        return f == listing_.constEnd() ? QStringList() : f->value(type);
    }

private:
    QHash<QString, DesktopApp> apps_;
    QSet<QString> hidden_;
    QHash<QString, QHash<QString, QStringList>> listing_;
};

// The association lists in order of precedence: per folder, the desktops' own
// lists before the common one; the data folders' applications/ also keep the
// older defaults.list.
QStringList ListFiles(const XdgPlaces& places) {
    QStringList files;
    auto add = [&](const QString& folder, bool legacy) {
        for (const QString& desktop : places.desktops)
            files << folder + u'/' + desktop + QStringLiteral("-mimeapps.list");
        files << folder + QStringLiteral("/mimeapps.list");
        if (legacy) files << folder + QStringLiteral("/defaults.list");
    };
    for (const QString& config : places.configDirs) add(config, false);
    for (const QString& data : places.dataDirs) add(data + QStringLiteral("/applications"), true);
    return files;
}

}  // namespace

XdgPlaces XdgPlaces::FromEnvironment() {
    const QString home = QDir::homePath();
    auto variable = [](const char* name) { return qEnvironmentVariable(name); };
    XdgPlaces places;
    const QString configHome = variable("XDG_CONFIG_HOME");
    places.configDirs << (configHome.isEmpty() ? home + QStringLiteral("/.config") : configHome);
    places.configDirs << Split(variable("XDG_CONFIG_DIRS"), QStringLiteral("/etc/xdg"));
    const QString dataHome = variable("XDG_DATA_HOME");
    places.dataDirs << (dataHome.isEmpty() ? home + QStringLiteral("/.local/share") : dataHome);
    places.dataDirs << Split(variable("XDG_DATA_DIRS"), QStringLiteral("/usr/local/share:/usr/share"));
    for (const QString& desktop : variable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
        places.desktops << desktop.toLower();
    return places;
}

std::vector<DesktopApp> AppsForTypes(const XdgPlaces& places, const QStringList& mimeTypes) {
    const Installed installed(places);
    const QStringList lists = ListFiles(places);
    std::vector<KeyFile> read;
    for (const QString& list : lists) read.push_back(ReadKeyFile(list));

    QStringList order;
    QSet<QString> removed;
    auto offer = [&](const QString& id) {
        if (installed.find(id) != nullptr && !removed.contains(id) && !order.contains(id)) order << id;
    };
    for (const QString& type : mimeTypes) {
        // The defaults, in the order the lists name them, the most important list first.
        for (const KeyFile& list : read) {
            for (const QString& id : List(Value(list, QStringLiteral("Default Applications"), type))) offer(id);
        }
    }
    for (const QString& type : mimeTypes) {
        // A removal in a list holds for the lists below it and the entries of its own folder.
        removed.clear();
        for (std::size_t i = 0; i < read.size(); ++i) {
            for (const QString& id : List(Value(read[i], QStringLiteral("Added Associations"), type))) offer(id);
            for (const QString& id : List(Value(read[i], QStringLiteral("Removed Associations"), type)))
                removed.insert(id);
        }
        for (const QString& data : places.dataDirs) {
            const QString folder = data + QStringLiteral("/applications");
            const KeyFile cache = ReadKeyFile(folder + QStringLiteral("/mimeinfo.cache"));
            for (const QString& id : List(Value(cache, QStringLiteral("MIME Cache"), type))) offer(id);
            for (const QString& id : installed.listing(folder, type)) offer(id);
        }
    }
    std::vector<DesktopApp> apps;
    for (const QString& id : order) apps.push_back(*installed.find(id));
    return apps;
}

std::optional<DesktopApp> OtherApp(const XdgPlaces& places, const QStringList& mimeTypes, const QString& ownId,
                                   const QString& ownExecutable) {
    for (const DesktopApp& app : AppsForTypes(places, mimeTypes)) {
        const QStringList command = ExecArguments(app, QStringLiteral("/"));
        if (app.id == ownId || command.isEmpty() || QFileInfo(command.first()).fileName() == ownExecutable) continue;
        return app;
    }
    return std::nullopt;
}

namespace {

// Splits an Exec line into its arguments: blanks separate them, and inside
// double quotes a backslash escapes ", `, $ and itself.
std::optional<QStringList> SplitExec(const QString& line) {
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\' && i + 1 < line.size()) {
                current += line[++i];
            } else {
                current += c;
            }
        } else if (c == u'"') {
            quoted = inArgument = true;
        } else if (c == u' ' || c == u'\t') {
            if (inArgument) arguments << current;
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (quoted) return std::nullopt;
    if (inArgument) arguments << current;
    return arguments;
}

}  // namespace

QStringList ExecArguments(const DesktopApp& app, const QString& hostPath) {
    const std::optional<QStringList> split = SplitExec(Unescape(app.exec));
    if (!split || split->isEmpty()) return {};
    const QString uri = QUrl::fromLocalFile(hostPath).toString(QUrl::FullyEncoded);
    QStringList arguments;
    for (const QString& argument : *split) {
        if (argument == u"%i") {
            if (!app.icon.isEmpty()) arguments << QStringLiteral("--icon") << app.icon;
            continue;
        }
        QString expanded;
        bool dropped = false;
        for (qsizetype i = 0; i < argument.size(); ++i) {
            if (argument[i] != u'%' || i + 1 == argument.size()) {
                expanded += argument[i];
                continue;
            }
            switch (argument[++i].unicode()) {
            case u'%': expanded += u'%'; break;
            case u'f':
            case u'F': expanded += hostPath; break;
            case u'u':
            case u'U': expanded += uri; break;
            case u'c': expanded += app.name; break;
            case u'k': expanded += app.path; break;
            default: dropped = argument.size() == 2; break;  // deprecated codes expand to nothing
            }
        }
        if (!dropped) arguments << expanded;
    }
    return arguments;
}

}  // namespace platform
