#include "platform/core/memory.h"

#include <cstdio>
#include <utility>

namespace platform {

namespace {

std::function<std::optional<std::int64_t>()>& MemorySource() {
    static std::function<std::optional<std::int64_t>()> source;
    return source;
}

}  // namespace

std::optional<std::int64_t> AvailableMemory() {
    std::FILE* file = std::fopen("/proc/meminfo", "re");
    if (file == nullptr) return std::nullopt;
    std::optional<std::int64_t> available;
    char line[256];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        long long kilobytes = 0;
        if (std::sscanf(line, "MemAvailable: %lld kB", &kilobytes) == 1) {
            available = static_cast<std::int64_t>(kilobytes) * 1024;
            break;
        }
    }
    std::fclose(file);
    return available;
}

bool MemoryIsShort() {
    const std::optional<std::int64_t> available = MemorySource() ? MemorySource()() : AvailableMemory();
    return available && *available < kShortMemory;
}

void ReadMemoryFrom(std::function<std::optional<std::int64_t>()> available) { MemorySource() = std::move(available); }

}  // namespace platform
