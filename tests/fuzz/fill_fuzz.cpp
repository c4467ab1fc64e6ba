// A whole DANFE from any data file: the fill steps and one report pass into
// display lists, measured with fixed metrics and without a device. The only
// failures allowed are a value that does not convert and an access key that
// is not numeric.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "danfe/danfe.h"
#include "danfe/output_choice.h"
#include "invoice/ini_reader.h"
#include "report/font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const invoice::IniFile ini =
      invoice::IniFile::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  // Counts that would make one input run for minutes say nothing new.
  if (ini.ReadInt("DadosNota", "num_itens_na_nota", 0) > 2000) return -1;
  danfe::Danfe danfe(std::make_shared<report::FixedFontMetrics>());
  try {
    danfe.Fill(ini, danfe::ChooseOutput(ini).output);
  } catch (const std::runtime_error&) {
    return 0;
  }
  const report::Document document = danfe.RunPass();
  for (const report::Page& page : document.pages) (void)page.Dump();
  return 0;
}
