/*
 * Loads the desktop module from the program's folder once, through its exported entry function,
 * and hands that same module to every later call.
 */
#include <string>

#include "app/desktop_module.h"
#include "app/messages.h"
#include "platform/library/shared_library.h"
#include "platform/session/session.h"

namespace app {

DesktopModule& LoadDesktopModule() {
  // A throwing initialiser leaves this static unset, so the next call tries the load again.
  static DesktopModule* module = [] {
    const std::string path = (platform::ProgramFolder() / kDesktopModuleFile).string();
    try {
      // Never closed: Qt's objects live to the end of the process.
      const platform::SharedLibrary library(path);
      DesktopModule* (*entry)() = nullptr;
      library.Resolve(entry, kDesktopModuleEntry);
      return entry();
    } catch (const platform::LibraryError& e) {
      throw Failure(DesktopModuleNotLoadedText(path, e.reason()));
    }
  }();
  return *module;
}

}  // namespace app
