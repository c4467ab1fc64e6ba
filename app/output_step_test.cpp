/*
 * Drives RunOutputStep and PrintDanfe against a fake desktop and FakePrinting that both append to
 * one log, module.shown, so each test compares the exact order of passes, server calls, windows
 * and jobs. Each run builds a three-sheet DANFE from a hundred items with fixed font metrics, and
 * its logo did not load, so the logo message marks every pass. The data file's [Danfe] section
 * picks the output, while `printers` and `removed`, copied into the fake before each run, shape
 * what the fake server finds.
 */
#include "app/output_step.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <tuple>

#include "app/logo.h"
#include "danfe/danfe.h"
#include "danfe/output_choice.h"
#include "encoding/ascii.h"
#include "invoice/ini_reader.h"
#include "report/font.h"
#include "tests/support/fake_desktop.h"

namespace app {
namespace {

using Calls = std::vector<std::string>;

// The print server and PDF files, writing down into the desktop's log.
struct FakePrinting : Printing, platform::PrinterCatalog {
  // Holds the log by reference, so the log must outlive this object.
  explicit FakePrinting(Calls& log) : calls(log) {}

  void Connect() override { calls.push_back("connect"); }
  platform::PrinterCatalog& Printers() override { return *this; }
  // Throws kNoDefaultPrinter when the list is empty, else names the first printer; the dialog logs
  // expect this call just before the dialog opens.
  std::string DefaultPrinter() override {
    calls.push_back("default printer");
    if (printers.empty())
      throw platform::PrintError(platform::PrintError::Kind::kNoDefaultPrinter, {});
    return printers.front();
  }
  std::vector<platform::PrinterEntry> Queues() override { return {}; }
  void FindPrinters(const std::function<void(const platform::PrinterEntry&, bool)>&,
                    platform::StopFlag&) override {}
  platform::PrinterCapabilities Capabilities(const std::string&) override { return {}; }
  // Matches the whole name without regard to ASCII case and returns the list's own spelling, or
  // empty: asking for PDFCreator among {"Laser", "PDFCreator2"} gives empty, so the print goes to
  // the default printer.
  std::string QueueNamed(const std::string& name) override {
    calls.push_back("queue " + name);
    for (const std::string& queue : printers)
      if (encoding::EqualIgnoringAsciiCase(queue, name)) return queue;
    return {};
  }
  // Fails with kPrinterMissing, naming the request's printer, when that name equals `removed` or
  // is a non-empty name absent from `printers`; an empty name passes the list check. A job that
  // goes through logs its range, printer, copies and the number of pages actually handed over.
  void Print(const report::Document& document, const platform::PrintRequest& r) override {
    if (r.printer == removed ||
        (!r.printer.empty() && std::ranges::find(printers, r.printer) == printers.end()))
      throw platform::PrintError(platform::PrintError::Kind::kPrinterMissing, r.printer);
    calls.push_back("print " + std::to_string(r.first_page) + "-" + std::to_string(r.last_page) +
                    " on " + (r.printer.empty() ? "default" : r.printer) + " x" +
                    std::to_string(r.copies) + " of " + std::to_string(document.pages.size()));
  }
  void WritePdfFile(const report::Document& document, const std::string& path) override {
    calls.push_back("pdf " + path + " of " + std::to_string(document.pages.size()));
  }

  Calls& calls;
  std::vector<std::string> printers = {"Default", "PDFCreator"};
  // A printer that went away after the list was fetched.
  std::string removed = "-";
};

// The logo message, which marks in the log where a pass is or once was.
const std::string kPass = "error: Erro: Não foi possível carregar imagem, tipo inválido.";

// A DANFE of three sheets whose [Danfe] section is `danfe_section`, output
// on the fake desktop for a run whose logo did not load.
class OutputStepTest : public ::testing::Test {
 protected:
  // Every dialog returns Chosen unless a test resets or edits dialog_choice.
  OutputStepTest() { module.dialog_choice = Chosen(); }

  // Two copies on Default with range 0-0, which RunOutputStep reads as no bound, so all three
  // sheets are kept: the log shows "print 0-0 on Default x2 of 3".
  static platform::PrintRequest Chosen() {
    return {.printer = "Default",
            .copies = 2,
            .first_page = 0,
            .last_page = 0,
            .landscape = false,
            .options = {},
            .paper = {}};
  }

  // Clears the log first, so each call returns only its own run's entries; has_display false gives
  // a desktop that cannot open windows.
  Calls Output(const std::string& danfe_section, bool has_display = true) {
    module.shown.clear();
    // A hundred items that the check after the run expects to fill three sheets.
    std::string file = danfe_section + "[DadosNota]\nnum_itens_na_nota=100\n";
    for (int i = 1; i <= 100; ++i)
      file += "[det nItem=" + std::to_string(i) + "]\ncProd=" + std::to_string(i) + "\nvUnCom=1\n";
    const invoice::IniFile data = invoice::IniFile::Parse(file);
    const danfe::OutputChoice output = danfe::ChooseOutput(data);
    danfe::Danfe danfe(std::make_shared<report::FixedFontMetrics>());
    danfe.Fill(data, output.output);
    Desktop desktop = module.Desktop(has_display);
    // Copies the fixture's printer list and removed name into the fake, so a test sets them before
    // calling Output.
    FakePrinting out(module.shown);
    out.printers = printers;
    out.removed = removed;
    // Passing true for logo_not_loaded makes the logo message appear before each pass and once
    // more before a print at once or the dialog; these are the kPass entries.
    RunOutputStep(output, danfe, true, desktop, out);
    // The first pass counted the sheets.
    EXPECT_EQ(danfe.total_sheets(), 3);
    return module.shown;
  }

  support::FakeDesktop module;
  std::vector<std::string> printers = {"Default", "PDFCreator"};
  std::string removed = "-";
};

// Maps each [Danfe] section to its expected log. The first kPass is always the counting pass; the
// PDFCreator and PDF file outputs have no extra message, so their second kPass is the pass that
// makes the sheets. Section and key names match in any case, and Exportar=Sim falls back to the
// dialog, as does an empty file.
TEST_F(OutputStepTest, DecisionTable) {
  struct Case {
    const char* file;
    Calls calls;
  };
  const Calls preview = {kPass, kPass, "preview 3 pages"};
  const Calls pdf_creator = {kPass, "queue PDFCreator", kPass, "print 1-3 on PDFCreator x1 of 3"};
  // Counting pass, the extra message, the connection before the pass, then the pass inside print
  // for sheets 1-3.
  const Calls at_once = {kPass, kPass, "connect", kPass, "print 1-3 on default x1 of 3"};
  // Counting pass, the extra message, the default printer look-up and the dialog over the three
  // counted sheets, then one pass for the chosen print.
  const Calls dialog = {kPass,
                        kPass,
                        "default printer",
                        "print dialog 1-3 on Default",
                        kPass,
                        "print 0-0 on Default x2 of 3"};
  const Case cases[] = {
      {"[Danfe]\nPreview=S\n", preview},
      {"[Danfe]\nPreview=S\nExportar=S\n", preview},
      {"[DANFE]\npreview=S\n", preview},
      {"[Danfe]\nExportar=S\n", pdf_creator},
      {"[Danfe]\nPreview=s\nExportar=S\nLayoutIden=quirena\n", pdf_creator},
      // A PDF file instead of printing: no printer, no dialog.
      {"[Danfe]\nArquivoPDF=/tmp/a b.pdf\n", {kPass, kPass, "pdf /tmp/a b.pdf of 3"}},
      {"[Danfe]\nArquivoPDF=/tmp/nota\xE7\xE3o.pdf\nExportar=S\n",
       {kPass, kPass, "pdf /tmp/nota\xC3\xA7\xC3\xA3o.pdf of 3"}},
      {"[Danfe]\nPreview=S\nArquivoPDF=/tmp/a.pdf\n", preview},
      {"[Danfe]\nArquivoPDF=\nExportar=S\n", pdf_creator},
      {"[Danfe]\nLayoutIden=quirena\nshowSetup=S\n", at_once},
      {"[Danfe]\nLayoutIden=Quirena\n", dialog},
      {"", dialog},
      {"[Danfe]\nshowSetup=S\n", dialog},
      {"[Danfe]\nshowSetup=N\n", at_once},
      {"[Danfe]\nshowSetup=s\n", at_once},
      {"[Danfe]\nshowSetup=\n", at_once},
      {"[Danfe]\nPreview=\nExportar=Sim\n", dialog},
  };
  // Output clears the log itself, so each case compares only its own run.
  for (const auto& c : cases) EXPECT_EQ(Output(c.file), c.calls) << c.file;
}

// With no choice RunPrintDialog returns nothing and RunOutputStep returns before any print pass,
// so the log stops at the dialog.
TEST_F(OutputStepTest, CancelledDialogPrintsNothing) {
  module.dialog_choice.reset();
  EXPECT_EQ(Output(""), (Calls{kPass, kPass, "default printer", "print dialog 1-3 on Default"}));
}

// The dialog's printer gone (not in the list, or removed while the dialog
// was open): nothing is printed, not even on the default printer. Printers
// without a default: no dialog to open.
TEST_F(OutputStepTest, DialogWithoutItsPrinter) {
  using Kind = platform::PrintError::Kind;
  struct Case {
    std::string chosen;
    std::string removed;
    std::vector<std::string> printers;
    Kind kind;
    std::string name;
    std::string last_call;
  };
  // Laser is not listed, so the fake's kPrinterMissing for the chosen name becomes kPrinterGone
  // after the pass is logged; Default listed but removed gives the same; an empty list makes the
  // default printer look-up throw kNoDefaultPrinter before any dialog, and that error is not
  // rewritten.
  const Case cases[] = {
      {"Laser", "-", {"Default", "PDFCreator"}, Kind::kPrinterGone, "Laser", kPass},
      {"Default", "Default", {"Default", "PDFCreator"}, Kind::kPrinterGone, "Default", kPass},
      {"Default", "-", {}, Kind::kNoDefaultPrinter, "", "default printer"},
  };
  // Each case sets the chosen printer, removed and printers afresh, since they persist in the
  // fixture between iterations.
  for (const Case& c : cases) {
    module.dialog_choice->printer = c.chosen;
    removed = c.removed;
    printers = c.printers;
    try {
      Output("");
      ADD_FAILURE() << "printed without the dialog's printer: " << c.chosen;
    } catch (const platform::PrintError& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.chosen;
      EXPECT_EQ(e.name(), c.name) << c.chosen;
      EXPECT_EQ(module.shown.back(), c.last_call) << c.chosen;
    }
  }
}

// "pdfcreator" matches as a whole name; "PDFCreator2" does not, so QueueNamed returns empty and
// the request keeps the default printer.
TEST_F(OutputStepTest, PdfCreatorIsFoundByWholeNameIgnoringCase) {
  printers = {"Laser", "pdfcreator"};
  EXPECT_EQ(Output("[Danfe]\nExportar=S\n").back(), "print 1-3 on pdfcreator x1 of 3");
  printers = {"Laser", "PDFCreator2"};
  EXPECT_EQ(Output("[Danfe]\nExportar=S\n").back(), "print 1-3 on default x1 of 3");
}

// The preview's print button prints a new pass as the window's request
// says; a failed command is shown and the window stays.
TEST_F(OutputStepTest, PreviewCommands) {
  // Plays the preview window: a print with PrintRequest{}, whose 0-0 range keeps every sheet, then
  // a failure handed back to be shown.
  module.in_preview = [](const platform::PreviewCommands& commands) {
    commands.print(platform::PrintRequest{});
    commands.failed(platform::PrintError(platform::PrintError::Kind::kPrinterStopped, "Laser"));
  };
  // The print makes one more pass, hence a third kPass, before the job; the failure then appears
  // as an error naming the printer.
  EXPECT_EQ(Output("[Danfe]\nPreview=S\n"),
            (Calls{kPass, kPass, "preview 3 pages", kPass, "print 0-0 on default x1 of 3",
                   "error: Danfe: A impressora \"Laser\" está parada; o DANFE não foi impresso"}));
}

// A logo file that does not decode is said once per pass, in the order of
// the windows, and the sheets go out without it.
TEST_F(OutputStepTest, LogoThatDoesNotLoadIsSaidOncePerPass) {
  // A folder per process id keeps runs in parallel processes apart; logo.png holds text that is
  // not an image, so loading it fails.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("output_step_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "logo.png") << "not a picture";
  struct Case {
    const char* file;
    Calls calls;
    const char* logo = "logo.png";
  };
  const Case cases[] = {
      {"[Danfe]\nPreview=S\n", {kPass, kPass, "preview 3 pages"}},
      {"[Danfe]\nExportar=S\n",
       {kPass, "queue PDFCreator", kPass, "print 1-3 on PDFCreator x1 of 3"}},
      {"[Danfe]\nArquivoPDF=/tmp/a.pdf\n", {kPass, kPass, "pdf /tmp/a.pdf of 3"}},
      {"[Danfe]\nshowSetup=N\n", {kPass, kPass, "connect", kPass, "print 1-3 on default x1 of 3"}},
      {"",
       {kPass, kPass, "default printer", "print dialog 1-3 on Default", kPass,
        "print 0-0 on Default x2 of 3"}},
      // No such file: no logo, and nothing to say.
      {"[Danfe]\nArquivoPDF=/tmp/a.pdf\n", {"pdf /tmp/a.pdf of 3"}, "missing.png"},
      {"", {"default printer", "print dialog 1-3 on Default", "print 0-0 on Default x2 of 3"}, ""},
  };
  // PrintDanfe also calls LookAhead and Preload, yet the expected logs match DecisionTable's: the
  // fake keeps Printing's empty LookAhead, and neither call adds an entry. A missing file or an
  // empty name loads no logo and raises no message, so those logs hold no kPass.
  for (const Case& c : cases) {
    std::string file =
        std::string(c.file) + "[DadosNota]\nNomeLogoDanfe=" + c.logo + "\nnum_itens_na_nota=100\n";
    for (int i = 1; i <= 100; ++i)
      file += "[det nItem=" + std::to_string(i) + "]\ncProd=" + std::to_string(i) + "\nvUnCom=1\n";
    module.shown.clear();
    Desktop desktop = module.Desktop();
    FakePrinting out(module.shown);
    PrintDanfe(invoice::IniFile::Parse(file), LogoFolder(folder), desktop,
               std::make_shared<report::FixedFontMetrics>(), out);
    EXPECT_EQ(module.shown, c.calls) << c.file << c.logo;
  }
  std::filesystem::remove_all(folder);
}

// Without a display the options that need a window fail after the passes
// before them, naming the option; the logo message goes to standard error.
TEST_F(OutputStepTest, WindowsWithoutDisplay) {
  // Both outputs write two messages first: the counting pass plus the preview's pass, or the
  // counting pass plus the dialog's extra message.
  const std::string no_display =
      " precisa de uma janela, mas não há tela gráfica (DISPLAY); nada foi impresso";
  for (const auto& [file, option, passes] :
       {std::tuple<std::string, std::string, size_t>{"[Danfe]\nPreview=S\n", "Preview=S", 2},
        {"", "showSetup=S", 2}}) {
    ::testing::internal::CaptureStderr();
    // Without a display the messages go to standard error instead of the log, so module.shown
    // stays empty.
    try {
      Output(file, false);
      ADD_FAILURE() << "a window without display";
    } catch (const Failure& e) {
      EXPECT_EQ(std::string(e.what()), "A opção " + option + no_display);
    }
    std::string said;
    for (size_t i = 0; i < passes; ++i)
      said += "Erro: Não foi possível carregar imagem, tipo inválido.\n";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), said);
    EXPECT_EQ(module.shown, Calls{});
  }
}

}  // namespace
}  // namespace app
