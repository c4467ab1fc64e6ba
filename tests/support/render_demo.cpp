// Renders the engine's test layout with real fonts, to look at its pages:
//   render_demo OUTPUT_DIR [ROWS]
// writes test.pdf, page-N.png (150 dpi) and page-N.txt (the display lists).
#include <charconv>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "platform/pdf/truetype.h"
#include "tests/support/gui.h"
#include "tests/support/render.h"
#include "tests/support/test_layout.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: render_demo OUTPUT_DIR [ROWS]\n");
    return 2;
  }
  const std::string dir = argv[1];
  int rows = 30;
  if (argc > 2) {
    const std::string_view arg = argv[2];
    // A value that does not parse leaves rows at 30, a leading number such as "12x" gives 12, and
    // a value of zero or less gives a report with no detail rows.
    std::from_chars(arg.data(), arg.data() + arg.size(), rows);
  }
  // Font measuring and painting onto images need a Qt GUI application, so it is set up before the
  // layout is built.
  support::EnsureGuiApplication();
  auto layout = report::testing::MakeTestLayout(std::make_shared<platform::FontFileMetrics>());
  auto data = report::testing::MakeRows(rows);
  report::Report& r = *layout->report;
  // The report reads its rows from data, which stays alive until main returns, after Run.
  r.set_data_source(data.get());
  // These labels carry no caption in the test layout, so they are filled in before Run lays out
  // the pages.
  r.label("Total").SetCaption("1.234,56");
  r.label("RecipientName").SetCaption("JOSÉ DA SILVA");
  r.label("Notes").SetCaption(
      "Notes wrap at spaces and hyphens inside their box; the lines that do not fit in its "
      "height are not printed at all, however many there are: one, two, three, four.");
  const report::Document doc = r.Run();
  // The first output failure stops all remaining writes and exits with 1; files already written
  // stay on disk.
  try {
    platform::WritePdfFile(doc, dir + "/test.pdf");
    for (const report::Page& page : doc.pages) {
      const std::string n = std::to_string(page.number());
      support::WritePng(doc, page, 150, dir + "/page-" + n + ".png");
      // The text dump of the page's display list, next to its picture.
      std::ofstream(dir + "/page-" + n + ".txt") << page.Dump();
    }
  } catch (const platform::OutputError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::printf("%zu pages\n", doc.pages.size());
  return 0;
}
