#pragma once

#include "main_window/file_info.h"
#include "platform/files/folder_snapshots.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/list_controls.h"
#include "platform/picture/readable_kinds.h"
#include "platform/ui/services.h"
#include "platform/ui/timer.h"
#include "settings/registry2.h"

#include <QString>

#include <array>

namespace main_window {

inline const QString kAllReadable = QStringLiteral("ALL Readable Format");
inline const QString kFullPattern = platform::ReadablePattern();
// Entry 10 of the filter list: today's kinds, in the order the full pattern lists them.
inline const QString kModernPattern =
    QStringLiteral("*.png;*.jpeg;*.jpe;*.jfif;*.webp;*.tif;*.tiff;*.heic;*.heif;*.avif;*.jxl");
inline const QString kNotSupported =
    QStringLiteral("This File Type is not supported yet in this version or the file is not accessible!");

// The main window: browsing, the preview and its file information, the
// toolbar and the slide-show timer. Its controls are public because the other
// windows read and write them directly; their order here is their stored
// order, which decides their stacking.
class Form1 : public platform::Form {
public:
    explicit Form1(platform::Services& services);

    void Form_Load() override;
    void Form_resize() override;
    void ShowToolbar();
    void HideToolbar();

    void Combo1_Click();
    void Combo1_Change();
    void Dir1_Change();
    void Drive1_Change();
    void File1_Click();

    platform::Services& services;
    settings::Registry2 registry;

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
    Form1(platform::Services& services, const platform::FolderSnapshots::Hold& firstReads);
    void design();
    void placeValueColumn();
    std::array<platform::Control*, 10> toolbarControls();
    bool recoveringDrive_ = false;
};

}  // namespace main_window
