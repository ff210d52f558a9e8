/*
 * Ends a job by marking it over and requesting stop; assigning over a job cancels the old one
 * first.
 */
#include "platform/work/work.h"

namespace platform {

Job& Job::operator=(Job&& other) noexcept {
    if (this != &other) {
        Cancel();
        state_ = std::move(other.state_);
    }
    return *this;
}

void Job::Cancel() {
    if (!state_) return;
    state_->over = true;
    state_->stop.request_stop();
    state_.reset();
}

}  // namespace platform
