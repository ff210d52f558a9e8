#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace platform {

// The memory the system can still give without swapping (MemAvailable),
// or none when it does not say.
std::optional<std::int64_t> AvailableMemory();

// Whether memory is short for keeping drawings made ahead: less than this is
// left for what the user asks for next.
inline constexpr std::int64_t kShortMemory = std::int64_t{512} << 20;
bool MemoryIsShort();

// Where MemoryIsShort() reads the memory available: AvailableMemory() unless
// a test puts its own in its place (an empty one puts it back).
void ReadMemoryFrom(std::function<std::optional<std::int64_t>()> available);

}  // namespace platform
