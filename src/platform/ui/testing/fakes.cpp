#include "platform/ui/testing/fakes.h"

#include <algorithm>

namespace platform::testing {

void RecordingMessageBox::Show(const QString& text, int style, const QString& title) {
    shown.push_back({text, style, title});
    if (actions_.empty()) return;
    // Taken off the queue before it runs, so a box opened by the action gets the next one.
    auto action = std::move(actions_.front());
    actions_.pop_front();
    action();
}

bool RecordingMessageBox::Confirm(const QString& text, const QString& action, const QString& title) {
    Show(text + u'\n' + action, kConfirm, title);
    if (answers.empty()) return true;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

int RecordingMessageBox::Ask(const QString& text, const QString& title, const QStringList& choices) {
    asked.push_back({text, title, choices});
    const qsizetype cancel = choices.size() - 1;
    if (choices_.empty()) return static_cast<int>(cancel);
    const qsizetype chosen = choices.indexOf(choices_.front());
    choices_.pop_front();
    return static_cast<int>(chosen < 0 ? cancel : chosen);
}

QStringList RecordingMessageBox::texts() const {
    QStringList result;
    for (const Shown& s : shown) result << s.text;
    return result;
}

class VirtualTimer : public TimerBackend {
public:
    VirtualTimer(VirtualClock& clock, std::function<void()> onTick) : clock_(clock) {
        entry_.onTick = std::move(onTick);
        clock_.timers_.push_back(&entry_);
    }
    ~VirtualTimer() override { std::erase(clock_.timers_, &entry_); }
    VirtualTimer(const VirtualTimer&) = delete;
    VirtualTimer& operator=(const VirtualTimer&) = delete;
    void Start(int intervalMs) override {
        entry_.interval = intervalMs;
        entry_.due = clock_.now_ + intervalMs;
    }
    void Stop() override { entry_.due = -1; }

private:
    VirtualClock& clock_;
    VirtualClock::Entry entry_;
};

std::unique_ptr<TimerBackend> VirtualClock::CreateTimer(std::function<void()> onTick) {
    return std::make_unique<VirtualTimer>(*this, std::move(onTick));
}

void VirtualClock::Advance(long long ms) {
    const long long end = now_ + ms;
    for (;;) {
        Entry* next = nullptr;
        for (Entry* entry : timers_) {
            // On a tie the strict comparison keeps the timer created first.
            if (entry->due >= 0 && entry->due <= end && (next == nullptr || entry->due < next->due)) next = entry;
        }
        if (next == nullptr) break;
        now_ = next->due;
        // Rescheduled before the tick runs, so a Start or Stop inside the tick has the last word.
        // With interval 600, Advance(1900) from 0 ticks at 600, 1200 and 1800, then rests at 1900.
        next->due += next->interval;
        auto tick = next->onTick;  // the tick may destroy or restart its timer
        tick();
    }
    now_ = end;
}

}  // namespace platform::testing
