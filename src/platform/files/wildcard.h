#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace platform {

// A ";"-separated list of wildcards ("*" any run, "?" one character),
// prepared once so that a whole folder can be matched against it quickly.
// Matching ignores case. Empty elements are ignored, so an empty pattern
// matches nothing.
class WildcardPattern {
public:
    explicit WildcardPattern(const QString& pattern);
    bool matches(const QString& name) const;
    // For a name already case-folded (QString::toCaseFolded), as a folder
    // listing keeps them: no folding per match.
    bool matchesFolded(QStringView folded) const;

private:
    std::vector<QString> elements_;  // case-folded, with a "*" or "?" besides a leading "*"
    std::vector<QString> suffixes_;  // case-folded: the text after a leading "*" without other wildcards
};

}  // namespace platform
