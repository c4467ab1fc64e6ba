#pragma once

#include <exception>
#include <memory>
#include <optional>

#include "app/output_step.h"
#include "app/run.h"
#include "danfe/danfe.h"
#include "platform/print_server.h"

namespace invoice {
class IniFile;
}

namespace app {

// Messages and the main window on the real desktop, or on standard error
// without a display.
class DesktopUi : public Ui {
 public:
  void Show(const Message& message) override;
  void KeepMainWindowOpen() override;
};

// The emitter's logo from the program's folder, through the platform's
// picture readers: rasters in the program, metafiles in the desktop module.
class DesktopServices : public danfe::Services {
 public:
  std::filesystem::path ProgramFolder() override;
  report::Picture LoadPicture(const std::filesystem::path& path) override;
  void ShowLogoError() override;

 private:
  // The last file read and what came of it.
  struct Logo {
    std::filesystem::path path;
    std::optional<report::Picture> picture;
    std::exception_ptr error;
  };
  std::optional<Logo> logo_;
};

// The output step's operations on the filled DANFE: every call that needs
// pages runs a new report pass.
class DesktopOutput : public ReportOutput {
 public:
  explicit DesktopOutput(danfe::Danfe& danfe) : danfe_(danfe) {}

  int Prepare() override;
  void Preview() override;
  void Print(const PrintSettings& settings) override;
  bool PrinterSetup(PrintSettings& settings, int pages) override;
  std::vector<std::string> PrinterNames() override;
  void WritePdfFile(const std::string& path, int first_page, int last_page) override;

 private:
  platform::PrintServer& Server();

  danfe::Danfe& danfe_;
  // One connection to the print server for listing and printing, made anew
  // after the print dialog, which may stay open for long.
  std::unique_ptr<platform::PrintServer> server_;
  std::optional<std::vector<std::string>> printers_;
};

// Builds the DANFE from the data file and outputs it.
void PrintDanfe(const invoice::IniFile& data_file, danfe::Services& services,
                std::shared_ptr<const report::FontMetrics> metrics);

}  // namespace app
