#pragma once

#include "platform/ui/control.h"
#include "platform/ui/services.h"

#include <memory>

namespace platform {

// Ticks once per interval while enabled. An interval of 0 never ticks;
// enabling a disabled timer, or setting the interval while enabled, starts a
// fresh countdown; enabling one that runs leaves its countdown alone.
class Timer {
public:
    Timer(Clock& clock, int intervalMs, bool enabled);
    int Interval() const { return interval_; }
    // An interval outside 0..65535 raises Error.
    void setInterval(int intervalMs);
    bool Enabled() const { return enabled_; }
    void setEnabled(bool enabled);

    Event Tick;

private:
    void restart();
    std::unique_ptr<TimerBackend> backend_;
    int interval_;
    bool enabled_;
};

}  // namespace platform
