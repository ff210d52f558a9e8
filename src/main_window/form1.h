#pragma once

#include "browse/browse_model.h"
#include "main_window/file_info.h"
#include "main_window/shown_picture.h"
#include "platform/files/folder_watcher.h"
#include "platform/files/mount_table.h"
#include "platform/picture/readable_kinds.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/services.h"
#include "platform/ui/timer.h"
#include "platform/work/work.h"
#include "settings/registry2.h"

#include <QString>

#include <array>
#include <functional>
#include <vector>

namespace main_window {

inline const QString kAllReadable = QStringLiteral("ALL Readable Format");
inline const QString kFullPattern = platform::ReadablePattern();
// Entry 10 of the filter list: today's kinds, in the order the full pattern lists them.
inline const QString kModernPattern =
    QStringLiteral("*.png;*.jpeg;*.jpe;*.jfif;*.webp;*.tif;*.tiff;*.heic;*.heif;*.hif;*.avif;*.jxl");
inline const QString kNotSupported =
    QStringLiteral("This File Type is not supported yet in this version or the file is not accessible!");

// The main window: browsing, the preview and its file information, the
// toolbar and the slide-show timer. Its controls are public because the other
// windows read and write them directly; their order here is their stored
// order, which decides their stacking.
class Form1 : public platform::Form {
public:
    explicit Form1(platform::Services& desktop);

    void Form_Load() override;
    void Form_resize() override;
    void ShowToolbar();
    void HideToolbar();

    void Combo1_Click();
    void Combo1_Change();
    void Dir1_Change();
    void Drive1_Change();
    void File1_Click();
    // Drops the picture a click is still loading, for whatever replaces or
    // empties the preview (a refresh, the start of a show).
    void AbandonPreview();

    // From now on the lists follow the folder shown on disk, through the
    // watcher, which reports to this window from then on and must not once
    // the window is gone: names added, removed or rewritten
    // show within a moment, and nothing of a refresh happens (the selection,
    // the preview and the filter stay). A show keeps the list it started with.
    void FollowFolder(platform::FolderWatcher& watcher);
    // Previews the previewed file again, once it has been written anew: the
    // old picture and labels stay until the new ones are in; a file that no
    // longer loads leaves the preview empty, quietly, since no user asked.
    void ReloadPreview();
    // From now on the drive list follows the host's mounts (the table reports
    // to this window from then on): media mounted appear, media unmounted
    // leave, the letters listed never change, and the drive shown going away
    // takes the path of a drive not ready (after the show, when one runs).
    void FollowDrives(platform::MountTable& mounts);
    // A drawing of the previewed picture (here or in another window) failed,
    // as it does when its file changed since it was loaded: the file is
    // previewed again, once per picture clicked or written anew.
    void PreviewRenderFailed();

    // What a shown picture's file information takes once the picture is in
    // Image1, step by step: the pixel size, the fit, the caption naming the
    // file, the size and the date, read from `file` (a path, or a bare name
    // in the current folder). The preview stops at the first step that fails;
    // the slide show goes on after each.
    std::vector<std::function<void()>> FileInformationSteps(const QString& name, const QString& file);

    platform::Services& services;
    settings::Registry2 registry;
    // The browse the windows share: File1's listing, the selection, the shown
    // picture (Image1 is written from it) and the show's phase.
    browse::BrowseModel browse;

    // The controls other subsystems read or write, and what they hold:
    //   Label4    the size text; non-empty exactly while a file is previewed (full screen, edit, copy test it)
    //   Label5    the date text; Label6 the pixel-size text (the slide show writes both for its pictures)
    //   Label7    "Started" while a slide show exists
    //   Label8    the full path of the picture the show displays, "error" after a failed slide; edit and copy prefer it
    //   Label9    that picture's file name, the name the copy dialog copies it under
    //   Label11   the show's interval in milliseconds as decimal text (the speed dialog writes it, Run reads it)
    //   File1     the folder and the selected name: the previewed file of edit and copy
    //   File2     the show's playlist: File1's folder and pattern, its entries marked by Run
    //   Dir1      the folder shown (the open-folder command; the show refreshes it)
    //   Image1    the preview picture (the full-screen viewer takes it; the show puts its slides there)
    //   Picture1  the preview box: its inner size fits the slides, its empty picture empties Image1
    //   Picture4  the error picture a slide that fails shows
    //   Timer1    the slide-show clock
    //   Image7    Play, and Image8 Pause: one place, the show swaps them
    //   Image2    its visibility is the toolbar's state (the logo's toggle reads it)
    // While a show runs it disables Combo1, Dir1, Drive1, File1, File2 and Image4.
    platform::Frame Frame3;
    platform::Frame Frame4;
    platform::Image Image6;
    platform::Image Image11;
    platform::Image Image10;
    platform::Image Image9;
    platform::Image Image8;
    platform::Image Image7;
    platform::Image Image12;
    platform::Image Image2;
    platform::Image Image3;
    platform::Image Image5;
    platform::Image Image4;
    platform::PictureBox Picture1;
    platform::PictureBox Picture4;
    platform::Timer Timer1;
    platform::Label Label9;
    platform::Label Label8;
    platform::Label Label7;
    platform::Image Image1;
    platform::Frame Frame1;
    platform::Frame Frame2;
    platform::Label Label6;
    platform::Label Label5;
    platform::Label Label4;
    platform::Label Label3;
    platform::Label Label2;
    platform::Label Label1;
    platform::ComboBox Combo1;
    platform::DirListBox Dir1;
    platform::FileListBox File1;
    platform::DriveListBox Drive1;
    platform::FileListBox File2;
    platform::Label Label11;

private:
    void design();
    void placeValueColumn();
    std::array<platform::Control*, 10> toolbarControls();
    void ShowNoFile();
    void LoadPreview(const QString& path, std::function<void(const platform::Error&)> failed);
    void PreviewArrived(const QString& path, ShownPicture shown,
                        const std::function<void(const platform::Error&)>& failed);
    void PreviewFailed(const platform::Error& error);
    void FolderChanged(const std::vector<platform::FolderChange>& changes);
    void ListingFollowed(const browse::BrowseModel::ListingEdit& edit);
    void FileRewritten(const QString& name);
    void MountsChanged();
    void LeaveDriveGone();
    bool recoveringDrive_ = false;
    platform::Job previewLoad_;  // the clicked picture, loading
    browse::Notice<>::Subscription showsPicture_;
    browse::Notice<browse::BrowseModel::ListingEdit>::Subscription writesLists_;
    browse::Notice<QString>::Subscription reloads_;
    browse::Notice<>::Subscription movesWatch_;
    platform::FolderWatcher* watcher_ = nullptr;
    platform::MountTable* mounts_ = nullptr;
    browse::Notice<>::Subscription leavesDriveAfterShow_;
    bool reloadedForRender_ = false;  // once per picture previewed
};

}  // namespace main_window
