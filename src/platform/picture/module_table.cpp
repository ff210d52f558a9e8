#include "platform/picture/module_table.h"

#include <dlfcn.h>

#include <system_error>

namespace platform {

std::filesystem::path ExecutableFolder() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
}

void* OpenModule(const std::filesystem::path& file) { return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL); }

void* ModuleEntry(void* module, const char* entryName) { return dlsym(module, entryName); }

void CloseModule(void* module) { dlclose(module); }

}  // namespace platform
