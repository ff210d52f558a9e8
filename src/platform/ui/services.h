#pragma once

#include "platform/picture_type/picture.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

class DriveTable;
class FileSystem;
class Form;
class RegistryApi;
class WorkService;

// Message box styles in use.
inline constexpr int vbOKOnly = 0;
inline constexpr int vbCritical = 16;

// A modal message box: returns once the user has answered.
class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    virtual void Show(const QString& text, int style, const QString& title) = 0;
    // A question with a button that carries `action` out, the default, and
    // Cancel; true when the user chose the action.
    virtual bool Confirm(const QString& text, const QString& action, const QString& title) = 0;
    // A question with one button per answer (the last one is Cancel, which
    // Escape and the close box also give); returns the answer's index.
    virtual int Ask(const QString& text, const QString& title, const QStringList& answers) = 0;
};

// The desktop's hand-off of a file, folder or address to its default handler.
// A null operation or parameters stands for the null pointer of the call.
class ShellService {
public:
    virtual ~ShellService() = default;
    virtual void ShellExecute(std::uintptr_t owner, const std::optional<QString>& operation, const QString& file,
                              const std::optional<QString>& parameters, const QString& directory, int showCommand) = 0;
    // Hands a file (a Windows path) to the program the desktop has for its
    // type other than this one; false, and nothing started, when there is none.
    virtual bool OpenWithAnother(const QString& file) = 0;
    // Puts a file on the clipboard as file managers read it (its address) and,
    // for those that paste pictures, as the picture given.
    virtual void PutOnClipboard(const QString& file, PicturePtr picture) = 0;
};

// One countdown that ticks every interval until stopped.
class TimerBackend {
public:
    virtual ~TimerBackend() = default;
    // Starts a fresh countdown (interval > 0).
    virtual void Start(int intervalMs) = 0;
    virtual void Stop() = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::unique_ptr<TimerBackend> CreateTimer(std::function<void()> onTick) = 0;
};

class ScreenService {
public:
    virtual ~ScreenService() = default;
    // The size of the screen `window` is on, which on a desk of several
    // screens need not be the primary one.
    virtual QSize SizeTwips(const Form& window) const = 0;
};

// Everything the forms need from outside; tests hand in replacements.
struct Services {
    DriveTable& drives;
    FileSystem& files;
    RegistryApi& registry;
    MessageBoxService& messages;
    ShellService& shell;
    Clock& clock;
    ScreenService& screen;
    WorkService& work;         // renders and other work kept off the GUI thread
    QString applicationTitle;  // the title of a message box that names none
};

// A message box; without a title it carries the application title.
void MsgBox(Services& services, const QString& text, int style = vbOKOnly, const QString& title = {});

}  // namespace platform
