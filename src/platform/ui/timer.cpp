/*
 * Keeps the backend's countdown in step with the interval and the enabled flag; each change that
 * matters goes through one restart.
 */
#include "platform/ui/timer.h"

#include "platform/core/error.h"

namespace platform {

Timer::Timer(Clock& clock, int intervalMs, bool enabled)
    : backend_(clock.CreateTimer([this] { Tick.RaiseFromUser(); })), interval_(intervalMs), enabled_(enabled) {
    restart();
}

void Timer::setInterval(int intervalMs) {
    // Checked before anything is stored, so a refused value leaves the interval and the countdown
    // as they were.
    if (intervalMs < 0 || intervalMs > 65535) throw Error("Invalid property value");
    interval_ = intervalMs;
    restart();
}

void Timer::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    restart();
}

void Timer::restart() {
    if (enabled_ && interval_ > 0) {
        backend_->Start(interval_);
    } else {
        backend_->Stop();
    }
}

}  // namespace platform
