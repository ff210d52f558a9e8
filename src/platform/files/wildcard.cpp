#include "platform/files/wildcard.h"

#include <QStringList>

namespace platform {

namespace {

// Iterative matching that retries only from the most recent "*": linear in
// practice and never recursive, whatever the pattern. Both are folded already.
bool MatchesOne(QStringView pattern, QStringView name) {
    qsizetype p = 0;
    qsizetype n = 0;
    qsizetype star = -1;
    qsizetype resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            resume = n;
        } else if (star >= 0) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    return p == pattern.size();
}

bool IsSuffix(QStringView element) {
    return element.startsWith(u'*') && !element.mid(1).contains(u'*') && !element.contains(u'?');
}

}  // namespace

WildcardPattern::WildcardPattern(const QString& pattern) {
    auto add = [this](const QString& element) {
        if (IsSuffix(element)) {
            suffixes_.push_back(element.mid(1));
        } else {
            elements_.push_back(element);
        }
    };
    for (const QString& element : pattern.toCaseFolded().split(u';', Qt::SkipEmptyParts)) {
        add(element);
        // A trailing ".*" also accepts a name without any extension ("*.*"
        // lists every file, "a.*" finds "a").
        if (element.endsWith(u".*")) add(element.chopped(2));
    }
}

bool WildcardPattern::matches(const QString& name) const { return matchesFolded(name.toCaseFolded()); }

// The filter's patterns are nearly all "*.ext": a plain comparison of the
// name's end answers those without walking the name.
bool WildcardPattern::matchesFolded(QStringView folded) const {
    for (const QString& suffix : suffixes_) {
        if (folded.endsWith(suffix)) return true;
    }
    for (const QString& element : elements_) {
        if (MatchesOne(element, folded)) return true;
    }
    return false;
}

}  // namespace platform
