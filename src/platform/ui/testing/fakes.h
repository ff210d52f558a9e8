#pragma once

#include "platform/ui/services.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace platform::testing {

// Records every message box; each one can run a scripted action while it is
// "open" (the modal wait), as a user acting then would.
class RecordingMessageBox : public MessageBoxService {
public:
    struct Shown {
        QString text;
        int style;
        QString title;
    };
    struct Asked {
        QString text;
        QString title;
        QStringList answers;
    };
    void Show(const QString& text, int style, const QString& title) override;
    // Recorded with the style kConfirm; answers with the next of `answers`,
    // or with the default button when none is left.
    bool Confirm(const QString& text, const QString& action, const QString& title) override;
    static constexpr int kConfirm = -1;
    std::deque<bool> answers;
    // Answers with the next scripted answer, or Cancel (the last) when none is left.
    int Ask(const QString& text, const QString& title, const QStringList& choices) override;
    // Runs while the next message box waits for OK.
    void WhileNextIsOpen(std::function<void()> action) { actions_.push_back(std::move(action)); }
    // The answer to give the next question, by its text ("&Replace").
    void AnswerNext(const QString& answer) { choices_.push_back(answer); }
    std::vector<Shown> shown;
    std::vector<Asked> asked;
    QStringList texts() const;

private:
    std::deque<std::function<void()>> actions_;
    std::deque<QString> choices_;
};

class RecordingShell : public ShellService {
public:
    struct Request {
        std::uintptr_t owner;
        std::optional<QString> operation;
        QString file;
        std::optional<QString> parameters;
        QString directory;
        int showCommand;
    };
    void ShellExecute(std::uintptr_t owner, const std::optional<QString>& operation, const QString& file,
                      const std::optional<QString>& parameters, const QString& directory, int showCommand) override {
        requests.push_back({owner, operation, file, parameters, directory, showCommand});
    }
    // Recorded in `elsewhere`; true while `anotherProgram` says there is one.
    bool OpenWithAnother(const QString& file) override {
        elsewhere.push_back(file);
        return anotherProgram;
    }
    void PutOnClipboard(const QString& file, PicturePtr picture) override {
        clipboard.push_back({file, std::move(picture)});
    }
    struct Clipped {
        QString file;
        PicturePtr picture;
    };
    std::vector<Request> requests;
    QStringList elsewhere;
    bool anotherProgram = true;
    std::vector<Clipped> clipboard;
};

// Time that moves only when a test says so; timers tick in time order.
class VirtualClock : public Clock {
public:
    std::unique_ptr<TimerBackend> CreateTimer(std::function<void()> onTick) override;
    // Moves time forward, running every tick that falls due on the way.
    void Advance(long long ms);
    long long Now() const { return now_; }

private:
    friend class VirtualTimer;
    struct Entry {
        std::function<void()> onTick;
        int interval = 0;
        long long due = -1;  // -1: stopped
    };
    std::vector<Entry*> timers_;
    long long now_ = 0;
};

// Every window is on a screen of one size, but those put on another.
class FixedScreen : public ScreenService {
public:
    explicit FixedScreen(QSize pixels) : pixels_(pixels) {}
    QSize SizeTwips(const Form& window) const override {
        const auto it = elsewhere_.find(&window);
        return (it != elsewhere_.end() ? it->second : pixels_) * 15;
    }
    // Puts the window on a screen of this size.
    void put(const Form& window, QSize pixels) { elsewhere_[&window] = pixels; }

private:
    QSize pixels_;
    std::map<const Form*, QSize> elsewhere_;
};

}  // namespace platform::testing
