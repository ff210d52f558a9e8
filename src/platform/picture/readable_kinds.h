#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <string_view>

namespace platform {

// A file name the picture loader reads, with the desktop's media types for
// it, ";"-separated as a menu entry lists them.
struct ReadableKind {
    std::string_view pattern;
    std::string_view mimeTypes;

    QString patternText() const { return Text(pattern); }
    QStringList mimeTypeList() const { return Text(mimeTypes).split(u';', Qt::SkipEmptyParts); }

private:
    static QString Text(std::string_view text) {
        return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    }
};

// Every name the loader reads, in the order of the filter's full pattern. The
// menu entry's MimeType and the AppStream file's media types list exactly
// these types (the desktop-entry test holds them to this table), so a kind
// added here is offered to the file manager's "Open With" too.
inline constexpr std::array kReadableKinds = {
    ReadableKind{"*.bmp", "image/bmp;image/x-bmp"},
    ReadableKind{"*.gif", "image/gif"},
    ReadableKind{"*.jpg", "image/jpeg"},
    ReadableKind{"*.ico", "image/vnd.microsoft.icon;image/x-icon"},
    ReadableKind{"*.cur", "image/x-win-bitmap"},
    // The desktop's image/rle is the Utah raster format, which we do not read.
    ReadableKind{"*.Rle", ""},
    ReadableKind{"*.Dib", "image/bmp"},
    ReadableKind{"*.Wmf", "image/wmf;image/x-wmf"},
    ReadableKind{"*.Emf", "image/emf;image/x-emf"},
    ReadableKind{"*.png", "image/png"},
    ReadableKind{"*.jpeg", "image/jpeg"},
    ReadableKind{"*.jpe", "image/jpeg"},
    ReadableKind{"*.jfif", "image/jpeg"},
    ReadableKind{"*.webp", "image/webp"},
    ReadableKind{"*.tif", "image/tiff"},
    ReadableKind{"*.tiff", "image/tiff"},
    // image/heic is an alias of image/heif here, a type of its own on newer desktops.
    ReadableKind{"*.heic", "image/heif;image/heic"},
    ReadableKind{"*.heif", "image/heif"},
    // What cameras name their HEIF files; the desktop's image/heif covers it.
    ReadableKind{"*.hif", "image/heif"},
    ReadableKind{"*.avif", "image/avif"},
    ReadableKind{"*.jxl", "image/jxl"},
};

// The table's patterns joined by ";": what "ALL Readable Format" lists.
inline QString ReadablePattern() {
    QStringList patterns;
    for (const ReadableKind& kind : kReadableKinds) patterns << kind.patternText();
    return patterns.join(u';');
}

}  // namespace platform
