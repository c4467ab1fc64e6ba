#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/desktop.h"

namespace invoice {
class IniFile;
}

namespace app {

// Builds and outputs the DANFE from the open data file; throws on a failed step.
using PrintDanfeStep = std::function<void(const invoice::IniFile& data_file)>;

// The whole run: checks the argument and the file, applies the printing rule
// (only invoices without access key and protocol are printed) and calls
// print_danfe. A failure of print_danfe is shown in the error box, and the
// empty main window stays until the user closes it. Returns the exit status
// (app/messages.h).
int FormCreate(const std::vector<std::string>& args, Desktop& desktop,
               const PrintDanfeStep& print_danfe);

}  // namespace app
