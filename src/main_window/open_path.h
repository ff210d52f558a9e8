#pragma once

#include "main_window/form1.h"

#include <QString>

namespace main_window {

// Shows the place a path given from outside names, as if the user had browsed
// there: a folder in the drive, folder and file lists, or a file's folder with
// the file clicked in File1 ("ALL Readable Format" is chosen first when the
// filter hides it). A path that cannot be shown is reported once, in a message
// box and on standard error, and changes nothing.
void OpenPath(Form1& form, const QString& path);

}  // namespace main_window
