#pragma once

#include "platform/core/error.h"

#include <functional>
#include <vector>

namespace platform {

// Runs each step in turn; a step that fails runs onError (when given) and the
// next step follows, as a handler that carries on after a failing statement.
inline void ResumeNext(const std::vector<std::function<void()>>& steps, const std::function<void()>& onError = {}) {
    for (const auto& step : steps) {
        try {
            step();
        } catch (const Error&) {
            if (onError) onError();
        }
    }
}

}  // namespace platform
