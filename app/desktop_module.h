#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/printing.h"
#include "report/page.h"
#include "report/picture.h"

namespace app {

// Windows and metafile pictures: everything of the program that needs the
// GUI libraries. It lives in a module of its own, libdanfe-desktop.so beside
// the program, loaded on first use, so that a run that needs none of it (a
// PDF file, messages without a display) does not pay for loading them.
// Texts are UTF-8; failures are exceptions with facts, worded by the
// program (app/messages.h).
class DesktopModule {
 public:
  virtual ~DesktopModule() = default;

  // See platform/desktop.h.
  virtual void ShowMessage(const std::string& caption, const std::string& text, bool error) = 0;
  virtual void ShowMainWindowUntilClosed() = 0;
  // See platform/metafile.h.
  virtual std::optional<report::RgbaImage> DrawMetafile(const std::string& bytes,
                                                        const std::string& extension) = 0;
  // See platform/printing.h.
  virtual bool RunPrintDialog(platform::PrintRequest& request, int pages) = 0;
  virtual void RunPreview(const report::Document& document,
                          const std::function<void(const platform::PrintRequest&)>& print,
                          const std::function<void(const std::exception&)>& show_failure) = 0;
};

// The module's file name, and the name of the function it exports:
// extern "C" DesktopModule* DanfeDesktopModule(), which returns the module,
// alive to the end of the process. The GUI application starts with the
// first window, dialog or metafile.
inline constexpr const char* kDesktopModuleFile = "libdanfe-desktop.so";
inline constexpr const char* kDesktopModuleEntry = "DanfeDesktopModule";

// The module, loaded from the program's folder on the first call. Throws
// std::runtime_error when it cannot be loaded.
DesktopModule& Desktop();

}  // namespace app
