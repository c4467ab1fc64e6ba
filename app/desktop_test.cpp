#include "app/desktop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "tests/support/fake_desktop.h"

namespace app {
namespace {

using Shown = std::vector<std::string>;

class DesktopTest : public ::testing::Test {
 protected:
  DesktopTest() { std::filesystem::create_directories(folder_); }
  ~DesktopTest() override { std::filesystem::remove_all(folder_); }

  void Touch(const std::string& name) { std::ofstream(folder_ / name) << "picture bytes"; }

  std::filesystem::path folder_ =
      std::filesystem::temp_directory_path() / ("desktop_test_" + std::to_string(::getpid()));
  support::FakeDesktop module;
};

// The logo is loaded without a word: the output step says a logo that did
// not load, once per pass.
TEST_F(DesktopTest, LogoFromTheProgramFolder) {
  Touch("logo.wmf");
  Touch("bad.png");
  Touch("bad.emf");
  std::filesystem::create_directories(folder_ / "folder.bmp");
  module.metafile = report::RgbaImage{.width = 2, .height = 1, .pixels = {0xffffffff, 0xff000000}};
  Desktop desktop = module.Desktop(true, folder_);

  const Logo logo = desktop.LoadLogo("logo.wmf");
  ASSERT_TRUE(logo.picture);
  EXPECT_EQ(logo.picture->Describe(), "rgba 2x1");
  EXPECT_FALSE(logo.not_loaded);
  EXPECT_EQ(module.shown, Shown{"metafile wmf"});

  // No file: no logo, and nothing to say.
  module.shown.clear();
  for (const std::string name : {"", "missing.jpg", "folder.bmp", "LOGO.WMF"}) {
    const Logo none = desktop.LoadLogo(name);
    EXPECT_FALSE(none.picture) << name;
    EXPECT_FALSE(none.not_loaded) << name;
  }
  EXPECT_EQ(module.shown, Shown{});

  // A file that does not decode.
  EXPECT_FALSE(desktop.LoadLogo("bad.png").picture);
  EXPECT_TRUE(desktop.LoadLogo("bad.png").not_loaded);
  EXPECT_EQ(module.shown, Shown{});
  module.metafile.reset();
  const Logo bad_metafile = desktop.LoadLogo("bad.emf");
  EXPECT_FALSE(bad_metafile.picture);
  EXPECT_TRUE(bad_metafile.not_loaded);
  EXPECT_EQ(module.shown, Shown{"metafile emf"});
}

// Without a display nothing waits for a click and no GUI library is loaded
// for messages; a metafile logo is still drawn, and never by the module.
TEST_F(DesktopTest, WithoutDisplay) {
  Touch("logo.emf");
  module.metafile = report::RgbaImage{.width = 1, .height = 1, .pixels = {0xffffffff}};
  Desktop desktop = module.Desktop(false, folder_);
  desktop.Preload();
  ::testing::internal::CaptureStderr();
  desktop.Show(InvalidArgument());
  desktop.Show(FileNotFound("a\nb.ini"));
  desktop.KeepMainWindowOpen();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Danfe: Parâmetro Inválido\nDanfe: O Arquivo informado \"a b.ini\"  não existe\n");
  EXPECT_EQ(module.loads, 0);
  EXPECT_TRUE(desktop.LoadLogo("logo.emf").picture);
  EXPECT_EQ(module.shown, Shown{"metafile emf"});
  EXPECT_EQ(module.loads, 0);
}

// A module that does not load does not hide the message it was to show,
// also when the load was started ahead.
TEST_F(DesktopTest, ModuleThatDoesNotLoad) {
  Desktop desktop(
      []() -> DesktopModule& {
        throw Failure(DesktopModuleNotLoadedText("/opt/libdanfe-desktop.so", "no such file"));
      },
      true, folder_);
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
TEST_F(DesktopTest, ModuleLoadedAhead) {
  std::promise<void> go_on;
  std::shared_future<void> may_load = go_on.get_future().share();
  std::vector<std::thread::id> loaded_on;
  Desktop desktop(
      [&]() -> DesktopModule& {
        may_load.wait_for(std::chrono::seconds(10));
        loaded_on.push_back(std::this_thread::get_id());
        return module;
      },
      true, folder_);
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
