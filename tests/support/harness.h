#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/source_dir.h"

namespace e2e {

// A folder of its own under the system's temporary folder, removed at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path Write(const std::string& name, const std::string& bytes) const;

 private:
  std::filesystem::path path_;
};

struct Result {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

// Runs a program (no shell) with extra environment variables; "" as a value
// removes the variable. Standard input is empty. Killed after timeout_s.
Result Exec(const std::vector<std::string>& argv,
            const std::map<std::string, std::string>& env = {}, int timeout_s = 60);

// The program under test.
std::string DanfeBinary();
// Copies the program, its desktop module and its metafile helper into
// `folder` (a program of its own, beside a logo, say); returns the copy's
// path.
std::string CopyProgram(const std::filesystem::path& folder);
using support::SourceDir;

// Who may make jobs on a private CUPS server and read their attributes.
enum class JobPolicy {
  kAnyone,
  // Authenticated users only, as a shared desktop server asks: a local
  // user's peer credential on the socket answers, without a password.
  kPeerCredential,
  // Authenticated users only, by password (Basic).
  kPassword,
};

// A private CUPS server with its own queues, each a CUPS-PDF printer writing
// into its own folder. Needs root.
// Whether this machine's cupsd can refuse the peer credential of a local
// user (CUPS 2.4.2 can; 2.4.10 has no switch for it).
bool CupsdCanRefusePeerCredentials();

class PrivateCups {
 public:
  // Queues to create; the one named in default_queue becomes the default.
  // With two_sided, every queue offers two-sided printing.
  PrivateCups(const std::vector<std::string>& queues, const std::string& default_queue,
              bool two_sided = false, JobPolicy policy = JobPolicy::kAnyone);
  ~PrivateCups();
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  const std::string& server() const { return socket_; }
  // Waits until no job is pending, then lists the PDFs of the queue.
  std::vector<std::filesystem::path> Pdfs(const std::string& queue) const;
  void WaitForJobs() const;
  // Removes every PDF written so far.
  void Clear() const;
  // An attribute of the newest job the server knows, as text ("" when the
  // job does not have it); what the print system itself was told.
  std::string LastJobAttribute(const std::string& attribute) const;

  // The IPP operations the server answered since ForgetOperations, in
  // order, as its access log names them ("Create-Job").
  std::vector<std::string> Operations() const;
  void ForgetOperations() const;

  // A queue on file:/dev/null made from a driver description as Debian
  // ships it (MODEL as lpinfo -m names it: "drv:///sample.drv/generic.ppd";
  // or the path of a PPD file),
  // whose jobs are held: no driver runs, and the document of each job stays
  // as it was sent. Such jobs are never completed: a server with one is no
  // server for Pdfs(), WaitForJobs() or Clear().
  void AddHeldQueue(const std::string& name, const std::string& model,
                    bool make_default = false) const;
  // The document of the newest job, byte for byte as the server took it.
  std::string LastJobDocument() const;
  // The queue's driver description as the server keeps it.
  std::filesystem::path QueuePpd(const std::string& queue) const;

 private:
  TempDir dir_;
  std::string socket_;
  std::vector<std::string> queues_;
};

// A 1 x 1 GIF of one black pixel, for a logo: Qt reads GIF but does not
// write it.
std::string BlackGif();

// A test suite sharing one private print server: started before the suite's
// first test with the queues the suite names, stopped after its last. Every
// test is skipped without root and starts with empty queues.
//   static void SetUpTestSuite() { StartPrintServer({"PDFCreator"}, "PDFCreator"); }
class PrintServerTest : public ::testing::Test {
 protected:
  static void StartPrintServer(const std::vector<std::string>& queues,
                               const std::string& default_queue);
  static void TearDownTestSuite() { cups_.reset(); }
  void SetUp() override;
  static const PrivateCups& cups() { return *cups_; }

 private:
  static std::unique_ptr<PrivateCups> cups_;
};

// pdfinfo's fields and pdftotext's text of a PDF: laid out as on the
// sheet, or raw, in the order the PDF draws the text.
std::map<std::string, std::string> PdfInfo(const std::filesystem::path& pdf);
enum class TextOrder { kLayout, kRaw };
std::string PdfText(const std::filesystem::path& pdf, TextOrder order = TextOrder::kLayout);

// A word as pdftotext -bbox finds it on a page.
struct PdfWord {
  std::string text;                   // UTF-8
  double x_min, y_min, x_max, y_max;  // tenths of a millimetre from the top left
};
// The words of every page, in pdftotext's reading order.
std::vector<std::vector<PdfWord>> PdfWords(const std::filesystem::path& pdf);

// What a page of a PDF puts on paper, rendered by poppler: the page's size
// and the box of every pixel that is not white, both in tenths of a
// millimetre from the page's top-left corner. A page without ink has an
// empty box. Exact to one pixel at the resolution asked for.
struct PdfInk {
  double width = 0;
  double height = 0;
  bool any = false;
  double left = 0, top = 0, right = 0, bottom = 0;
};
std::vector<PdfInk> PdfInkBoxes(const std::filesystem::path& pdf, int dpi = 300);
// How far PdfInkBoxes at 300 dpi may be from the truth: one pixel, and half
// of one for a line as thin as the device draws it, in tenths of a
// millimetre.
inline constexpr double kInkTolerance = 254.0 / 300 * 1.5;

// A printable area, in tenths of a millimetre from the sheet's top-left
// corner.
struct PrintableArea {
  double left = 0, top = 0, right = 0, bottom = 0;
};
// The printable area that a driver description declares for `paper` ("A4",
// its *ImageableArea, in points from the paper's bottom-left corner), on a
// sheet `sheet_height` high laid on the paper from its bottom-left corner.
PrintableArea PpdArea(const std::filesystem::path& ppd, const std::string& paper,
                      double sheet_height);
// Expects the page's ink inside that area, to a pixel of PdfInkBoxes.
void ExpectInsidePrintableArea(const PdfInk& page, const std::filesystem::path& ppd,
                               const std::string& paper);

// A program running in the background, killed with its children when the
// handle goes.
class Background {
 public:
  Background(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env);
  ~Background();
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;
  // Waits for the program to end; its exit status, or -1 when it still runs
  // after timeout_s.
  int Wait(int timeout_s);
  bool running();

 private:
  int pid_ = -1;
  int status_ = -1;
};

// A virtual X server of its own for window tests.
class Xvfb {
 public:
  Xvfb();
  ~Xvfb();
  const std::string& display() const { return display_; }

 private:
  int pid_ = -1;
  std::string display_;
};

// The X window whose title matches the regular expression, waiting up to
// timeout_s; 0 when none appeared.
unsigned long FindWindow(const std::string& display, const std::string& title_regex,
                         int timeout_s = 20);
// Gives the window the keyboard and types the keys (xdotool key names).
void PressKeys(const std::string& display, unsigned long window, const std::string& keys);
// Asks the window to close, as a window manager's close button does.
void CloseWindow(const std::string& display, unsigned long window);
// After a failed step: presses OK on the error box "Danfe", then closes the
// empty main window "DANFE" that stays until the user closes it. False when
// either did not appear.
bool DismissErrorBoxAndMainWindow(const std::string& display);
// The window's _NET_WM_STATE atoms, as xprop shows them.
std::string WindowState(const std::string& display, unsigned long window);
// A PNG of the whole screen.
void Screenshot(const std::string& display, const std::filesystem::path& png);

// Where tests leave pictures for people to look at.
std::filesystem::path TestOutputDir();

}  // namespace e2e
