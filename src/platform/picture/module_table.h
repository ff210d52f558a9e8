#pragma once

#include <cstddef>
#include <filesystem>
#include <initializer_list>

namespace platform {

// The folder of the running program, where an installed program finds its
// modules (empty when it cannot be told).
std::filesystem::path ExecutableFolder();

// The module `file`, or null when it does not open; and its entry
// `entryName`, or null when it lacks it. A module that gave its table stays
// open for good: images it decoded free their pixels through it.
void* OpenModule(const std::filesystem::path& file);
void* ModuleEntry(void* module, const char* entryName);
void CloseModule(void* module);

// A module's table from the first of `files` whose entry gives one of the size
// this build expects (a module left from another build gives none); null when
// none does. Its libraries load then, and only then: call it where a picture
// of its kind is first decoded, off the GUI thread.
template <typename Table>
const Table* OpenModuleTable(std::initializer_list<std::filesystem::path> files, const char* entryName) {
    using Entry = const Table* (*)(std::size_t expectedSize);
    for (const std::filesystem::path& file : files) {
        void* module = OpenModule(file);
        if (!module) continue;
        const auto entry = reinterpret_cast<Entry>(ModuleEntry(module, entryName));
        if (const Table* table = entry ? entry(sizeof(Table)) : nullptr) return table;
        CloseModule(module);
    }
    return nullptr;
}

}  // namespace platform
