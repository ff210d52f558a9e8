#pragma once

#include "main_window/form1.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/list_controls.h"
#include "settings/registry2.h"

#include <QString>

namespace copy {

inline const QString kCopyCaption = QStringLiteral("Select the Destination Folder");

// The destination dialog: copies the main window's current picture into the
// folder picked here and remembers that folder. It reads the main window's
// controls at the moment of each copy and keeps no copy of them.
class Form7 : public platform::Form {
public:
    explicit Form7(main_window::Form1& mainWindow);

    void Form_Load() override;
    void Dir1_Change();
    void Drive1_Change();
    void Command1_Click();
    void Command2_Click();

    // The control array Line1 has the elements 0 and 2; any other index raises Error.
    platform::Line& Line1(int index);

    main_window::Form1& form1;
    settings::Registry2 registry;

    // The controls in their stored order, which decides their stacking; the
    // elements of Line1 sit between them.
    platform::Frame Frame1;
    platform::PictureBox Picture1;
    platform::DriveListBox Drive1;
    platform::DirListBox Dir1;
    platform::CommandButton Command1;
    platform::CommandButton Command2;
    platform::FileListBox File1;
    platform::Label Label3;

private:
    platform::Line line1Element2_;

public:
    platform::Label Label1;

private:
    platform::Line line1Element0_;

protected:
    // The one place a file is copied.
    virtual void FileCopy(const QString& source, const QString& destination);

private:
    void design();
    void CopySelectedFile();
    void CopyShownFile();
    // Copies with "Copying..." as the caption meanwhile, and reports the outcome.
    void CopyAndReport(const QString& source, const QString& destination);
    void SaveCopyPath() const;
};

}  // namespace copy
