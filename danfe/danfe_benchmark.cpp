// The DANFE's own costs, with the installed fonts: the fill steps, one report
// pass, the PDF of one page and the ink of every sheet, for invoices of 25,
// 1000 and 100000 items.
// Every third item's description wraps over several lines of the grid.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <stdexcept>

#include "danfe/danfe.h"
#include "danfe/test_invoice.h"
#include "invoice/ini_reader.h"
#include "platform/pdf/pdf.h"
#include "platform/pdf/truetype.h"

namespace {

invoice::IniFile Invoice(int items) {
  danfe::testing::InvoiceFile file;
  for (int i = 1; i <= items; ++i) {
    file.AddItem(danfe::testing::InvoiceFile::Code(i),
                 i % 3 == 0 ? "ARGAMASSA COLANTE AC-II 20 KG CINZA PARA PORCELANATO E "
                              "CER\xC2MICA EM \xC1REAS INTERNAS E EXTERNAS, SACO DE PAPEL KRAFT"
                            : "PARAFUSO SEXTAVADO ZINCADO 1/4 X 2 POL");
  }
  return file.Parse();
}

std::shared_ptr<const report::FontMetrics> Fonts() {
  return std::make_shared<platform::FontFileMetrics>();
}

// The fill on a freshly built DANFE: the dynamic labels emptied, the layout
// variant applied, every binding and the item table written.
void BM_Fill(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  const invoice::IniFile data = Invoice(items);
  const auto fonts = Fonts();
  for (auto _ : state) {
    state.PauseTiming();
    auto danfe = std::make_unique<danfe::Danfe>(fonts);
    state.ResumeTiming();
    danfe->Fill(data, danfe::Output::kPrintDialog);
    benchmark::DoNotOptimize(danfe->items().size());
    state.PauseTiming();
    danfe.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * items);
}

// One report pass of a filled DANFE: every page laid out again.
void BM_ReportPass(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  const invoice::IniFile data = Invoice(items);
  danfe::Danfe danfe(Fonts());
  danfe.Fill(data, danfe::Output::kPrintDialog);
  std::size_t pages = 0;
  for (auto _ : state) {
    const report::Document document = danfe.report().Run();
    pages = document.pages.size();
    benchmark::DoNotOptimize(pages);
  }
  state.counters["pages"] = static_cast<double>(pages);
  state.SetItemsProcessed(state.iterations() * items);
}

// The last page of the DANFE as a PDF file in memory, the font subsets
// embedded.
void BM_PdfPage(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  const invoice::IniFile data = Invoice(items);
  danfe::Danfe danfe(Fonts());
  danfe.Fill(data, danfe::Output::kPrintDialog);
  report::Document document = danfe.report().Run();
  document.pages.erase(document.pages.begin(), document.pages.end() - 1);
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = platform::PdfBytes(document).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// The ink of every sheet, which a print job to a printer with margins looks
// at to fit the sheets into them.
void BM_InkBox(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  const invoice::IniFile data = Invoice(items);
  danfe::Danfe danfe(Fonts());
  danfe.Fill(data, danfe::Output::kPrintDialog);
  const report::Document document = danfe.report().Run();
  for (auto _ : state) {
    std::optional<report::Box> ink = platform::InkBox(document);
    benchmark::DoNotOptimize(ink);
  }
  state.counters["pages"] = static_cast<double>(document.pages.size());
}

BENCHMARK(BM_Fill)->Arg(25)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportPass)->Arg(25)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfPage)->Arg(25)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InkBox)->Arg(25)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
