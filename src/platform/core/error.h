#pragma once

#include <stdexcept>

namespace platform {

// What a failing toolkit, file or picture operation raises in the calling
// handler; the handler decides whether to recover, skip or let it pass.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace platform
