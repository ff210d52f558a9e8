/*
 * Checks MatchesPattern from two sides. Matching() runs one pattern over a fixed list of names and
 * keeps those that pass, and the filter list's patterns are compared with the names expected from
 * it. A second table pairs single names with single patterns for the rules on case, "?", trailing
 * ".*" and empty elements. The last test guards the running time.
 */
#include "platform/files/file_system.h"
#include "platform/files/test_printing.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace platform {
namespace {

const QString kFullPattern = "*.bmp;*.gif;*.jpg;*.ico;*.cur;*.Rle;*.Dib;*.Wmf;*.Emf";

// The result keeps the order of names, and EXPECT_EQ compares lists in order, so each expected
// list must follow that order too.
QStringList Matching(const QString& pattern) {
    // Some names are there to stay out: "bmp" has no dot, "l.bmp.txt" has the extension in its
    // middle and "n.bmpx" runs on past it.
    static const QStringList names = {"a.bmp", "B.GIF", "c.Jpg", "d.jpeg", "e.ico",     "f.CUR",     "g.rle", "h.DIB",
                                      "i.wmf", "j.EMF", "k.png", "bmp",    "l.bmp.txt", "m.gif.jpg", "n.bmpx"};
    QStringList matched;
    for (const QString& name : names) {
        if (MatchesPattern(name, pattern)) matched.push_back(name);
    }
    return matched;
}

// Each pattern the filter list offers, against one folder's worth of names.
TEST(MatchesPattern, FilterListPatterns) {
    const struct {
        QString pattern;
        QStringList expected;
    } cases[] = {
        {kFullPattern, {"a.bmp", "B.GIF", "c.Jpg", "e.ico", "f.CUR", "g.rle", "h.DIB", "i.wmf", "j.EMF", "m.gif.jpg"}},
        {"*.bmp;*.gif;*.jpg;*.ico;*.cur", {"a.bmp", "B.GIF", "c.Jpg", "e.ico", "f.CUR", "m.gif.jpg"}},
        {"*.Rle;*.Dib;*.Wmf;*.Emf", {"g.rle", "h.DIB", "i.wmf", "j.EMF"}},
        {"*.bmp;*.gif;*.jpg", {"a.bmp", "B.GIF", "c.Jpg", "m.gif.jpg"}},
        {"*.ico;*.cur", {"e.ico", "f.CUR"}},
        {"*.bmp", {"a.bmp"}},
        {"*.jpg", {"c.Jpg", "m.gif.jpg"}},
        {"*.gif", {"B.GIF"}},
        {"*.ico", {"e.ico"}},
        {"*.cur", {"f.CUR"}},
    };
    for (const auto& test : cases) { EXPECT_EQ(Matching(test.pattern), test.expected) << test.pattern.toStdString(); }
}

TEST(MatchesPattern, WildcardRules) {
    const struct {
        const char* name;
        const char* pattern;
        bool expected;
    } cases[] = {
        {"A.JPG", "*.jpg", true},
        {"x.RLE", "*.Rle", true},
        {"a.jpeg", "*.jpg", false},  // no short-name aliases
        {"readme", "*.*", true},     // "*.*" takes names without a dot
        {"a.b.c", "*.*", true},
        {"a", "a.*", true},
        {"ab", "a.*", false},
        {"readme", "*.bmp", false},
        {"readme", "*", true},
        {"ab.gif", "a?.gif", true},
        {"a.gif", "a?.gif", false},
        {"abc.gif", "a?.gif", false},
        {"a.gif", "?.GIF", true},
        {"x.bmp", "", false},  // nothing to match
        {"x.bmp", ";;", false},
        {"x.gif", ";*.bmp;;*.gif;", true},
        {"photo.bmp", "p*o*.b?p", true},
        {"photo.bmp", "p*z*.bmp", false},
        {"ÄRGER.BMP", "ärger.bmp", true},
    };
    // The names are UTF-8 bytes in this source, so fromUtf8 is what makes "Ä" one character that
    // can fold to "ä".
    for (const auto& test : cases) {
        EXPECT_EQ(MatchesPattern(QString::fromUtf8(test.name), QString::fromUtf8(test.pattern)), test.expected)
            << test.name << " vs " << test.pattern;
    }
}

// Many stars against a long name that almost matches: a backtracking matcher
// that recursed on every star would not come back.
TEST(MatchesPattern, ManyStarsStayTractable) {
    // With no "b" in the name, the last "*" is retried at each remaining character before the
    // match fails.
    const QString name(5000, u'a');
    EXPECT_FALSE(MatchesPattern(name, "*a*a*a*a*a*a*a*a*a*a*b"));
    EXPECT_TRUE(MatchesPattern(name + "b", "*a*a*a*a*a*a*a*a*a*a*b"));
}

}  // namespace
}  // namespace platform
