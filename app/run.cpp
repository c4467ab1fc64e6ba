#include "app/run.h"

#include <exception>
#include <filesystem>

#include "invoice/ini_reader.h"

namespace app {

int FormCreate(const std::vector<std::string>& args, Desktop& desktop,
               const PrintDanfeStep& print_danfe) {
  if (args.empty() || args.front().empty()) {
    const Message message = InvalidArgument();
    desktop.Show(message);
    return *message.ends_run;
  }
  const std::string& path = args.front();
  // Only a regular file (or a link to one) counts: a folder does not, and a
  // pipe or a device would leave the run waiting for data.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    const Message message = FileNotFound(path);
    desktop.Show(message);
    return *message.ends_run;
  }
  try {
    const invoice::IniFile data_file = invoice::IniFile::Load(path);
    if (!data_file.ReadText("CHAVEACESSO", "ID", "").empty()) return kExitOk;
    if (!data_file.ReadText("ProtocoloRecebimento", "nProt", "").empty()) return kExitOk;
    print_danfe(data_file);
    return kExitOk;
  } catch (const std::exception& e) {
    const Message message = FailedStep(e);
    desktop.Show(message);
    desktop.KeepMainWindowOpen();
    return *message.ends_run;
  }
}

}  // namespace app
