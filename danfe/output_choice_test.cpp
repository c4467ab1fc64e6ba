/*
 * Checks ChooseOutput on small data files, each case giving the file's text and the choice it must
 * lead to.
 */
#include "danfe/output_choice.h"

#include <gtest/gtest.h>

#include <string>

#include "invoice/ini_reader.h"

namespace danfe {
namespace {

TEST(OutputChoice, FromTheDanfeOptions) {
  // A path as long as a folder of the management system makes it, with the
  // data file's Windows-1252 letters.
  const std::string folder = "/var/spool/danfe/" + std::string(200, 'p') + "/";
  struct Case {
    std::string file;
    OutputChoice choice;
  };
  const OutputChoice preview{.output = Output::kPreview, .pdf_file = {}};
  const OutputChoice pdf_creator{.output = Output::kPdfCreator, .pdf_file = {}};
  const OutputChoice at_once{.output = Output::kDefaultPrinter, .pdf_file = {}};
  const OutputChoice dialog{.output = Output::kPrintDialog, .pdf_file = {}};
  // Section and key names match in any letter case ("[DANFE]", "preview"), but values act only
  // when exact: "Preview=s", "Exportar=Sim" and "LayoutIden=Quirena" do not act. An earlier option
  // wins over later ones, and an empty ArquivoPDF passes on to Exportar. The long path is written
  // with Windows-1252 letters and expected in pdf_file in UTF-8.
  const Case cases[] = {
      {"[Danfe]\nPreview=S\n", preview},
      {"[DANFE]\npreview=S\n", preview},
      {"[Danfe]\nPreview=S\nArquivoPDF=/tmp/a.pdf\nExportar=S\n", preview},
      {"[Danfe]\nPreview=s\nExportar=S\n", pdf_creator},
      {"[Danfe]\nArquivoPDF=" + folder + "nota\xE7\xE3o 1234.pdf\nExportar=S\n",
       {.output = Output::kPdfFile, .pdf_file = folder + "nota\xC3\xA7\xC3\xA3o 1234.pdf"}},
      {"[Danfe]\nArquivoPDF=\nExportar=S\n", pdf_creator},
      {"[Danfe]\nExportar=S\nLayoutIden=quirena\nshowSetup=N\n", pdf_creator},
      {"[Danfe]\nExportar=Sim\n", dialog},
      {"[Danfe]\nLayoutIden=quirena\nshowSetup=S\n", at_once},
      {"[Danfe]\nLayoutIden=Quirena\n", dialog},
      {"[Danfe]\nshowSetup=N\n", at_once},
      {"[Danfe]\nshowSetup=s\n", at_once},
      {"[Danfe]\nshowSetup=\n", at_once},
      {"[Danfe]\nshowSetup=S\n", dialog},
      {"[Danfe]\nPreview=\n", dialog},
      {"", dialog},
  };
  // Streaming the file text names the failing case.
  for (const Case& c : cases)
    EXPECT_EQ(ChooseOutput(invoice::IniFile::Parse(c.file)), c.choice) << c.file;
}

}  // namespace
}  // namespace danfe
