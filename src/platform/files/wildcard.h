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
    bool matches(QStringView name) const;

private:
    std::vector<QString> elements_;  // case-folded
};

}  // namespace platform
