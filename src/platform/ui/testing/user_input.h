#pragma once

#include <QString>

namespace platform {
class ComboBox;
class DirListBox;
class DriveListBox;
class FileListBox;
class Control;
}  // namespace platform

namespace platform::testing {

// What a user does with the mouse, delivered to the real widgets, so that the
// events arrive exactly as they would from a person. The window must be shown.
void ClickFileEntry(FileListBox& list, const QString& name);
void DoubleClickFileEntry(FileListBox& list, const QString& name);
// A press and release near the bottom right corner of a list (a file or folder list).
void ClickEmptyAreaOf(Control& list);
void PickEntry(ComboBox& combo, const QString& text);
void PickDrive(DriveListBox& drives, const QString& drive);
// Opens a folder of the folder list by its Windows path, as a double-click does.
void OpenFolder(DirListBox& folders, const QString& path);
void Click(Control& control);

}  // namespace platform::testing
