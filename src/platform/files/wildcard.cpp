#include "platform/files/wildcard.h"

#include <QStringList>

namespace platform {

namespace {

// Iterative matching that retries only from the most recent "*": linear in
// practice and never recursive, whatever the pattern. The pattern is folded
// already; the name is folded a character at a time, without allocating.
bool MatchesOne(QStringView pattern, QStringView name) {
    qsizetype p = 0;
    qsizetype n = 0;
    qsizetype star = -1;
    qsizetype resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n].toCaseFolded())) {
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

}  // namespace

WildcardPattern::WildcardPattern(const QString& pattern) {
    for (const QString& element : pattern.toCaseFolded().split(u';', Qt::SkipEmptyParts)) {
        elements_.push_back(element);
        // A trailing ".*" also accepts a name without any extension ("*.*"
        // lists every file, "a.*" finds "a").
        if (element.endsWith(u".*")) elements_.push_back(element.chopped(2));
    }
}

bool WildcardPattern::matches(QStringView name) const {
    for (const QString& element : elements_) {
        if (MatchesOne(element, name)) return true;
    }
    return false;
}

}  // namespace platform
