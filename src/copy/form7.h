#pragma once

#include "main_window/form1.h"
#include "platform/files/host_copy.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/timer.h"
#include "platform/work/work.h"
#include "settings/registry2.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace copy {

inline const QString kCopyCaption = QStringLiteral("Select the Destination Folder");

// The destination dialog: copies the main window's current picture into the
// folder picked here and remembers that folder. It reads the main window's
// controls at the moment of each copy and keeps no copy of them. The copy
// runs on the work service: before it replaces a file that differs it asks,
// a copy that takes a while shows how far it is, and Cancel then stops it.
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

public:
    platform::Label Label2;  // how far a long copy is
    platform::Timer Timer1;  // shows the progress of a copy that takes a while

    bool Copying() const { return copy_.Pending(); }

protected:
    // The one place a file is copied (host paths), run on the work service's
    // thread; handed over by value, since the dialog may close meanwhile.
    using FileCopyCall = std::function<void(const QString& source, const QString& destination,
                                            platform::Existing existing, const platform::CopyWatch& watch)>;
    virtual FileCopyCall FileCopy() const;

private:
    // What one copy carries from its start to its end.
    struct Run {
        explicit Run(QString sourcePath) : path(std::move(sourcePath)) {}
        QString path;  // the source as the main window names it
        QString source;
        QString destination;  // host paths
        std::int64_t total = 0;
        std::shared_ptr<std::atomic<std::int64_t>> done = std::make_shared<std::atomic<std::int64_t>>(0);
        int ticks = 0;
    };

    void design();
    void CopySelectedFile();
    void CopyShownFile();
    // Copies with "Copying..." as the caption meanwhile, and reports the outcome.
    void CopyAndReport(const QString& source, const QString& destination);
    // After the look at the destination: copy, ask first, or nothing to write.
    void Checked(const platform::CopyCheck& check);
    void AskAndCopy(const platform::CopyCheck& check);
    void StartCopy(platform::Existing existing);
    void Timer1_Timer();
    // Ends the copy: the caption back and the progress gone.
    void End();
    void Completed();
    void Failed(const platform::Error& error);
    void SaveCopyPath() const;

    std::optional<Run> run_;
    platform::Job copy_;
};

}  // namespace copy
