// The Debian package on this machine, as an integrator uses it: built by
// scripts/package, installed with apt, run from /usr/bin, removed again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::map<std::string, std::string> kApt = {{"DEBIAN_FRONTEND", "noninteractive"}};
const std::string kLock = "DPkg::Lock::Timeout=120";

bool Installed() {
  return Exec({"/usr/bin/dpkg-query", "-W", "-f=${db:Status-Abbrev}", "danfe"})
             .out.rfind("ii", 0) == 0;
}

// The package's paths as its archive lists them ("./usr/bin/danfe" ->
// "/usr/bin/danfe"), folders with a trailing slash.
std::vector<std::string> Contents(const fs::path& deb) {
  std::vector<std::string> paths;
  const Result names =
      Exec({"/bin/sh", "-c", "dpkg-deb --fsys-tarfile \"$0\" | tar -t", deb.string()});
  std::istringstream lines(names.out);
  for (std::string line; std::getline(lines, line);)
    if (line.size() > 1) paths.push_back(line.substr(1));
  return paths;
}

// The example invoice with one more [Danfe] option in its first line.
std::string ExampleWith(const std::string& option) {
  std::ifstream in("/usr/share/doc/danfe/examples/nota.ini", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::string text = bytes.str();
  const size_t section = text.find("[Danfe]");
  if (section == std::string::npos) return text;
  text.insert(text.find('\n', section) + 1, option + "\r\n");
  return text;
}

// Whether pdfimages lists a 1 x 1 picture, the logo (the barcode is larger).
bool HasOnePixelImage(const fs::path& pdf) {
  std::istringstream lines(Exec({"/usr/bin/pdfimages", "-list", pdf.string()}).out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string page, num, type, width, height;
    fields >> page >> num >> type >> width >> height;
    if (type == "image" && width == "1" && height == "1") return true;
  }
  return false;
}

// Whatever happens in the test, the package leaves the machine.
struct Uninstall {
  ~Uninstall() {
    if (Installed()) Exec({"/usr/bin/apt-get", "purge", "-y", "-o", kLock, "danfe"}, kApt, 300);
    std::error_code ec;
    fs::remove("/usr/lib/danfe/logo.gif", ec);
  }
};

TEST(PackageTest, InstallsRunsAndRemovesCleanly) {
  if (::geteuid() != 0) GTEST_SKIP() << "installing a package needs root";
  ASSERT_FALSE(Installed()) << "a danfe package is installed already; remove it first";

  // DANFE_PACKAGE names a package built elsewhere, such as on the other
  // Debian release, to install here instead of building one.
  std::string deb;
  if (const char* given = std::getenv("DANFE_PACKAGE"); given && *given) {
    deb = given;
  } else {
    const fs::path build = fs::path(PACKAGE_BUILD_DIR);
    const Result built =
        Exec({(SourceDir() / "scripts/package").string(), build.string()}, {}, 1200);
    ASSERT_EQ(built.status, 0) << built.out << built.err;
    deb = built.out.substr(0, built.out.find_last_not_of('\n') + 1);
    deb = deb.substr(deb.find_last_of('\n') + 1);
  }
  if (fs::path(deb).is_relative()) deb = (SourceDir() / deb).string();
  ASSERT_TRUE(fs::exists(deb)) << deb;
  EXPECT_EQ(fs::path(deb).filename().string().rfind("danfe_", 0), 0u);

  Uninstall uninstall;
  const Result installed =
      Exec({"/usr/bin/apt-get", "install", "-y", "--no-install-recommends", "-o", kLock, deb}, kApt,
           300);
  ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
  ASSERT_TRUE(Installed());
  EXPECT_EQ(fs::canonical("/usr/bin/danfe"), fs::path("/usr/lib/danfe/danfe"));
  EXPECT_TRUE(fs::exists("/usr/lib/danfe/libdanfe-desktop.so"));
  EXPECT_TRUE(fs::exists("/usr/lib/danfe/danfe-metafile"));
  EXPECT_TRUE(fs::exists("/usr/share/man/man1/danfe.1.gz"));

  // The logo is looked for in the program's real folder, not in /usr/bin.
  { std::ofstream("/usr/lib/danfe/logo.gif", std::ios::binary) << BlackGif(); }
  TempDir dir;
  const fs::path pdf = dir.path() / "nota.pdf";
  std::string invoice = ExampleWith("ArquivoPDF=" + pdf.string());
  const std::string no_logo = "NomeLogoDanfe=\r\n";
  ASSERT_NE(invoice.find(no_logo), std::string::npos);
  invoice.replace(invoice.find(no_logo), no_logo.size(), "NomeLogoDanfe=logo.gif\r\n");
  const Result to_file = Exec({"/usr/bin/danfe", dir.Write("nota.ini", invoice).string()},
                              {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
  EXPECT_EQ(to_file.status, 0) << to_file.err;
  EXPECT_EQ(to_file.err, "");
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(PdfInfo(pdf)["Title"], "DANFE");
  EXPECT_NE(PdfText(pdf).find("SEM VALOR FISCAL"), std::string::npos);
  EXPECT_TRUE(HasOnePixelImage(pdf)) << "no logo in the PDF";
  fs::remove("/usr/lib/danfe/logo.gif");

  {
    PrivateCups cups({"PDFCreator", "Default"}, "Default");
    const Result exported =
        Exec({"/usr/bin/danfe", dir.Write("export.ini", ExampleWith("Exportar=S")).string()},
             {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"CUPS_SERVER", cups.server()}});
    EXPECT_EQ(exported.status, 0) << exported.err;
    const auto printed = cups.Pdfs("PDFCreator");
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_NE(PdfText(printed[0]).find("SEM VALOR FISCAL"), std::string::npos);
    EXPECT_TRUE(cups.Pdfs("Default").empty());
  }

  const std::vector<std::string> contents = Contents(deb);
  ASSERT_FALSE(contents.empty());
  const Result removed = Exec({"/usr/bin/apt-get", "purge", "-y", "-o", kLock, "danfe"}, kApt, 300);
  ASSERT_EQ(removed.status, 0) << removed.out << removed.err;
  EXPECT_FALSE(Installed());
  EXPECT_EQ(Exec({"/usr/bin/dpkg-query", "-W", "danfe"}).status, 1) << "dpkg still knows danfe";
  // Every file and link is gone, and the folders that were the package's own.
  for (const std::string& path : contents) {
    if (path.back() != '/') {
      EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path << " is left";
    }
  }
  for (const char* folder : {"/usr/lib/danfe", "/usr/share/doc/danfe"})
    EXPECT_FALSE(fs::exists(folder)) << folder << " is left";
}

}  // namespace
}  // namespace e2e
