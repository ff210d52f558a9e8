#pragma once

#include "platform/files/folder_reader.h"

#include <QHash>
#include <QMetaObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

namespace platform {

// Serves folder and file lists from folder reads. While a hold is out, each
// folder is read once, its sub-folders sorted once and its files matched and
// sorted once per pattern: every list refreshed meanwhile sees the same
// snapshot, and a failed read fails every list the same way. The snapshots are
// dropped when the last hold goes, and whenever the GUI thread waits for
// events (a message box), since the user may change folders meanwhile.
// Without a hold every call reads afresh. For the GUI thread only.
class FolderSnapshots {
public:
    class Hold {
    public:
        explicit Hold(FolderSnapshots& owner);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        FolderSnapshots& owner_;
    };

    FolderSnapshots() = default;
    FolderSnapshots(const FolderSnapshots&) = delete;
    FolderSnapshots& operator=(const FolderSnapshots&) = delete;

    // Whether the folder can be read: under a hold, whether its snapshot was.
    bool Readable(const QString& hostFolder);
    // Raise Error when the folder cannot be read.
    QStringList Folders(const QString& hostFolder);
    QStringList Files(const QString& hostFolder, const QString& pattern);

private:
    struct Read {
        std::optional<FolderSnapshot> snapshot;
        std::string error;  // when the read failed
        std::optional<QStringList> folders;
        QHash<QString, QStringList> files;  // by pattern
    };
    Read& read(const QString& hostFolder);  // while held
    void take();
    void release();

    int holds_ = 0;
    QHash<QString, Read> reads_;
    QMetaObject::Connection waitWatch_;
};

}  // namespace platform
