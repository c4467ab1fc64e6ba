#include "app/logo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace app {
namespace {

using Drawn = std::vector<std::string>;

class LogoTest : public ::testing::Test {
 protected:
  LogoTest() { std::filesystem::create_directories(folder_); }
  ~LogoTest() override { std::filesystem::remove_all(folder_); }

  void Touch(const std::string& name) { std::ofstream(folder_ / name) << "picture bytes"; }

  // The folder, its metafiles drawn as `metafile` and written down in `drawn`.
  LogoFolder Folder() {
    return LogoFolder(folder_, [this](const std::string&, const std::string& extension) {
      drawn.push_back(extension);
      return metafile;
    });
  }

  std::filesystem::path folder_ =
      std::filesystem::temp_directory_path() / ("logo_test_" + std::to_string(::getpid()));
  // What a metafile draws as; empty when it does not decode.
  std::optional<report::RgbaImage> metafile;
  Drawn drawn;
};

// The logo is loaded without a word: the output step says a logo that did
// not load, once per pass.
TEST_F(LogoTest, LogoFromTheFolder) {
  Touch("logo.wmf");
  Touch("bad.png");
  Touch("bad.emf");
  std::filesystem::create_directories(folder_ / "folder.bmp");
  metafile = report::RgbaImage{.width = 2, .height = 1, .pixels = {0xffffffff, 0xff000000}};
  const LogoFolder logos = Folder();

  const Logo logo = logos.Load("logo.wmf");
  ASSERT_TRUE(logo.picture);
  EXPECT_EQ(logo.picture->Describe(), "rgba 2x1");
  EXPECT_FALSE(logo.not_loaded);
  EXPECT_EQ(drawn, Drawn{"wmf"});

  // No file: no logo, and nothing to say.
  drawn.clear();
  for (const std::string name : {"", "missing.jpg", "folder.bmp", "LOGO.WMF"}) {
    const Logo none = logos.Load(name);
    EXPECT_FALSE(none.picture) << name;
    EXPECT_FALSE(none.not_loaded) << name;
  }
  EXPECT_EQ(drawn, Drawn{});

  // A file that does not decode.
  EXPECT_FALSE(logos.Load("bad.png").picture);
  EXPECT_TRUE(logos.Load("bad.png").not_loaded);
  EXPECT_EQ(drawn, Drawn{});
  metafile.reset();
  const Logo bad_metafile = logos.Load("bad.emf");
  EXPECT_FALSE(bad_metafile.picture);
  EXPECT_TRUE(bad_metafile.not_loaded);
  EXPECT_EQ(drawn, Drawn{"emf"});
}

}  // namespace
}  // namespace app
