// The sheets on the paper of real printers: queues made from the driver
// descriptions that Debian ships, each with the printable area its driver
// declares, and the very document each job sent, rendered by poppler.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace e2e {
namespace {

constexpr double kPixel = kInkTolerance;

// The example invoice (30 items) with the [Danfe] options given
// and the longest additional data the NF-e allows, so that its box reaches
// down to the foot of the sheet: three sheets in all.
std::string Invoice(const std::string& danfe_options) {
  std::ifstream in(SourceDir() / "examples/nota.ini", std::ios::binary);
  std::string file((std::istreambuf_iterator<char>(in)), {});
  const auto replace_line = [&file](const std::string& start, const std::string& by) {
    const size_t at = file.find("\n" + start);
    if (at == std::string::npos) throw std::runtime_error("no line " + start);
    const size_t end = file.find('\n', at + 1);
    file.replace(at + 1, end - at - 1, by);
  };
  replace_line("Exportar=S", danfe_options);
  std::string additional = "INICIO";
  while (additional.size() < 2047) additional += " OBSERVACAO COMPLEMENTAR DO CONTRIBUINTE";
  additional.resize(2047);
  replace_line("infCpl=", "infCpl=" + additional);
  return file;
}

PdfInk Union(const std::vector<PdfInk>& pages) {
  PdfInk all = pages.at(0);
  for (const PdfInk& page : pages) {
    all.left = std::min(all.left, page.left);
    all.top = std::min(all.top, page.top);
    all.right = std::max(all.right, page.right);
    all.bottom = std::max(all.bottom, page.bottom);
  }
  return all;
}

class PaperTest : public ::testing::Test {
 protected:
  struct Queue {
    const char* name;
    const char* model;
  };
  static constexpr Queue kQueues[] = {
      {"PDFCreator", "lsb/usr/cups-pdf/CUPS-PDF_opt.ppd"},
      {"Generic", "drv:///sample.drv/generic.ppd"},
      {"LaserJet", "drv:///hpcups.drv/hp-laserjet_p2035n-pcl3.ppd"},
      {"DeskJet", "drv:///hpcups.drv/hp-deskjet_2130_series.ppd"},
      {"Brother", "drv:///brlaser.drv/brl2320d.ppd"},
  };

  static void SetUpTestSuite() {
    if (::geteuid() != 0) return;
    cups_ = std::make_unique<PrivateCups>(std::vector<std::string>{}, "");
    for (const Queue& queue : kQueues) cups_->AddHeldQueue(queue.name, queue.model);
    // The sheets as designed: the same invoice into a PDF file.
    designed_dir_ = std::make_unique<TempDir>();
    const std::filesystem::path pdf = designed_dir_->path() / "designed.pdf";
    const auto file = designed_dir_->Write("nota.ini", Invoice("ArquivoPDF=" + pdf.string()));
    const Result r = Exec({DanfeBinary(), file.string()}, {{"DISPLAY", ""}});
    if (r.status != 0) throw std::runtime_error("the PDF file: " + r.err);
    std::ifstream in(pdf, std::ios::binary);
    designed_ = std::string(std::istreambuf_iterator<char>(in), {});
    designed_ink_ = PdfInkBoxes(pdf);
  }
  static void TearDownTestSuite() {
    cups_.reset();
    designed_dir_.reset();
  }
  void SetUp() override {
    if (!cups_) GTEST_SKIP() << "a private cupsd needs root";
  }

  // Prints the invoice with the options given, and returns the document
  // the server took, as a file.
  std::filesystem::path PrintAndTakeDocument(const std::string& options,
                                             const std::string& destination) {
    const auto file = dir_.Write("nota.ini", Invoice(options));
    const Result r = Exec({DanfeBinary(), file.string()}, {{"CUPS_SERVER", cups_->server()},
                                                           {"LPDEST", destination},
                                                           {"HOME", dir_.path().string()},
                                                           {"DISPLAY", ""}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return dir_.Write("sent.pdf", cups_->LastJobDocument());
  }

  static std::unique_ptr<PrivateCups> cups_;
  static std::unique_ptr<TempDir> designed_dir_;
  static std::string designed_;
  static std::vector<PdfInk> designed_ink_;
  TempDir dir_;
};

std::unique_ptr<PrivateCups> PaperTest::cups_;
std::unique_ptr<TempDir> PaperTest::designed_dir_;
std::string PaperTest::designed_;
std::vector<PdfInk> PaperTest::designed_ink_;

// Every queue gets all of every sheet inside the area its driver prints,
// on A4 asked for by name: as designed where it fits already, moved where a
// move is enough, shrunk as little as will do where the ink is wider or
// taller than the area; every sheet of a job the same way.
TEST_F(PaperTest, EveryPrinterPrintsTheWholeSheet) {
  enum class Fit { kAsDesigned, kMoved, kShrunk };
  struct Case {
    const char* queue;
    const char* options;
    Fit fit;
  };
  const Case cases[] = {
      // A PDF printer, found as "PDFCreator": no margins at all.
      {"PDFCreator", "Exportar=S", Fit::kAsDesigned},
      // 2.8 mm at the sides, 5.6 mm at the top: the frames fit.
      {"Brother", "LayoutIden=quirena", Fit::kAsDesigned},
      // 4.2 mm all round: 1.3 mm to the left.
      {"Generic", "LayoutIden=quirena", Fit::kMoved},
      // 6.35 mm at either side: 197.3 mm for the frames' 200 mm.
      {"LaserJet", "LayoutIden=quirena", Fit::kShrunk},
      // 14.5 mm at the bottom, and Letter as its default paper.
      {"DeskJet", "LayoutIden=quirena", Fit::kShrunk},
  };
  ASSERT_EQ(designed_ink_.size(), 3u);
  const PdfInk designed = Union(designed_ink_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.queue);
    const std::filesystem::path sent = PrintAndTakeDocument(c.options, c.queue);
    EXPECT_EQ(cups_->LastJobAttribute("media"), "iso_a4_210x297mm");
    const std::vector<PdfInk> pages = PdfInkBoxes(sent);
    ASSERT_EQ(pages.size(), designed_ink_.size());
    const PrintableArea area = PpdArea(cups_->QueuePpd(c.queue), "A4", pages[0].height);
    for (const PdfInk& page : pages) {
      // A4, whatever the queue's default paper.
      EXPECT_NEAR(page.width, 2100, kPixel);
      EXPECT_NEAR(page.height, 2970, kPixel);
      ExpectInsidePrintableArea(page, cups_->QueuePpd(c.queue), "A4");
    }
    std::ifstream in(sent, std::ios::binary);
    const bool same_bytes = std::string(std::istreambuf_iterator<char>(in), {}) == designed_;
    EXPECT_EQ(same_bytes, c.fit == Fit::kAsDesigned);
    // One scale and one move for every sheet.
    const PdfInk all = Union(pages);
    const double scale = (all.right - all.left) / (designed.right - designed.left);
    for (size_t i = 0; i < pages.size(); ++i) {
      EXPECT_NEAR(pages[i].left - all.left, (designed_ink_[i].left - designed.left) * scale,
                  kPixel);
      EXPECT_NEAR(pages[i].top - all.top, (designed_ink_[i].top - designed.top) * scale, kPixel);
    }
    switch (c.fit) {
      case Fit::kAsDesigned:
        break;
      case Fit::kMoved:
        EXPECT_NEAR(scale, 1, 0.001);
        EXPECT_GT(designed.right, area.right);
        break;
      case Fit::kShrunk: {
        // Never more than needed: the tighter direction fills its area,
        // to the libcups rounding of the driver's margins (0.1 mm).
        const double across = (area.right - area.left) / (designed.right - designed.left);
        const double down = (area.bottom - area.top) / (designed.bottom - designed.top);
        EXPECT_LT(scale, 0.995);
        EXPECT_NEAR(scale, std::min(across, down), 0.001);
        break;
      }
    }
  }
}

// Letter instead of A4, the sheets fitted into its area: a paper saved for
// the queue with lpoptions is asked for by its name; a printer whose paper
// list has no A4 keeps its own default paper, as before jobs asked for one.
TEST_F(PaperTest, AnotherPaperGetsTheSheetsFitted) {
  // As lpoptions -p Generic -o media=na_letter_8.5x11in saves it for the
  // user.
  std::filesystem::create_directories(dir_.path() / ".cups");
  std::ofstream(dir_.path() / ".cups/lpoptions") << "Dest Generic media=na_letter_8.5x11in\n";
  std::ifstream in(SourceDir() / "tests/cups/wide-margins.ppd");
  std::string letter_only;
  for (std::string line; std::getline(in, line);)
    if (line.find(" A4/") == std::string::npos) letter_only += line + "\n";
  cups_->AddHeldQueue("LetterOnly", dir_.Write("letter-only.ppd", letter_only).string());
  struct Case {
    const char* queue;
    const char* media;  // empty: none asked for, the printer's own
  };
  for (const Case& c : {Case{"Generic", "na_letter_8.5x11in"}, Case{"LetterOnly", ""}}) {
    SCOPED_TRACE(c.queue);
    const std::filesystem::path sent = PrintAndTakeDocument("LayoutIden=quirena", c.queue);
    EXPECT_EQ(cups_->LastJobAttribute("media"), c.media);
    for (const PdfInk& page : PdfInkBoxes(sent)) {
      EXPECT_NEAR(page.width, 2159, kPixel);
      EXPECT_NEAR(page.height, 2794, kPixel);
      ExpectInsidePrintableArea(page, cups_->QueuePpd(c.queue), "Letter");
    }
  }
}

// An IPP Everywhere printer announced on a network of the test's own, whose
// declared margins (12 mm) exceed the layout's: the job arrives fitted.
TEST(DriverlessPaperTest, ADriverlessPrinterGetsTheSheetFitted) {
  if (::geteuid() != 0) GTEST_SKIP() << "a private cupsd and network need root";
  for (const char* program : {"/usr/sbin/avahi-daemon", "/usr/sbin/ippeveprinter"})
    if (!std::filesystem::exists(program)) GTEST_SKIP() << "needs " << program;
  const TempDir dir;
  const auto file = dir.Write("nota.ini", Invoice("LayoutIden=quirena"));
  const std::filesystem::path network = dir.path() / "network";
  const std::filesystem::path ppd = SourceDir() / "tests/cups/wide-margins.ppd";
  const Result r =
      Exec({"/usr/bin/unshare", "--net", "--mount", "--propagation", "private", "/usr/bin/env",
            "bash", (SourceDir() / "tests/cups/driverless-printer").string(), network.string(),
            DanfeBinary(), file.string()},
           {{"LPDEST", "Balcao"},
            {"DRIVERLESS_PPD", ppd.string()},
            {"HOME", dir.path().string()},
            {"DISPLAY", ""}},
           120);
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::filesystem::path> pdfs;
  for (const auto& entry : std::filesystem::directory_iterator(network / "spool"))
    if (entry.path().extension() == ".pdf") pdfs.push_back(entry.path());
  ASSERT_EQ(pdfs.size(), 1u);
  const std::vector<PdfInk> pages = PdfInkBoxes(pdfs.front());
  ASSERT_EQ(pages.size(), 3u);
  for (const PdfInk& page : pages) {
    EXPECT_NEAR(page.width, 2100, kPixel);
    ExpectInsidePrintableArea(page, ppd, "A4");
  }
  // Shrunk to the 186 mm across that the printer prints, not less.
  EXPECT_NEAR(Union(pages).right - Union(pages).left, 2100 - 2 * 120, 2 * kPixel);
}

}  // namespace
}  // namespace e2e
