/*
 * Runs the program: the arguments after its name go to FormCreate with one Desktop, which also
 * serves the callback that prints the data file.
 */
#include <memory>
#include <string>
#include <vector>

#include "app/desktop.h"
#include "app/logo.h"
#include "app/output_step.h"
#include "app/run.h"
#include "platform/pdf/truetype.h"

int main(int argc, char** argv) {
  // With argc 0 the vector is empty.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  app::Desktop desktop;
  return app::FormCreate(args, desktop, [&](const invoice::IniFile& data_file) {
    app::ServerPrinting printing;
    app::PrintDanfe(data_file, app::LogoFolder(), desktop,
                    std::make_shared<platform::FontFileMetrics>(), printing);
  });
}
