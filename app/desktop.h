#pragma once

#include <functional>
#include <future>
#include <optional>
#include <string>
#include <string_view>

#include "app/desktop_module.h"
#include "app/messages.h"
#include "platform/print/print_server.h"
#include "report/page.h"

namespace app {

// The program's side of the desktop's windows: the one place that decides
// what happens without a display. The module is loaded on the first call
// that needs it.
//
// Without a display (no DISPLAY or WAYLAND_DISPLAY) a message is the line
// "caption: text" on standard error, the main window is not shown, and an
// option that needs a window fails naming it instead of waiting.
class Desktop {
 public:
  // Gives the module, loading it on the first call; throws when it cannot
  // (and tries again on the next call).
  using ModuleLoader = std::function<DesktopModule&()>;

  // The program's own: libdanfe-desktop.so from the program's folder, on
  // the display that the environment names.
  Desktop();
  Desktop(ModuleLoader module, bool has_display);
  // Waits for a load that Preload started.
  ~Desktop();

  // With a display, starts loading the module on a thread of its own, for
  // a run that is going to show a window: the module's libraries load
  // while the program fills the sheets. A module that does not load is
  // reported by the call that needs it, as without Preload.
  void Preload();

  // Shows the message and returns when the user has read it. A module that
  // cannot be loaded does not hide the message: both go to standard error.
  void Show(const Message& message);
  // After a failed step: the empty main window until the user closes it.
  void KeepMainWindowOpen();
  // The print dialog for `pages` pages on the printers of `printers`, asked
  // for by the data file's `option`; see DesktopModule::RunPrintDialog.
  std::optional<platform::PrintRequest> RunPrintDialog(int pages,
                                                       platform::PrinterCatalog& printers,
                                                       std::string_view option);
  // The preview of `document`, asked for by `option`; a failed command of
  // the window is shown in a message box (`commands.failed` is set here).
  void RunPreview(const report::Document& document, platform::PreviewCommands commands,
                  std::string_view option);

 private:
  // The module, checked for a display first: an option that needs a
  // window fails without one.
  DesktopModule& WithWindows(std::string_view option);
  // The module, once a load that Preload started has ended.
  DesktopModule& Module();

  ModuleLoader module_;
  std::future<void> preload_;
  bool has_display_;
};

}  // namespace app
