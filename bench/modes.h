#pragma once

#include <QStringList>

namespace bench {

// The folder refresh and the start-up in each folder, beside a plain read,
// match and sort of the same folder in the same process.
int Listing(const QStringList& folders);

// The program's launch to its first shown frame and its idle memory, beside a
// minimal Qt Widgets window; in FOLDER when one is given. Needs an X display.
int Startup(const QStringList& arguments);

}  // namespace bench
