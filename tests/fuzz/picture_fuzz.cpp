// The logo readers on any bytes, for every extension a logo may have: the
// first byte picks the extension, the rest is the file. Metafiles are drawn
// by the helper program's own code (RunMetafileHelper) in a worker process,
// as the program draws them in a child, and the answer is read back as the
// program reads a child's. A worker draws at most 65,536 pixels: mutated
// headers claim huge pictures all the time, and drawing millions of pixels
// for each would leave no time for the parsing that the fuzzing is for.
//
// The program forks a fresh child for every metafile; here that fork would
// take nearly all the time (copying the page tables of a process with the
// sanitizers' shadow memory). So a small process forked at the start runs
// workers that each draw up to 1,000 metafiles, one after another. A worker
// that dies or overruns 10 s is replaced, as the program would replace a
// child: the input is then drawn as no picture, which the program shows as
// the logo message. At exit the target says how many inputs were metafiles
// and how many of them took a worker down. If the small process itself dies,
// the input is a finding: the fuzzer aborts.
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/metafile/helper.h"
#include "platform/pictures/child.h"
#include "platform/pictures/pictures.h"

namespace {

long metafile_inputs = 0;
int server = -1;  // the fuzzer's end of the socket to the process that runs the workers

bool ReadAll(int fd, void* data, std::size_t size) {
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;  // the fuzzer's timer
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteString(int fd, const std::string& s) {
  const std::uint64_t size = s.size();
  return WriteAll(fd, &size, sizeof size) && WriteAll(fd, s.data(), s.size());
}

bool ReadString(int fd, std::string& s) {
  std::uint64_t size = 0;
  if (!ReadAll(fd, &size, sizeof size)) return false;
  s.resize(size);
  return ReadAll(fd, s.data(), size);
}

constexpr int kInputsPerWorker = 1000;
constexpr int kWorkerSeconds = 10;

struct Reply {
  int status = -1;  // the helper's exit status; -1: the worker died
  std::string answer;
};

std::string Contents(int fd) {
  std::string out;
  ::lseek(fd, 0, SEEK_SET);
  char buffer[65536];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  return out;
}

// A worker: extension and bytes in; the helper's status and answer out.
[[noreturn]] void Work(int fd) {
  for (;;) {
    std::string extension;
    std::string bytes;
    if (!ReadString(fd, extension) || !ReadString(fd, bytes)) std::_Exit(0);
    const int in = ::memfd_create("in", MFD_CLOEXEC);
    const int out = ::memfd_create("out", MFD_CLOEXEC);
    if (in < 0 || out < 0 || !WriteAll(in, bytes.data(), bytes.size())) std::_Exit(0);
    ::lseek(in, 0, SEEK_SET);
    const std::int32_t status = platform::RunMetafileHelper(in, out, extension, 65536);
    const std::string answer = Contents(out);
    ::close(in);
    ::close(out);
    if (!WriteAll(fd, &status, sizeof status) || !WriteString(fd, answer)) std::_Exit(0);
  }
}

// Waits for the worker's answer, at most kWorkerSeconds.
bool Answered(int fd) {
  pollfd p{.fd = fd, .events = POLLIN, .revents = 0};
  int ready;
  while ((ready = ::poll(&p, 1, kWorkerSeconds * 1000)) < 0 && errno == EINTR) {
  }
  return ready == 1;
}

// The small process: starts workers and passes each metafile to one.
[[noreturn]] void Serve(int fd) {
  pid_t worker = -1;
  int channel = -1;
  int served = 0;
  long lost = 0;
  auto stop = [&] {
    if (worker < 0) return;
    ::close(channel);
    ::kill(worker, SIGKILL);
    ::waitpid(worker, nullptr, 0);
    worker = -1;
  };
  for (;;) {
    std::string extension;
    std::string bytes;
    if (!ReadString(fd, extension) || !ReadString(fd, bytes)) {
      stop();
      std::fprintf(stderr, "metafiles_lost_a_worker: %ld\n", lost);
      std::_Exit(0);
    }
    if (worker >= 0 && served == kInputsPerWorker) stop();
    if (worker < 0) {
      int pair[2];
      if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) std::_Exit(1);
      worker = ::fork();
      if (worker < 0) std::_Exit(1);
      if (worker == 0) {
        ::close(pair[0]);
        ::close(fd);
        Work(pair[1]);
      }
      ::close(pair[1]);
      channel = pair[0];
      served = 0;
    }
    ++served;
    Reply reply;
    if (!WriteString(channel, extension) || !WriteString(channel, bytes) || !Answered(channel) ||
        !ReadAll(channel, &reply.status, sizeof reply.status) ||
        !ReadString(channel, reply.answer)) {
      reply = {};
      ++lost;
      stop();
    }
    if (!WriteAll(fd, &reply.status, sizeof reply.status) || !WriteString(fd, reply.answer)) {
      std::_Exit(0);
    }
  }
}

std::uint32_t Le32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
  return v;
}

// The answer read as DecodeInChild reads a child's.
std::optional<report::RgbaImage> Picture(const Reply& reply) {
  if (reply.status != 0 || reply.answer.size() < 8) return std::nullopt;
  const std::uint32_t width = Le32(reply.answer, 0);
  const std::uint32_t height = Le32(reply.answer, 4);
  if (width == 0 || height == 0 || width > platform::kMaxChildPictureSide ||
      height > platform::kMaxChildPictureSide ||
      reply.answer.size() != 8 + std::size_t{4} * width * height) {
    return std::nullopt;
  }
  report::RgbaImage image{.width = static_cast<int>(width),
                          .height = static_cast<int>(height),
                          .pixels = std::vector<std::uint32_t>(std::size_t{width} * height)};
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = Le32(reply.answer, 8 + 4 * i);
  return image;
}

std::optional<report::RgbaImage> DecodeMetafile(const std::string& bytes,
                                                const std::string& extension) {
  Reply reply;
  if (!WriteString(server, extension) || !WriteString(server, bytes) ||
      !ReadAll(server, &reply.status, sizeof reply.status) || !ReadString(server, reply.answer)) {
    std::fprintf(stderr, "picture_fuzz: the process that runs the workers died on this input\n");
    std::abort();
  }
  return Picture(reply);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "picture_fuzz";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  (void)app;
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) std::abort();
  const pid_t pid = ::fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    ::close(pair[0]);
    Serve(pair[1]);
  }
  ::close(pair[1]);
  server = pair[0];
  std::atexit([] { std::fprintf(stderr, "metafile_inputs: %ld\n", metafile_inputs); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const kNames[] = {"logo.bmp", "logo.ico", "logo.jpg", "logo.gif",
                                       "logo.wmf", "logo.emf", "logo"};
  if (size == 0) return -1;
  const std::size_t kinds = sizeof kNames / sizeof kNames[0];
  const std::string name = kNames[data[0] % kinds];
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  bool metafile = false;
  const platform::MetafileReader metafiles = [&metafile](const std::string& file,
                                                         const std::string& extension) {
    metafile = true;
    return DecodeMetafile(file, extension);
  };
  try {
    const report::Picture picture = platform::DecodePicture(bytes, name, metafiles);
    (void)picture;
  } catch (const platform::PictureError&) {
  }
  if (metafile) ++metafile_inputs;
  return 0;
}
