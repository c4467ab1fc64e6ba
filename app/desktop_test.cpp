#include "app/desktop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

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

// A module that does not load does not hide the message it was to show.
TEST_F(DesktopTest, ModuleThatDoesNotLoad) {
  Desktop desktop(
      []() -> DesktopModule& {
        throw Failure(DesktopModuleNotLoadedText("/opt/libdanfe-desktop.so", "no such file"));
      },
      true, folder_);
  ::testing::internal::CaptureStderr();
  desktop.Show(LogoNotLoaded());
  desktop.KeepMainWindowOpen();
  const std::string not_loaded =
      "Não foi possível carregar a parte gráfica do programa (/opt/libdanfe-desktop.so): no such "
      "file\n";
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Erro: " + not_loaded + "Erro: Não foi possível carregar imagem, tipo inválido.\n" +
                "Danfe: " + not_loaded);
  EXPECT_THROW(desktop.RunPrintDialog(
                   1, [] { return std::string("Default"); }, "showSetup=S"),
               Failure);
}

}  // namespace
}  // namespace app
