// The desktop module itself: libdanfe-desktop.so, loaded by the program
// when it first needs a window or a metafile picture.
#include "app/desktop_module.h"

#include "platform/desktop.h"
#include "platform/metafile.h"
#include "platform/printing.h"

namespace app {
namespace {

class QtDesktop : public DesktopModule {
 public:
  void ShowMessage(const std::string& caption, const std::string& text, bool error) override {
    platform::StartApplication();
    platform::ShowMessage(caption, text,
                          error ? platform::MessageIcon::kError : platform::MessageIcon::kNone);
  }
  void ShowMainWindowUntilClosed() override {
    platform::StartApplication();
    platform::ShowMainWindowUntilClosed();
  }
  std::optional<report::RgbaImage> DrawMetafile(const std::string& bytes,
                                                const std::string& extension) override {
    return platform::DrawMetafile(bytes, extension);
  }
  bool RunPrintDialog(platform::PrintRequest& request, int pages) override {
    platform::StartApplication();
    return platform::RunPrintDialog(request, pages);
  }
  void RunPreview(const report::Document& document,
                  const std::function<void(const platform::PrintRequest&)>& print,
                  const std::function<void(const std::exception&)>& show_failure) override {
    platform::StartApplication();
    platform::RunPreview(document, print, show_failure);
  }
};

}  // namespace
}  // namespace app

// The GUI application starts with the first window, dialog or metafile.
extern "C" __attribute__((visibility("default"))) app::DesktopModule* DanfeDesktopModule() {
  static app::QtDesktop* desktop = new app::QtDesktop;
  return desktop;
}
