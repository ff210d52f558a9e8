#pragma once

#include "platform/ui/services.h"

namespace platform {

class DriveTable;

// Qt's modal message box.
class QtMessageBoxService : public MessageBoxService {
public:
    void Show(const QString& text, int style, const QString& title) override;
    bool Confirm(const QString& text, const QString& action, const QString& title) override;
    int Ask(const QString& text, const QString& title, const QStringList& answers) override;
};

// Hands files, folders and addresses to the desktop's default handler
// (xdg-open), or a file to the other program the desktop has for its type;
// detached, the path as one argument and never through a shell.
class DesktopShell : public ShellService {
public:
    explicit DesktopShell(const DriveTable& drives) : drives_(drives) {}
    void ShellExecute(std::uintptr_t owner, const std::optional<QString>& operation, const QString& file,
                      const std::optional<QString>& parameters, const QString& directory, int showCommand) override;
    bool OpenWithAnother(const QString& file) override;
    void PutOnClipboard(const QString& file, PicturePtr picture) override;

private:
    const DriveTable& drives_;
};

// Precise Qt timers.
class QtClock : public Clock {
public:
    std::unique_ptr<TimerBackend> CreateTimer(std::function<void()> onTick) override;
};

class QtScreen : public ScreenService {
public:
    QSize SizeTwips(const Form& window) const override;
};

}  // namespace platform
