// The menu entry and the AppStream file offer the program for exactly the
// kinds the loader reads, so a kind added to the loader's table cannot be
// left out of "Open With".
#include "platform/picture/readable_kinds.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <set>
#include <string>

namespace {

QString Packaging(const char* name) { return QStringLiteral(QP_PACKAGING_DIR "/") + QString::fromLatin1(name); }

QString Read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) ADD_FAILURE() << "cannot read " << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// Standard strings, so that a failure prints the types readably.
using Types = std::multiset<std::string>;

Types LoaderTypes() {
    std::set<std::string> types;
    for (const platform::ReadableKind& kind : platform::kReadableKinds) {
        for (const QString& type : kind.mimeTypeList()) types.insert(type.toStdString());
    }
    return {types.begin(), types.end()};
}

// The entry's value of a key in its [Desktop Entry] group.
QString EntryValue(const QString& key) {
    const QRegularExpression line(QStringLiteral("^") + QRegularExpression::escape(key) + QStringLiteral("=(.*)$"),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(Read(Packaging("quorvane-preview.desktop")));
    return match.hasMatch() ? match.captured(1) : QString();
}

TEST(DesktopEntry, OpensTheFileItIsGiven) { EXPECT_EQ(EntryValue(QStringLiteral("Exec")), "quorvane-preview %f"); }

// A multiset, so that a type listed twice shows up as well as one missing.
TEST(DesktopEntry, MimeTypeListsExactlyTheKindsTheLoaderReads) {
    const QString value = EntryValue(QStringLiteral("MimeType"));
    EXPECT_TRUE(value.endsWith(u';')) << "a desktop entry's list ends with ';'";
    Types listed;
    for (const QString& type : value.split(u';', Qt::SkipEmptyParts)) listed.insert(type.toStdString());
    EXPECT_EQ(listed, LoaderTypes());
}

TEST(DesktopEntry, AppStreamProvidesTheSameMediaTypes) {
    QXmlStreamReader xml(Read(Packaging("quorvane-preview.metainfo.xml")));
    Types provided;
    bool inProvides = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"provides") inProvides = true;
        if (xml.isEndElement() && xml.name() == u"provides") inProvides = false;
        if (inProvides && xml.isStartElement() && xml.name() == u"mediatype")
            provided.insert(xml.readElementText().toStdString());
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(provided, LoaderTypes());
}

// The desktop decides a file's type by its name first: unless our list holds
// the type it gives a name of the kind, a double-click on that file never
// reaches us (a name it does not know is typed by content). Every type listed
// must be one the desktop knows.
TEST(DesktopEntry, EachKindCarriesTheTypeTheDesktopGivesItsFiles) {
    const QMimeDatabase database;
    for (const platform::ReadableKind& kind : platform::kReadableKinds) {
        SCOPED_TRACE(std::string(kind.pattern));
        const QStringList types = kind.mimeTypeList();
        for (const QString& type : types) EXPECT_TRUE(database.mimeTypeForName(type).isValid()) << type.toStdString();
        if (types.isEmpty()) continue;  // a kind the table keeps out of "Open With", saying why
        const QString sample = kind.patternText().replace(u'*', QStringLiteral("sample")).toLower();
        const QMimeType given = database.mimeTypeForFile(sample, QMimeDatabase::MatchExtension);
        if (given.isDefault()) continue;  // a name the desktop does not know: it looks at the content
        EXPECT_TRUE(types.contains(given.name())) << sample.toStdString() << " is " << given.name().toStdString();
    }
}

}  // namespace
