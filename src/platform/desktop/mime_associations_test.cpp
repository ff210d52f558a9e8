#include "platform/desktop/mime_associations.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>
#include <utility>
#include <vector>

namespace platform {
namespace {

using Files = std::vector<std::pair<const char*, const char*>>;

const char* const kOwn =
    "[Desktop Entry]\nType=Application\nName=Quorvane Preview\nExec=quorvane-preview %f\n"
    "MimeType=image/jpeg;image/png;\n";
const char* const kEditor = "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor %U\nMimeType=image/jpeg;\n";
const char* const kPainter = "[Desktop Entry]\nType=Application\nName=Painter\nExec=painter %f\n";

// A desktop of its own: config/ and its system config/, data/ and a second
// data folder system/, each written from the case's files.
class MimeTree {
public:
    explicit MimeTree(const Files& files) {
        for (const auto& [path, text] : files) {
            const QString full = dir_.filePath(QString::fromUtf8(path));
            QDir().mkpath(QFileInfo(full).path());
            QFile file(full);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
    }
    XdgPlaces places() const {
        return {{dir_.filePath("config"), dir_.filePath("etc")},
                {dir_.filePath("data"), dir_.filePath("system")},
                {QStringLiteral("lxqt")}};
    }

private:
    QTemporaryDir dir_;
};

std::optional<QString> Other(const Files& files, const QStringList& types = {"image/jpeg"}) {
    const MimeTree tree(files);
    const std::optional<DesktopApp> app =
        OtherApp(tree.places(), types, "quorvane-preview.desktop", "quorvane-preview");
    if (!app) return std::nullopt;
    return app->id;
}

TEST(MimeAssociations, ChoosesTheDesktopsProgramForTheTypeOtherThanThisOne) {
    const struct {
        const char* what;
        Files files;
        std::optional<QString> chosen;
    } cases[] = {
        {"this program the default, an editor second",
         {{"data/applications/quorvane-preview.desktop", kOwn},
          {"system/applications/editor.desktop", kEditor},
          {"config/mimeapps.list", "[Default Applications]\nimage/jpeg=quorvane-preview.desktop;editor.desktop;\n"}},
         "editor.desktop"},
        {"the default list's next before the programs that list the type",
         {{"data/applications/quorvane-preview.desktop", kOwn},
          {"system/applications/editor.desktop", kEditor},
          {"system/applications/painter.desktop", kPainter},
          {"config/mimeapps.list", "[Default Applications]\nimage/jpeg=quorvane-preview.desktop;painter.desktop;\n"}},
         "painter.desktop"},
        {"the default another program's",
         {{"data/applications/quorvane-preview.desktop", kOwn},
          {"system/applications/editor.desktop", kEditor},
          {"system/applications/painter.desktop", kPainter},
          {"config/mimeapps.list", "[Default Applications]\nimage/jpeg=painter.desktop\n"}},
         "painter.desktop"},
        {"an added association before the entries that list the type",
         {{"system/applications/quorvane-preview.desktop", kOwn},
          {"system/applications/editor.desktop", kEditor},
          {"system/applications/painter.desktop", kPainter},
          {"data/applications/mimeapps.list", "[Added Associations]\nimage/jpeg=painter.desktop;\n"}},
         "painter.desktop"},
        {"the desktop's own list before the common one",
         {{"system/applications/editor.desktop", kEditor},
          {"system/applications/painter.desktop", kPainter},
          {"config/mimeapps.list", "[Default Applications]\nimage/jpeg=editor.desktop\n"},
          {"config/lxqt-mimeapps.list", "[Default Applications]\nimage/jpeg=painter.desktop\n"}},
         "painter.desktop"},
        {"a default that is not installed is passed over",
         {{"system/applications/editor.desktop", kEditor},
          {"etc/mimeapps.list", "[Default Applications]\nimage/jpeg=gone.desktop;quorvane-preview.desktop\n"}},
         "editor.desktop"},
        {"the cache of a folder lists the type",
         {{"system/applications/painter.desktop", kPainter},
          {"system/applications/mimeinfo.cache", "[MIME Cache]\nimage/jpeg=painter.desktop;\n"}},
         "painter.desktop"},
        {"an entry in a sub-folder, named with a dash",
         {{"system/applications/kde/painter.desktop", kPainter},
          {"config/mimeapps.list", "[Added Associations]\nimage/jpeg=kde-painter.desktop;\n"}},
         "kde-painter.desktop"},
        {"a removed association",
         {{"system/applications/quorvane-preview.desktop", kOwn},
          {"system/applications/editor.desktop", kEditor},
          {"config/mimeapps.list", "[Removed Associations]\nimage/jpeg=editor.desktop;\n"}},
         std::nullopt},
        {"only this program, under its own name and another",
         {{"system/applications/quorvane-preview.desktop", kOwn},
          {"data/applications/my-preview.desktop",
           "[Desktop Entry]\nType=Application\nName=Mine\nExec=\"/opt/q p/quorvane-preview\" "
           "%f\nMimeType=image/jpeg;\n"},
          {"config/mimeapps.list", "[Default Applications]\nimage/jpeg=quorvane-preview.desktop\n"}},
         std::nullopt},
        {"hidden entries, a missing TryExec and other kinds of entry",
         {{"system/applications/editor.desktop", kEditor},
          {"data/applications/editor.desktop", "[Desktop Entry]\nType=Application\nHidden=true\n"},
          {"system/applications/gone.desktop",
           "[Desktop Entry]\nType=Application\nName=Gone\nTryExec=no-such-program-here\nExec=gone %f\n"
           "MimeType=image/jpeg;\n"},
          {"system/applications/link.desktop", "[Desktop Entry]\nType=Link\nName=L\nURL=x\nMimeType=image/jpeg;\n"}},
         std::nullopt},
        {"nothing at all", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Other(c.files), c.chosen);
    }
}

TEST(MimeAssociations, AnAncestorTypesProgramComesAfterTheTypesOwn) {
    const Files files = {
        {"system/applications/editor.desktop", kEditor},
        {"system/applications/viewer.desktop",
         "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer %f\nMimeType=image/x-ancestor;\n"},
    };
    const MimeTree tree(files);
    std::vector<QString> ids;
    for (const DesktopApp& app : AppsForTypes(tree.places(), {"image/x-child", "image/x-ancestor"}))
        ids.push_back(app.id);
    EXPECT_EQ(ids, std::vector<QString>{"viewer.desktop"});
    ids.clear();
    for (const DesktopApp& app : AppsForTypes(tree.places(), {"image/jpeg", "image/x-ancestor"})) ids.push_back(app.id);
    EXPECT_EQ(ids, (std::vector<QString>{"editor.desktop", "viewer.desktop"}));
}

TEST(MimeAssociations, ExecLinesBecomeTheArgumentsForOneFile) {
    const struct {
        const char* exec;
        QStringList arguments;
    } cases[] = {
        {"editor %U", {"editor", "file:///pics/a%20b.jpg"}},
        {"editor %f", {"editor", "/pics/a b.jpg"}},
        {"\"/opt/My Editor/edit\" --file=%f --title %c",
         {"/opt/My Editor/edit", "--file=/pics/a b.jpg", "--title", "Ed"}},
        {"edit %i %k 100%% %d %m", {"edit", "--icon", "ed-icon", "/apps/ed.desktop", "100%"}},
        {"sh -c \"echo \\\\\"$1\\\\\"\" sh %f", {"sh", "-c", "echo \"$1\"", "sh", "/pics/a b.jpg"}},
        {"edit \"unterminated %f", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exec);
        const DesktopApp app{"ed.desktop", "/apps/ed.desktop", "Ed", QString::fromUtf8(c.exec), "ed-icon"};
        EXPECT_EQ(ExecArguments(app, "/pics/a b.jpg"), c.arguments);
    }
}

}  // namespace
}  // namespace platform
