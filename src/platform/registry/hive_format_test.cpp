/*
 * Checks the hive text format from its smallest piece upward: escaping and folding of names, key
 * paths, the tree in memory, then whole texts written and parsed back. Exact expected strings pin
 * the format itself, while round trips show that nothing is lost between tree and text. Rejected
 * texts mark where leniency ends. The last test runs over fixture files in the testdata folder
 * beside this source file.
 */
#include "platform/registry/hive_format.h"
#include "platform/registry/hive_text.h"
#include "platform/registry/registry_api.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace platform {
namespace {

// Each byte value once, so it includes NUL, the quote, the percent sign, the backslash and bytes
// that are not valid UTF-8.
QByteArray AllBytes() {
    QByteArray bytes;
    for (int c = 0; c < 256; ++c) bytes.append(static_cast<char>(c));
    return bytes;
}

TEST(HiveText, EscapingKeepsReadableTextAndHidesEverythingElse) {
    struct Case {
        QByteArray raw;
        QByteArray escaped;
    };
    // Each row is checked in both directions. Some literals are split before an "e" because a hex
    // escape would otherwise take that letter as another digit, and the one with a NUL gives its
    // length because the NUL would end it.
    const Case cases[] = {
        {"C:\\Pictures [2024] = ok", "C:\\Pictures [2024] = ok"},
        {"Gr\xC3\xBC\xC3\x9F"
         "e \xE5\x86\x99\xE7\x9C\x9F",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE5\x86\x99\xE7\x9C\x9F"},
        {QByteArray("a\0b", 3), "a%00b"},
        {"100% \"sure\"\n\t\x7F", "100%25 %22sure%22%0A%09%7F"},
        {"\xFF\xC0\x80", "%FF%C0%80"},             // never UTF-8; overlong NUL
        {"\xED\xA0\x80", "%ED%A0%80"},             // a surrogate
        {"\xE5\x86", "%E5%86"},                    // cut short
        {"\xF4\x90\x80\x80", "%F4%90%80%80"},      // beyond U+10FFFF
        {"\xF0\x9F\x93\xB7", "\xF0\x9F\x93\xB7"},  // four bytes, well-formed
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeHiveText(c.raw), c.escaped) << c.raw.toHex().constData();
        EXPECT_EQ(UnescapeHiveText(c.escaped), c.raw) << c.escaped.constData();
    }
}

TEST(HiveText, EveryByteSurvivesAndTheTextHasNoControlBytesOrQuotes) {
    const QByteArray escaped = EscapeHiveText(AllBytes());
    for (const char c : escaped) {
        EXPECT_GE(static_cast<unsigned char>(c), 0x20);
        EXPECT_NE(c, '"');
        EXPECT_NE(c, '\x7F');
    }
    EXPECT_EQ(UnescapeHiveText(escaped), AllBytes());
}

TEST(HiveText, MalformedEscapesAreRejected) {
    // Two kinds of fault: escapes that are cut short or not hexadecimal, and bare bytes that the
    // writer would have escaped.
    for (const QByteArray& bad :
         {QByteArray("%"), QByteArray("ab%4"), QByteArray("%G0"), QByteArray("%0g"), QByteArray("a\x01"),
          QByteArray("say \"x"), QByteArray("\x7F"), QByteArray("tab\there")}) {
        EXPECT_FALSE(UnescapeHiveText(bad).has_value()) << bad.constData();
    }
    // Reading takes hex digits in either case and accepts an escape that was not needed: 0x4A is a
    // plain "J".
    EXPECT_EQ(UnescapeHiveText("%4a%4A"), QByteArray("JJ"));
}

TEST(HiveText, FoldingIgnoresCaseOnlyForText) {
    EXPECT_EQ(FoldHiveName("Software\\Quorvane Preview"), FoldHiveName("SOFTWARE\\quorvane PREVIEW"));
    // The same word with a capital and a small u-umlaut, so folding must reach beyond ASCII.
    EXPECT_EQ(FoldHiveName("GR\xC3\x9CN"), FoldHiveName("gr\xC3\xBCn"));
    EXPECT_NE(FoldHiveName("Speed"), FoldHiveName("Speed2"));
    // Bytes that are not UTF-8 are compared as they are, so distinct ones stay distinct.
    EXPECT_NE(FoldHiveName("\xFF"), FoldHiveName("\xFE"));
}

TEST(HiveKeyPaths, EmptyPartsAreIgnored) {
    EXPECT_EQ(NormalizeKeyPath("\\Software\\\\Quorvane Preview\\"), QByteArray("Software\\Quorvane Preview"));
    EXPECT_EQ(NormalizeKeyPath("\\\\"), QByteArray());
    EXPECT_EQ(JoinKeyPath("", "A"), QByteArray("A"));
    EXPECT_EQ(JoinKeyPath("A", ""), QByteArray("A"));
    EXPECT_EQ(JoinKeyPath("A", "B\\C"), QByteArray("A\\B\\C"));
}

TEST(Hive, KeysAndNamesIgnoreCaseAndKeepTheirFirstSpelling) {
    Hive hive;
    EXPECT_TRUE(hive.hasKey(""));
    // The root is there from the start, so creating it changes nothing.
    EXPECT_FALSE(hive.createKey(""));
    EXPECT_TRUE(hive.createKey("Software\\Quorvane Preview"));
    EXPECT_FALSE(hive.createKey("SOFTWARE\\quorvane preview"));
    EXPECT_TRUE(hive.hasKey("software"));
    EXPECT_FALSE(hive.hasKey("Software\\Quorvane"));

    EXPECT_TRUE(hive.setValue("software\\QUORVANE PREVIEW", "Speed", REG_SZ, "700"));
    // Same value under another spelling, same type and data: no change to report. The next call
    // differs in type alone, and that counts as one.
    EXPECT_FALSE(hive.setValue("Software\\Quorvane Preview", "SPEED", REG_SZ, "700"));
    EXPECT_TRUE(hive.setValue("Software\\Quorvane Preview", "SPEED", REG_DWORD, "700"));
    const HiveValue* speed = hive.value("Software\\Quorvane Preview", "speed");
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->name, QByteArray("Speed"));
    EXPECT_EQ(speed->type, REG_DWORD);
    // The parent exists as a key of its own but does not show its sub-key's values.
    EXPECT_EQ(hive.value("Software", "speed"), nullptr);

    const QByteArray text = hive.serialize();
    EXPECT_TRUE(text.contains("[Software\\Quorvane Preview]\n")) << text.constData();
    EXPECT_FALSE(text.contains("SOFTWARE")) << text.constData();
}

TEST(Hive, AKeyBelowAPartThatIsNotTextSharesItsParentsIdentity) {
    Hive hive;
    hive.createKey("Text");
    // 0xA2 alone is not UTF-8, so that part is matched byte for byte. Were the whole path folded
    // at once, "TEXT" above it would not fold either and a second parent would appear; the
    // serialized text below shows just one.
    EXPECT_TRUE(hive.createKey("TEXT\\\xA2"));
    EXPECT_FALSE(hive.createKey("text\\\xA2"));
    EXPECT_TRUE(hive.hasKey("tExt\\\xA2"));
    EXPECT_FALSE(hive.hasKey("text\\\xA3"));
    EXPECT_EQ(hive.serialize(), QByteArray("qp-hive 1\n\n[Text]\n\n[Text\\%A2]\n"));
}

TEST(Hive, SerializedTextIsTheDocumentedFormat) {
    Hive hive;
    // Toolbar is set before Speed, yet Speed comes first in the text, because values are written
    // in the order of their folded names.
    hive.setValue("Software\\Quorvane Preview", "Toolbar", REG_SZ, "1");
    // The number 700 is 0x2BC, stored low byte first as BC 02 00 00. None of these bytes is
    // readable text, so all four come out escaped.
    hive.setValue("Software\\Quorvane Preview", "Speed", REG_DWORD, QByteArray("\xBC\x02\x00\x00", 4));
    // A value on the root makes its "[]" section appear; without one the root is left out.
    hive.setValue("", "Top", REG_SZ, "");
    EXPECT_EQ(hive.serialize(),
              QByteArray("qp-hive 1\n"
                         "\n[]\n\"Top\" 1 \"\"\n"
                         "\n[Software]\n"
                         "\n[Software\\Quorvane Preview]\n\"Speed\" 4 \"%BC%02%00%00\"\n\"Toolbar\" 1 \"1\"\n"));
}

TEST(Hive, AnyNamesAndDataSurviveARoundTrip) {
    Hive hive;
    // The length of 15 takes in the NUL written at the end. Brackets within the name must survive
    // too, since parsing strips just the outermost pair.
    const QByteArray oddKey = QByteArray("Odd [key] \"%\"\n\0", 15);
    // The value's name contains a backslash, which does not split it: only key paths have parts.
    // The type is the largest that 32 bits hold.
    hive.setValue(oddKey, AllBytes(), 0xFFFFFFFFu, AllBytes());
    hive.setValue("Software\\Quorvane Preview", "", REG_BINARY, QByteArray(1000, '\0'));
    // Neither key has a value, so they survive through their section lines alone.
    hive.createKey("Empty\\Below");

    const std::optional<Hive> back = Hive::parse(hive.serialize());
    ASSERT_TRUE(back.has_value());
    const HiveValue* odd = back->value(oddKey, AllBytes());
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->name, AllBytes());
    EXPECT_EQ(odd->type, 0xFFFFFFFFu);
    EXPECT_EQ(odd->data, AllBytes());
    const HiveValue* unnamed = back->value("Software\\Quorvane Preview", "");
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->data, QByteArray(1000, '\0'));
    EXPECT_TRUE(back->hasKey("Empty\\Below"));
    EXPECT_EQ(back->serialize(), hive.serialize());
}

TEST(Hive, ParsingAcceptsBlankLinesAndImpliesParents) {
    // The second section and value differ from the first in case only, so both lines land on one
    // value.
    const std::optional<Hive> hive =
        Hive::parse("qp-hive 1\n\n\n[A\\B\\C]\n\n\"x\" 1 \"y\"\n[a\\b\\c]\n\"X\" 1 \"z\"\n");
    ASSERT_TRUE(hive.has_value());
    EXPECT_TRUE(hive->hasKey("A"));
    EXPECT_TRUE(hive->hasKey("A\\B"));
    const HiveValue* x = hive->value("A\\B\\C", "x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->data, QByteArray("z"));  // a later line for the same value wins
}

TEST(Hive, DamagedTextIsRejected) {
    // The texts with CR line ends fail because "[A]" followed by CR does not end in a bracket, so
    // it is tried as a value line and refused. The empty text fails at the header comparison, as
    // its single line is empty.
    const QByteArray bad[] = {
        "",
        "qp-hive 2\n",  // another format
        "QP-HIVE 1\n",
        "\xEF\xBB\xBFqp-hive 1\n",                     // byte-order mark
        "qp-hive 1\n\"x\" 1 \"y\"\n",                  // value before any key
        "qp-hive 1\n[A]\n\"x\" 1 \"y\"\n\"x\" 1 \"y",  // last line cut short
        "qp-hive 1\n[A]\n\"x\" 1 \"y\n",
        "qp-hive 1\n[A]\n\"x\" one \"y\"\n",
        "qp-hive 1\n[A]\n\"x\" -1 \"y\"\n",
        "qp-hive 1\n[A]\n\"x\" 4294967296 \"y\"\n",  // type beyond 32 bits
        "qp-hive 1\n[A]\n\"x\"  1 \"y\"\n",
        "qp-hive 1\n[A]\n\"x\" 1 \"y\" \n",
        "qp-hive 1\n[A]\n\"x\" 1\n",
        "qp-hive 1\n[A]\n\"x\" 1 \"a\"b\"\n",
        "qp-hive 1\n[A]\n\"x\" 1 \"%zz\"\n",
        "qp-hive 1\n[A]\n\"x\" 1 \"a\tb\"\n",
        "qp-hive 1\n[A]\r\n\"x\" 1 \"y\"\r\n",  // CR line ends
        "qp-hive 1\n[A\n",
        "qp-hive 1\n[%G1]\n",
        "qp-hive 1\n[A]\nx=y\n",
    };
    for (const QByteArray& text : bad) EXPECT_FALSE(Hive::parse(text).has_value()) << text.constData();
}

// A key path of `depth` parts, each `part`.
QByteArray KeyPathOf(qsizetype depth, const QByteArray& part) {
    QByteArray path;
    // The separator goes before each part but the first: a depth of 3 with "k" gives "k\k\k".
    for (qsizetype i = 0; i < depth; ++i) path += (i > 0 ? "\\" : "") + part;
    return path;
}

TEST(Hive, KeyPathsParseUpToTheRegistrysLimitsAndNoFurther) {
    const QByteArray twoBytes = "\xC3\xBC";  // one character in two bytes
    // Joining 255 of these and removing the separators gives one part of 510 bytes but 255
    // characters. It must parse, which shows that the limit counts characters and not bytes.
    const struct {
        QByteArray path;
        bool parses;
    } cases[] = {
        {KeyPathOf(512, "k"), true},
        {KeyPathOf(513, "k"), false},
        {KeyPathOf(512, "k") + "\\\\", true},  // empty parts do not count
        {QByteArray(255, 'n'), true},
        {QByteArray(256, 'n'), false},
        {KeyPathOf(255, twoBytes).replace("\\", ""), true},
        {KeyPathOf(256, twoBytes).replace("\\", ""), false},
        {"A\\" + QByteArray(256, 'n') + "\\B", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.left(40).toStdString());
        EXPECT_EQ(Hive::isValidKeyPath(c.path), c.parses);
        // A value goes under the key so that the lookup below proves the whole path was built, not
        // just accepted.
        const std::optional<Hive> hive = Hive::parse("qp-hive 1\n[" + EscapeHiveText(c.path) + "]\n\"x\" 1 \"y\"\n");
        // Fatal on a mismatch, so the line below never reaches into an empty optional.
        ASSERT_EQ(hive.has_value(), c.parses);
        if (c.parses) { ASSERT_NE(hive->value(c.path, "x"), nullptr); }
    }
}

// Written by hand, a file may lack its last newline; nothing else is forgiven.
TEST(Hive, AFileLackingOnlyItsFinalNewlineParses) {
    // A header alone is a whole hive that has just the root key.
    EXPECT_TRUE(Hive::parse("qp-hive 1").has_value());
    const std::optional<Hive> hive = Hive::parse("qp-hive 1\n[Software\\Quorvane Preview]\n\"Toolbar\" 1 \"0\"");
    ASSERT_TRUE(hive.has_value());
    const HiveValue* toolbar = hive->value("Software\\Quorvane Preview", "Toolbar");
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->data, QByteArray("0"));
    // Cut inside the header, inside a section and inside a value's data: each leaves a last line
    // that is not complete.
    for (const QByteArray& cut :
         {QByteArray("qp-hive"), QByteArray("qp-hive 1\n[Software"), QByteArray("qp-hive 1\n[A]\n\"Toolbar\" 1 \"0")}) {
        EXPECT_FALSE(Hive::parse(cut).has_value()) << cut.constData();
    }
}

// Every key of a deep path is written under its full path and reads back.
TEST(Hive, ADeepHiveWritesBackWhole) {
    Hive hive;
    const QByteArray deep = KeyPathOf(512, "Level");
    // This one call creates all 512 keys of the path.
    hive.setValue(deep, "x", REG_SZ, "bottom");
    // "Side" sorts after "Level", so it is written once the walk is back from the deepest key. The
    // path must then shrink from 512 parts to one before "Side" is added.
    hive.setValue("Level\\Side", "y", REG_SZ, "side");
    const QByteArray text = hive.serialize();
    EXPECT_TRUE(text.contains("\n[Level]\n")) << text.left(80).constData();
    EXPECT_TRUE(text.contains("\n[Level\\Side]\n\"y\" 1 \"side\"\n"));
    EXPECT_TRUE(text.contains("\n[" + deep + "]\n\"x\" 1 \"bottom\"\n"));
    const std::optional<Hive> back = Hive::parse(text);
    ASSERT_TRUE(back.has_value());
    ASSERT_NE(back->value(deep, "x"), nullptr);
    // A key partway down, asked for in another case, shows that the parents were read back as keys
    // of their own.
    EXPECT_TRUE(back->hasKey(KeyPathOf(300, "LEVEL")));
    EXPECT_EQ(back->serialize(), text);
    EXPECT_LT(hive.serialize(1000).size(), text.size()) << "a limit stops the writing early";
    // The text ends up longer than the limit, not cut to it, so a caller can tell by the size that
    // the limit was passed.
    EXPECT_GT(hive.serialize(1000).size(), 1000);
}

// Hives that once broke a round trip through the file, named by what they broke.
TEST(HiveFixtures, WhatParsesWritesBackToTextThatReadsTheSame) {
    const QDir testdata(QFileInfo(QString::fromUtf8(__FILE__)).dir().filePath("testdata"));
    const QStringList names = testdata.entryList({"*.hive"}, QDir::Files);
    // Without this check a missing or empty folder would let the test pass with nothing tested.
    ASSERT_FALSE(names.isEmpty()) << testdata.path().toStdString();
    for (const QString& name : names) {
        QFile file(testdata.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const std::optional<Hive> hive = Hive::parse(file.readAll());
        // A fixture may be damaged text that is rightly refused; only those that parse have a
        // round trip to check.
        if (!hive) continue;
        const QByteArray written = hive->serialize();
        const std::optional<Hive> back = Hive::parse(written);
        ASSERT_TRUE(back.has_value()) << name.toStdString();
        // Compared with the first writing and not with the fixture, whose blank lines, order and
        // spelling of escapes may differ from what serialize produces.
        EXPECT_EQ(back->serialize(), written) << name.toStdString();
    }
}

}  // namespace
}  // namespace platform
