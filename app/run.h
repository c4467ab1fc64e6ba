#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/messages.h"

namespace invoice {
class IniFile;
}

namespace app {

// What a run shows the user.
class Ui {
 public:
  virtual ~Ui() = default;
  // A message (app/messages.h), returning when the user has read it.
  virtual void Show(const Message& message) = 0;
  // After a failed step: the empty "DANFE" window, until the user closes it.
  virtual void KeepMainWindowOpen() = 0;
};

// Builds and outputs the DANFE from the open data file; throws on a failed step.
using PrintDanfeStep = std::function<void(const invoice::IniFile& data_file)>;

// The whole run: checks the argument and the file, applies the printing rule
// (only invoices without access key and protocol are printed) and calls
// print_danfe. Failures of print_danfe are shown in the error box. Returns
// the exit status.
int FormCreate(const std::vector<std::string>& args, Ui& ui, const PrintDanfeStep& print_danfe);

}  // namespace app
