/*
 * Tests FormCreate with a fake desktop and a stub step that logs "print danfe" before running an
 * optional body, so the log tells whether the DANFE was built and then what the desktop showed.
 * Files go into a per-process temporary folder that the fixture removes.
 */
#include "app/run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "invoice/error.h"
#include "invoice/ini_reader.h"
#include "tests/support/fake_desktop.h"

namespace app {
namespace {

class RunTest : public ::testing::Test {
 protected:
  RunTest() {
    dir_ = std::filesystem::temp_directory_path() / ("run_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  ~RunTest() override { std::filesystem::remove_all(dir_); }

  // Always the same nota.ini, written in binary mode, so each Write replaces the last file.
  std::string Write(const std::string& bytes) {
    const auto file = dir_ / "nota.ini";
    std::ofstream(file, std::ios::binary) << bytes;
    return file.string();
  }

  // Runs with the arguments; returns the exit status, and what was shown and
  // built in `log`.
  int Run(const std::vector<std::string>& args,
          const std::function<void(const invoice::IniFile&)>& step = {}) {
    log.clear();
    support::FakeDesktop module;
    Desktop desktop = module.Desktop();
    // The stub logs before calling `step`, so a throwing step still leaves "print danfe" ahead of
    // the error box.
    const int status = FormCreate(args, desktop, [&](const invoice::IniFile& data) {
      log.push_back("print danfe");
      if (step) step(data);
    });
    // Desktop entries come after the step's, in the order the desktop recorded them.
    for (auto& s : module.shown) log.push_back(s);
    return status;
  }

  std::filesystem::path dir_;
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

// Each bad argument exits with kExitBadArgument: none at all, an empty first argument even when a
// real file follows, a missing path, a folder, which is no regular file, and a relative path that
// does not exist.
TEST_F(RunTest, BadArguments) {
  EXPECT_EQ(Run({}), kExitBadArgument);
  EXPECT_EQ(log, (Log{"message: Danfe: Parâmetro Inválido"}));
  EXPECT_EQ(Run({"", Write("")}), kExitBadArgument);
  EXPECT_EQ(log, (Log{"message: Danfe: Parâmetro Inválido"}));
  EXPECT_EQ(Run({"/no/such/nota.ini"}), kExitBadArgument);
  EXPECT_EQ(log, (Log{"message: Danfe: O Arquivo informado \"/no/such/nota.ini\"  não existe"}));
  EXPECT_EQ(Run({dir_.string()}), kExitBadArgument);
  EXPECT_EQ(log,
            (Log{"message: Danfe: O Arquivo informado \"" + dir_.string() + "\"  não existe"}));
  EXPECT_EQ(Run({"relative path/ação.ini"}), kExitBadArgument);
  EXPECT_EQ(log,
            (Log{"message: Danfe: O Arquivo informado \"relative path/ação.ini\"  não existe"}));
}

// Section and key names match regardless of case; an empty ID or nProt still builds, while either
// value non-empty skips the build yet exits kExitOk. Only the first argument is read.
TEST_F(RunTest, PrintingRule) {
  struct Case {
    const char* file;
    bool built;
  };
  const Case cases[] = {
      {"", true},
      {"[CHAVEACESSO]\nID=\n", true},
      {"[chaveacesso]\nid=4324\n", false},
      {"[ProtocoloRecebimento]\nnProt=143240000012345\n", false},
      {"[CHAVEACESSO]\nID=\n[ProtocoloRecebimento]\nnProt=1\n", false},
      {"[ProtocoloRecebimento]\nnProt=\n", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run({Write(c.file), "ignored"}), kExitOk) << c.file;
    EXPECT_EQ(log, c.built ? Log{"print danfe"} : Log{}) << c.file;
  }
}

// A conversion error and a plain runtime_error both show in the error box with a period added,
// keep the main window, and exit kExitFailed.
TEST_F(RunTest, FailedStepShowsTheErrorBoxAndKeepsTheWindow) {
  const std::string file = Write("[ide]\nserie=\n");
  EXPECT_EQ(Run({file},
                [](const invoice::IniFile&) {
                  throw invoice::ConversionError(invoice::ConversionError::Kind::kNotInteger, "");
                }),
            kExitFailed);
  EXPECT_EQ(log,
            (Log{"print danfe", "error: Danfe: '' is not a valid integer value.", "main window"}));
  Run({file}, [](const invoice::IniFile&) { throw std::runtime_error("Barcode must be numeric"); });
  EXPECT_EQ(log, (Log{"print danfe", "error: Danfe: Barcode must be numeric.", "main window"}));
}

}  // namespace
}  // namespace app
