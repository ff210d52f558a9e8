#include "slideshow/show_state.h"

#include "main_window/form1.h"
#include "platform/core/conversions.h"

#include <cstdint>
#include <optional>

namespace slideshow {

// Label7 tells whether a show exists (its design caption: not yet, before the
// start-up tick), the timer whether it advances. Play's visibility follows
// from these rather than deciding anything: it shows while paused, and still
// shows while running after Run was pressed during a pause.
State ShowState(const main_window::Form1& form) {
    const QString label = form.Label7.Caption();
    if (label == kStarted) return form.Timer1.Enabled() ? State::Running : State::Paused;
    return label == QStringLiteral("Label7") ? State::Armed : State::Idle;
}

int ShowInterval(const QString& text) {
    constexpr int fallback = 1500;
    const std::optional<double> number = platform::TextToNumber(text);
    if (!number || !(*number > 0 && *number < 65536)) return fallback;  // also keeps the rounding in range
    const std::int64_t whole = platform::RoundHalfEven(*number);
    return whole >= 1 && whole <= 65535 ? static_cast<int>(whole) : fallback;
}

}  // namespace slideshow
