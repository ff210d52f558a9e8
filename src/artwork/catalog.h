#pragma once

#include "artwork/artwork.h"

#include <QString>

#include <array>
#include <cstddef>

namespace artwork {

// One picture of the set: its file name stem, design size and how it is stored.
// Shared by the library and the program that draws the files.
struct Entry {
    Id id;
    const char* name;
    int width;
    int height;
    bool opaque;  // drawn on a solid background, saved without alpha
    bool jpeg;
};

inline constexpr std::array<Entry, 20> kCatalog{{
    {Id::AppIcon, "app-icon", 32, 32, false, false},
    {Id::Logo, "logo", 144, 30, true, false},
    {Id::About, "about", 16, 16, false, false},
    {Id::Cancel, "cancel", 16, 16, false, false},
    {Id::Speed, "speed", 16, 16, false, false},
    {Id::Run, "run", 14, 16, false, false},
    {Id::Pause, "pause", 16, 16, false, false},
    {Id::Play, "play", 16, 16, false, false},
    {Id::Copy, "copy", 17, 16, false, false},
    {Id::OpenFolder, "open-folder", 17, 16, false, false},
    {Id::FullScreen, "full-screen", 16, 16, false, false},
    {Id::Edit, "edit", 16, 16, false, false},
    {Id::ErrorPicture, "error-picture", 179, 36, true, false},
    {Id::HandMarker, "hand-marker", 32, 32, false, false},
    {Id::SpeedDialogIcon, "speed-dialog-icon", 32, 32, false, false},
    {Id::CopyDialogIcon, "copy-dialog-icon", 32, 32, false, false},
    {Id::CopyFolderPicture, "copy-folder", 20, 20, false, false},
    {Id::AboutDialogIcon, "about-dialog-icon", 32, 32, false, false},
    {Id::HomePageButton, "home-page-button", 40, 35, true, false},
    {Id::ProductPicture, "product", 123, 190, true, true},
}};

constexpr bool CatalogInIdOrder() {
    for (std::size_t i = 0; i < kCatalog.size(); ++i) {
        if (static_cast<std::size_t>(kCatalog[i].id) != i) return false;
    }
    return true;
}
static_assert(CatalogInIdOrder(), "kCatalog is indexed by Id");

// "name.png", "name@2x.png" (scale 2), or ".jpg" for the JPEG pictures.
inline QString FileName(const Entry& entry, int scale) {
    return QString::fromLatin1(entry.name) + (scale == 2 ? "@2x" : "") + (entry.jpeg ? ".jpg" : ".png");
}

inline QString AppIconFileName(int size) { return QStringLiteral("app-icon-%1.png").arg(size); }

// The extra square sizes of the application icon for desktop menus and launchers.
inline constexpr std::array<int, 7> kAppIconSizes{16, 22, 24, 48, 64, 128, 256};

}  // namespace artwork
