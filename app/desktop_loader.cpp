#include <dlfcn.h>

#include <filesystem>

#include "app/desktop_module.h"
#include "app/messages.h"

namespace app {

DesktopModule& LoadDesktopModule() {
  static DesktopModule* module = [] {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::string path = (exe.parent_path() / kDesktopModuleFile).string();
    // Loaded once and never closed: Qt's objects live to the end of the
    // process.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* entry = handle ? ::dlsym(handle, kDesktopModuleEntry) : nullptr;
    if (!entry) {
      const char* reason = ::dlerror();
      throw Failure(DesktopModuleNotLoadedText(path, reason ? reason : "?"));
    }
    return reinterpret_cast<DesktopModule* (*)()>(entry)();
  }();
  return *module;
}

}  // namespace app
