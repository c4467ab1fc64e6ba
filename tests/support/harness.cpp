/*
 * Test helpers for end-to-end runs of the program: Exec and Background start programs with the
 * test's own environment, changed by a map, and Exec collects their output within a timeout.
 * PrivateCups drives a cupsd of its own through the private-cupsd script, reads its access log,
 * spool and IPP job list, and collects the PDFs that its queues write; PrintServerTest shares one
 * such server across a fixture. The pdfinfo, pdftotext and pdftoppm tools turn those PDFs into
 * fields, words and ink boxes, measured in tenths of a millimetre. Xvfb, xdotool and Xlib start a
 * display, find windows, press keys and close windows.
 */
#include "tests/support/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <utility>
// Xlib, to close windows the way a window manager does.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cups/cups.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <thread>

// Environment starts from this process's own variables.
extern char** environ;

namespace e2e {
namespace {

// Added to the pid in TempDir names, so that two directories made by the same process get
// different paths.
int counter = 0;

// The pointers point into `strings`, which must outlive the result and must not change size. The
// final nullptr ends the array, as execve requires.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Variables in `env` are set over the inherited ones, and an empty value removes the variable:
// {"DISPLAY", ""} starts the program with no DISPLAY at all. Inherited entries without '=' are
// dropped. The map sorts the result by name.
std::vector<std::string> Environment(const std::map<std::string, std::string>& env) {
  std::map<std::string, std::string> merged;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const size_t eq = entry.find('=');
    if (eq != std::string::npos) merged[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [k, v] : env) {
    if (v.empty()) {
      merged.erase(k);
    } else {
      merged[k] = v;
    }
  }
  std::vector<std::string> out;
  for (const auto& [k, v] : merged) out.push_back(k + "=" + v);
  return out;
}

// Strips trailing newlines and spaces but only leading spaces: " 42 \n" becomes "42".
std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

}  // namespace

// The name is danfe_e2e_<pid>_<n>. Removing first clears what a finished process with the same pid
// left behind.
TempDir::TempDir() {
  path_ = std::filesystem::temp_directory_path() /
          ("danfe_e2e_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

// The error_code overload keeps a failed removal from throwing out of the destructor.
TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

// Replaces any file of that name. A failed write is not reported.
std::filesystem::path TempDir::Write(const std::string& name, const std::string& bytes) const {
  const auto file = path_ / name;
  std::ofstream(file, std::ios::binary) << bytes;
  return file;
}

// argv[0] must be a path, because execve does not search PATH. stdin reads /dev/null, and stdout
// and stderr are captured separately. The status is the exit code, or 128 plus the signal number,
// and 127 when exec itself failed.
Result Exec(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
            int timeout_s) {
  int out_pipe[2];
  int err_pipe[2];
  // Close-on-exec: a program started at the same time from another thread
  // must not hold these pipes open, or this read would wait for it to end.
  if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe");
  // Built before fork, so the child only calls dup2, close, setpgid and execve.
  std::vector<std::string> env_strings = Environment(env);
  auto envp = Pointers(env_strings);
  std::vector<std::string> args = argv;
  auto argp = Pointers(args);

  const pid_t pid = ::fork();
  if (pid == 0) {
    // A process group of its own lets the timeout kill reach everything the program started.
    const int null_in = ::open("/dev/null", O_RDONLY);
    ::dup2(null_in, 0);
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    ::setpgid(0, 0);
    ::execve(argp[0], argp.data(), envp.data());
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  Result result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
  // Both pipes are drained together, so a program that fills one pipe is never blocked while the
  // other is read.
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  int open_fds = 2;
  bool killed = false;
  while (open_fds > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    // When the deadline passes, the whole group gets SIGKILL and whatever was read so far is kept.
    if (left <= 0) {
      ::kill(-pid, SIGKILL);
      killed = true;
      break;
    }
    // Each wait lasts at most 1 s, so the deadline is checked again even when the program writes
    // nothing.
    if (::poll(fds, 2, static_cast<int>(std::min<long long>(left, 1000))) < 0) break;
    for (int i = 0; i < 2; ++i) {
      // POLLHUP is included so that a closed pipe is seen; the read then returns 0 and that pipe
      // is dropped from the count.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_fds;
      } else {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
      }
    }
  }
  // Only pipes that were still open at the timeout get here.
  for (auto& f : fds)
    if (f.fd >= 0) ::close(f.fd);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (killed) result.err += "\n[killed after timeout]";
  return result;
}

// A path fixed when the tests are built.
std::string DanfeBinary() { return DANFE_BINARY_PATH; }

// Copies the program, its desktop library and its metafile helper into `folder`. copy_file throws
// when a file of that name is already there.
std::string CopyProgram(const std::filesystem::path& folder) {
  const std::filesystem::path program(DanfeBinary());
  for (const std::string helper : {"libdanfe-desktop.so", "danfe-metafile"}) {
    std::filesystem::copy_file(program.parent_path() / helper, folder / helper);
  }
  std::filesystem::copy_file(program, folder / "danfe");
  return (folder / "danfe").string();
}

// Runs cupsd's configuration test (-t) on files that set PeerCred off. The answer is true unless
// cupsd reports the directive as unknown.
bool CupsdCanRefusePeerCredentials() {
  const TempDir dir;
  const auto files = dir.Write("cups-files.conf", "PeerCred off\n");
  const auto conf = dir.Write("cupsd.conf", "");
  const Result check = Exec({"/usr/sbin/cupsd", "-t", "-c", conf.string(), "-s", files.string()});
  return (check.out + check.err).find("Unknown directive PeerCred") == std::string::npos;
}

// The script's start command prints the server's socket on stdout, and that becomes socket_. The
// authentication word is "peer", "password", or empty for no policy. Each queue is added with
// "default" or "-", and the first failure throws with the script's stderr.
PrivateCups::PrivateCups(const std::vector<std::string>& queues, const std::string& default_queue,
                         bool two_sided, JobPolicy policy)
    : queues_(queues) {
  const std::string script = (SourceDir() / "tests/cups/private-cupsd").string();
  const char* authentication = policy == JobPolicy::kPeerCredential ? "peer"
                               : policy == JobPolicy::kPassword     ? "password"
                                                                    : "";
  const Result started =
      Exec({"/usr/bin/env", "bash", script, "start", dir_.path().string(), "none", authentication});
  if (started.status != 0) throw std::runtime_error("cupsd did not start: " + started.err);
  socket_ = Trim(started.out);
  for (const std::string& queue : queues) {
    const Result added =
        Exec({"/usr/bin/env", "bash", script, "queue", dir_.path().string(), queue,
              queue == default_queue ? "default" : "-", two_sided ? "two-sided" : ""});
    if (added.status != 0) throw std::runtime_error("queue " + queue + ": " + added.err);
  }
}

// The Exec result is ignored, so a failed stop never throws from the destructor.
PrivateCups::~PrivateCups() {
  Exec({"/usr/bin/env", "bash", (SourceDir() / "tests/cups/private-cupsd").string(), "stop",
        dir_.path().string()});
}

void PrivateCups::AddHeldQueue(const std::string& name, const std::string& model,
                               bool make_default) const {
  const Result added =
      Exec({"/usr/bin/env", "bash", (SourceDir() / "tests/cups/private-cupsd").string(),
            "held-queue", dir_.path().string(), name, model, make_default ? "default" : "-"});
  if (added.status != 0) throw std::runtime_error("queue " + name + ": " + added.err);
}

// With the sample line, the last space comes before "successful-ok" and the one before it comes
// before "CUPS-Get-Printers", so "CUPS-Get-Printers" is collected. Lines whose operation field is
// "-" are skipped.
std::vector<std::string> PrivateCups::Operations() const {
  // A line ends in the operation and its status:
  //   localhost - - [date] "POST / HTTP/1.1" 200 150 CUPS-Get-Printers successful-ok
  std::ifstream log(dir_.path() / "log/access_log");
  std::vector<std::string> operations;
  for (std::string line; std::getline(log, line);) {
    const size_t status = line.rfind(' ');
    if (status == std::string::npos || status == 0) continue;
    // status - 1 cannot underflow, because status == 0 was skipped above.
    const size_t operation = line.rfind(' ', status - 1);
    if (operation == std::string::npos) continue;
    const std::string name = line.substr(operation + 1, status - operation - 1);
    if (name != "-") operations.push_back(name);
  }
  return operations;
}

// Truncates the log, so that Operations only reports requests made after this call.
void PrivateCups::ForgetOperations() const {
  std::ofstream(dir_.path() / "log/access_log", std::ios::trunc);
}

// The spool file is "d" followed by the job id padded to five digits, then "-001": job 7 gives
// d00007-001, and job 123456 gives d123456-001.
std::string PrivateCups::LastJobDocument() const {
  const std::string id = LastJobAttribute("job-id");
  if (id.empty()) throw std::runtime_error("the server has no job");
  std::string name = "d" + std::string(id.size() < 5 ? 5 - id.size() : 0, '0') + id + "-001";
  std::ifstream in(dir_.path() / "spool" / name, std::ios::binary);
  if (!in) throw std::runtime_error("job " + id + " has no document " + name);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::filesystem::path PrivateCups::QueuePpd(const std::string& queue) const {
  return dir_.path() / "ppd" / (queue + ".ppd");
}

// Asks lpstat every 100 ms for up to 60 s and returns once it succeeds with no unfinished job
// listed. Otherwise it throws.
void PrivateCups::WaitForJobs() const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    const Result jobs = Exec({"/usr/bin/lpstat", "-h", socket_, "-W", "not-completed", "-o"});
    if (jobs.status == 0 && Trim(jobs.out).empty()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  throw std::runtime_error("print jobs did not complete");
}

// Waits first, so that the PDFs of earlier jobs are complete. A queue with no output folder yet
// gives an empty list, and the order follows the directory listing.
std::vector<std::filesystem::path> PrivateCups::Pdfs(const std::string& queue) const {
  WaitForJobs();
  std::vector<std::filesystem::path> pdfs;
  const auto folder = dir_.path() / "out" / queue;
  if (!std::filesystem::exists(folder)) return pdfs;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".pdf") pdfs.push_back(entry.path());
  return pdfs;
}

// Only the queues given to the constructor are cleared. Queues added with AddHeldQueue are not in
// queues_.
void PrivateCups::Clear() const {
  WaitForJobs();
  for (const auto& queue : queues_)
    for (const auto& pdf : Pdfs(queue)) std::filesystem::remove(pdf);
}

// Asks for every job, but only for job-id and `attribute`. The value returned is that of the job
// with the highest id, or empty when there are no jobs.
std::string PrivateCups::LastJobAttribute(const std::string& attribute) const {
  http_t* http = httpConnect2(socket_.c_str(), ippPort(), nullptr, AF_UNSPEC,
                              HTTP_ENCRYPTION_IF_REQUESTED, 1, 15000, nullptr);
  if (!http) throw std::runtime_error("cannot reach " + socket_);
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
  // The job's owner sees its private values (its name, say).
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  // Both requested names are only borrowed, so `attribute` must stay alive until the request is
  // sent.
  const char* wanted[] = {"job-id", attribute.c_str()};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr,
                wanted);
  ipp_t* response = cupsDoRequest(http, request, "/");
  httpClose(http);
  // One group of attributes per job, in the server's order.
  int newest = 0;
  std::string value;
  int job = 0;
  std::string text;
  // Closes one job's group of attributes and keeps its text if its id is the highest seen so far.
  auto end_of_job = [&] {
    if (job > newest) {
      newest = job;
      value = text;
    }
    job = 0;
    text.clear();
  };
  for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
    const char* name = ippGetName(a);
    // Attributes without a name, or outside the job group, separate one job's attributes from the
    // next.
    if (!name || ippGetGroupTag(a) != IPP_TAG_JOB) {
      end_of_job();
      continue;
    }
    if (std::string(name) == "job-id") job = ippGetInteger(a, 0);
    if (attribute == name) {
      char buffer[1024];
      // ippAttributeString cuts longer values to the 1024-byte buffer.
      ippAttributeString(a, buffer, sizeof buffer);
      text = buffer;
    }
  }
  // The last job's group has no separator after it.
  end_of_job();
  ippDelete(response);
  return value;
}

// A single server for every test in the fixture. It stays null when the fixture was started
// without root.
std::unique_ptr<PrivateCups> PrintServerTest::cups_;

void PrintServerTest::StartPrintServer(const std::vector<std::string>& queues,
                                       const std::string& default_queue) {
  if (::geteuid() == 0) cups_ = std::make_unique<PrivateCups>(queues, default_queue);
}

// Clearing the earlier tests' PDFs means each test only finds the output it made itself.
void PrintServerTest::SetUp() {
  if (!cups_) GTEST_SKIP() << "a private cupsd needs root";
  cups_->Clear();
}

// The length is passed explicitly because the bytes contain zeros, which would end a C string
// early.
std::string BlackGif() {
  return std::string(
      "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF"
      "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B",
      35);
}

// Each "Key: value" line of pdfinfo becomes one entry with the value trimmed: "Pages:          2"
// gives {"Pages", "2"}.
std::map<std::string, std::string> PdfInfo(const std::filesystem::path& pdf) {
  const Result info = Exec({"/usr/bin/pdfinfo", pdf.string()});
  std::map<std::string, std::string> fields;
  size_t start = 0;
  while (start < info.out.size()) {
    size_t end = info.out.find('\n', start);
    if (end == std::string::npos) end = info.out.size();
    const std::string line = info.out.substr(start, end - start);
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string value = Trim(line.substr(colon + 1));
    // Ghostscript writes the title as a literal string that pdfinfo shows
    // with its parentheses.
    if (value.size() >= 2 && value.front() == '(' && value.back() == ')')
      value = value.substr(1, value.size() - 2);
    fields[line.substr(0, colon)] = value;
    start = end + 1;
  }
  return fields;
}

// kRaw passes -raw, which keeps the order of the content stream; any other order passes -layout.
// "-" sends the text to stdout.
std::string PdfText(const std::filesystem::path& pdf, TextOrder order) {
  return Exec({"/usr/bin/pdftotext", order == TextOrder::kRaw ? "-raw" : "-layout", pdf.string(),
               "-"})
      .out;
}

namespace {

// The value of attribute `name` in a tag of pdftotext's -bbox output, in
// points; 0 when it is missing.
double Attribute(std::string_view tag, std::string_view name) {
  // Finds `name="` and parses the number after the quote; from_chars stops at the closing quote.
  // xMin="72.000000" gives 72. A value that does not parse also gives 0.
  const size_t at = tag.find(std::string(name) + "=\"");
  if (at == std::string_view::npos) return 0;
  const char* first = tag.data() + at + name.size() + 2;
  double value = 0;
  std::from_chars(first, tag.data() + tag.size(), value);
  return value;
}

// &amp; is replaced last, so "&amp;lt;" becomes "&lt;" and not "<". Moving past the replacement
// keeps it from being matched again.
std::string Unescape(std::string text) {
  for (auto [from, to] : {std::pair<std::string_view, std::string_view>{"&lt;", "<"},
                          {"&gt;", ">"},
                          {"&quot;", "\""},
                          {"&apos;", "'"},
                          {"&amp;", "&"}}) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
      text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace

std::vector<std::vector<PdfWord>> PdfWords(const std::filesystem::path& pdf) {
  const std::string html = Exec({"/usr/bin/pdftotext", "-bbox", pdf.string(), "-"}).out;
  std::vector<std::vector<PdfWord>> pages;
  // Converts points to tenths of a millimetre: xMin 72 becomes 254.
  const double k = 254.0 / 72.0;
  size_t at = 0;
  while ((at = html.find('<', at)) != std::string::npos) {
    const size_t end = html.find('>', at);
    if (end == std::string::npos) break;
    const std::string_view tag(html.data() + at, end - at);
    at = end + 1;
    // Each <page> tag opens a new list. Words that come before any page are ignored.
    if (tag.starts_with("<page ")) pages.emplace_back();
    if (!tag.starts_with("<word ") || pages.empty()) continue;
    const size_t close = html.find("</word>", at);
    if (close == std::string::npos) break;
    pages.back().push_back({Unescape(html.substr(at, close - at)), Attribute(tag, "xMin") * k,
                            Attribute(tag, "yMin") * k, Attribute(tag, "xMax") * k,
                            Attribute(tag, "yMax") * k});
    // The next search starts at "</word>", which is neither a page tag nor a word tag.
    at = close;
  }
  return pages;
}

// Renders every page in grey at `dpi` and finds the bounding box of all pixels that are not fully
// white (255). At 254 dpi one pixel is one tenth of a millimetre.
std::vector<PdfInk> PdfInkBoxes(const std::filesystem::path& pdf, int dpi) {
  const TempDir dir;
  const Result rendered = Exec({"/usr/bin/pdftoppm", "-gray", "-r", std::to_string(dpi),
                                pdf.string(), (dir.path() / "page").string()});
  if (rendered.status != 0) throw std::runtime_error("pdftoppm failed: " + rendered.err);
  std::vector<std::filesystem::path> pages;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    pages.push_back(entry.path());
  // page-1.pgm, page-2.pgm, ..., padded with zeros to the same width.
  std::sort(pages.begin(), pages.end());
  const double tenths_per_pixel = 254.0 / dpi;
  std::vector<PdfInk> boxes;
  for (const std::filesystem::path& page : pages) {
    std::ifstream in(page, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    // Skips the single whitespace character between the header and the pixel bytes. The header is
    // read without comments.
    in.get();
    if (magic != "P5" || maximum != 255)
      throw std::runtime_error("not a grey PGM: " + page.string());
    std::string pixels(static_cast<size_t>(width) * height, '\0');
    in.read(pixels.data(), static_cast<std::streamsize>(pixels.size()));
    PdfInk ink{.width = width * tenths_per_pixel, .height = height * tenths_per_pixel};
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (static_cast<unsigned char>(pixels[static_cast<size_t>(y) * width + x]) == 255) continue;
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
    }
    // A page with no ink keeps any false, and its edges are not set.
    if (x1 >= 0) {
      ink.any = true;
      ink.left = x0 * tenths_per_pixel;
      ink.top = y0 * tenths_per_pixel;
      // The +1 makes the box include the whole of the last inked pixel, not just its top-left
      // corner.
      ink.right = (x1 + 1) * tenths_per_pixel;
      ink.bottom = (y1 + 1) * tenths_per_pixel;
    }
    boxes.push_back(ink);
  }
  return boxes;
}

// Reads the PPD's ImageableArea for `paper`. Its values are in points from the bottom-left corner,
// and they are turned into tenths of a millimetre from the top: an upper y of 830 pt on a 2970
// sheet gives top = 2970 - 2928.1 = 41.9.
PrintableArea PpdArea(const std::filesystem::path& ppd, const std::string& paper,
                      double sheet_height) {
  constexpr double kTenthsPerPoint = 254.0 / 72.0;
  std::ifstream in(ppd);
  std::string line;
  const std::string key = "*ImageableArea " + paper;
  while (std::getline(in, line)) {
    // The next character must be '/' or ':', so that a paper whose name only starts with `paper`
    // does not match.
    if (!line.starts_with(key) || (line[key.size()] != '/' && line[key.size()] != ':')) continue;
    std::istringstream values(line.substr(line.find('"') + 1));
    // The classic locale makes '.' the decimal point whatever the test's locale.
    values.imbue(std::locale::classic());
    double left = 0, bottom = 0, right = 0, top = 0;
    values >> left >> bottom >> right >> top;
    return {left * kTenthsPerPoint, sheet_height - top * kTenthsPerPoint, right * kTenthsPerPoint,
            sheet_height - bottom * kTenthsPerPoint};
  }
  throw std::runtime_error(ppd.string() + " declares no area for " + paper);
}

// Each edge may lie up to kInkTolerance outside the area. The rendered page's height serves as the
// sheet height.
void ExpectInsidePrintableArea(const PdfInk& page, const std::filesystem::path& ppd,
                               const std::string& paper) {
  const double pixel = kInkTolerance;
  const PrintableArea area = PpdArea(ppd, paper, page.height);
  EXPECT_TRUE(page.any);
  EXPECT_GE(page.left, area.left - pixel);
  EXPECT_LE(page.right, area.right + pixel);
  EXPECT_GE(page.top, area.top - pixel);
  EXPECT_LE(page.bottom, area.bottom + pixel);
}

// The program runs in its own process group, with stdin and stdout on /dev/null and stderr
// inherited. It is not waited for here.
Background::Background(const std::vector<std::string>& argv,
                       const std::map<std::string, std::string>& env) {
  std::vector<std::string> args = argv;
  std::vector<std::string> envs = Environment(env);
  auto argp = Pointers(args);
  auto envp = Pointers(envs);
  pid_ = ::fork();
  if (pid_ == 0) {
    const int null_fd = ::open("/dev/null", O_RDWR);
    ::dup2(null_fd, 0);
    ::dup2(null_fd, 1);
    ::setpgid(0, 0);
    ::execve(argp[0], argp.data(), envp.data());
    ::_exit(127);
  }
}

Background::~Background() {
  if (running()) {
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

// Once waitpid has collected the child, status_ holds its non-negative exit code, so later calls
// return false without waiting again.
bool Background::running() {
  if (status_ >= 0) return false;
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) == pid_) {
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }
  return true;
}

// Checks every 50 ms. It returns -1 on timeout and leaves the program running, and the destructor
// then kills its group.
int Background::Wait(int timeout_s) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
  while (running()) {
    if (std::chrono::steady_clock::now() > deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return status_;
}

// -displayfd makes Xvfb pick a free display and write its number, followed by a newline, to the
// pipe. If Xvfb exits first, the pipe closes with nothing read and the constructor throws.
Xvfb::Xvfb() {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe");
  // The server's own messages, for when a window test cannot reach it.
  std::filesystem::create_directories(TestOutputDir());
  const std::string log =
      (TestOutputDir() / ("xvfb-" + std::to_string(::getpid()) + ".log")).string();
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(fds[0]);
    const int null_fd = ::open("/dev/null", O_RDWR);
    const int log_fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(null_fd, 0);
    ::dup2(null_fd, 1);
    ::dup2(log_fd >= 0 ? log_fd : null_fd, 2);
    // fds[1] is not close-on-exec, so Xvfb inherits the descriptor whose number it is given.
    const std::string fd = std::to_string(fds[1]);
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string number;
  char c = 0;
  while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(fds[0]);
  if (number.empty()) throw std::runtime_error("Xvfb did not start");
  display_ = ":" + number;
}

Xvfb::~Xvfb() {
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
}

// Runs xdotool every 100 ms until a visible window's title matches. stoul stops at the first
// newline, so the first window listed is returned, or 0 on timeout.
unsigned long FindWindow(const std::string& display, const std::string& title_regex,
                         int timeout_s) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
  while (std::chrono::steady_clock::now() < deadline) {
    const Result r = Exec({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", title_regex},
                          {{"DISPLAY", display}});
    if (r.status == 0 && !r.out.empty()) return std::stoul(r.out);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return 0;
}

// The 300 ms pause gives focus time to move before the keys are sent.
void PressKeys(const std::string& display, unsigned long window, const std::string& keys) {
  Exec({"/usr/bin/xdotool", "windowfocus", std::to_string(window)}, {{"DISPLAY", display}});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Exec({"/usr/bin/xdotool", "key", keys}, {{"DISPLAY", display}});
}

// Sends WM_DELETE_WINDOW as a window manager does, so the program receives a close request instead
// of having its window destroyed.
void CloseWindow(const std::string& display, unsigned long window) {
  Display* x = XOpenDisplay(display.c_str());
  if (!x) throw std::runtime_error("cannot open display " + display);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(x, window, False, NoEventMask, &event);
  XFlush(x);
  XCloseDisplay(x);
}

// Presses Return in the message box titled "Danfe", then closes the main window titled "DANFE".
// The result is false if either window does not appear in time.
bool DismissErrorBoxAndMainWindow(const std::string& display) {
  const unsigned long box = FindWindow(display, "^Danfe$");
  if (box == 0) return false;
  PressKeys(display, box, "Return");
  const unsigned long main_window = FindWindow(display, "^DANFE$");
  if (main_window == 0) return false;
  CloseWindow(display, main_window);
  return true;
}

// Returns xprop's raw output for the caller to search.
std::string WindowState(const std::string& display, unsigned long window) {
  return Exec({"/usr/bin/xprop", "-id", std::to_string(window), "_NET_WM_STATE"},
              {{"DISPLAY", display}})
      .out;
}

// The pipeline's result is not checked, so a failed screenshot leaves no file and raises no error.
void Screenshot(const std::string& display, const std::filesystem::path& png) {
  // A window is found once mapped; give it time to paint.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  std::filesystem::create_directories(png.parent_path());
  const std::string command = "xwd -root -silent -display " + display +
                              " | xwdtopnm 2>/dev/null | pnmtopng > '" + png.string() + "'";
  Exec({"/bin/sh", "-c", command});
}

// A path fixed when the tests are built.
std::filesystem::path TestOutputDir() { return DANFE_TEST_OUTPUT_PATH; }

}  // namespace e2e
