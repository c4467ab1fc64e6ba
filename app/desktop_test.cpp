#include "app/desktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/fake_desktop.h"

namespace app {
namespace {

using Shown = std::vector<std::string>;

// Without a display nothing waits for a click and no GUI library is loaded
// for messages.
TEST(DesktopTest, WithoutDisplay) {
  support::FakeDesktop module;
  Desktop desktop = module.Desktop(false);
  desktop.Preload();
  ::testing::internal::CaptureStderr();
  desktop.Show(InvalidArgument());
  desktop.Show(FileNotFound("a\nb.ini"));
  desktop.KeepMainWindowOpen();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Danfe: Parâmetro Inválido\nDanfe: O Arquivo informado \"a b.ini\"  não existe\n");
  EXPECT_EQ(module.loads, 0);
  EXPECT_EQ(module.shown, Shown{});
}

// A module that does not load does not hide the message it was to show,
// also when the load was started ahead.
TEST(DesktopTest, ModuleThatDoesNotLoad) {
  Desktop desktop(
      []() -> DesktopModule& {
        throw Failure(DesktopModuleNotLoadedText("/opt/libdanfe-desktop.so", "no such file"));
      },
      true);
  desktop.Preload();
  ::testing::internal::CaptureStderr();
  desktop.Show(LogoNotLoaded());
  desktop.KeepMainWindowOpen();
  const std::string not_loaded =
      "Não foi possível carregar a parte gráfica do programa (/opt/libdanfe-desktop.so): no such "
      "file\n";
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Erro: " + not_loaded + "Erro: Não foi possível carregar imagem, tipo inválido.\n" +
                "Danfe: " + not_loaded);
  support::OnePrinter printers("Default");
  EXPECT_THROW(desktop.RunPrintDialog(1, printers, "showSetup=S"), Failure);
}

// With a display, Preload loads the module on another thread while the
// program goes on; the window's call waits for that load and uses it.
TEST(DesktopTest, ModuleLoadedAhead) {
  support::FakeDesktop module;
  std::promise<void> go_on;
  std::shared_future<void> may_load = go_on.get_future().share();
  std::vector<std::thread::id> loaded_on;
  Desktop desktop(
      [&]() -> DesktopModule& {
        may_load.wait_for(std::chrono::seconds(10));
        loaded_on.push_back(std::this_thread::get_id());
        return module;
      },
      true);
  desktop.Preload();
  // Not waited for: the load is held until here (or, loading on this
  // thread, for ten seconds and then on the wrong thread).
  go_on.set_value();
  support::OnePrinter printers("Default");
  EXPECT_TRUE(desktop.RunPrintDialog(3, printers, "showSetup=S"));
  EXPECT_EQ(module.shown, Shown{"print dialog 1-3 on Default"});
  ASSERT_EQ(loaded_on.size(), 2u);
  EXPECT_NE(loaded_on[0], std::this_thread::get_id());
  EXPECT_EQ(loaded_on[1], std::this_thread::get_id());
}

}  // namespace
}  // namespace app
