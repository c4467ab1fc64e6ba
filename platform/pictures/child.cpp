/*
 * Runs a picture decoder in a forked child and takes back its answer under one wall-clock
 * deadline. DecodeInChild puts the file's bytes in a memory file for the child's standard input
 * and a pipe for its standard output, then forks. StartChild sets resource limits and either execs
 * the helper or calls the test body. The parent reads the eight-byte header and the pixels with
 * ReadExactly, then requires end of file and exit status 0 before it returns a picture.
 * ChildProcess owns the pid, so each early return kills and reaps the child; WritePictureReply
 * writes the child's side of the same format.
 */
#include "platform/pictures/child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "encoding/little_endian.h"
#include "platform/descriptors/descriptors.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// Owns one descriptor and closes it when destroyed; a move leaves the source at -1, so only one
// owner closes it.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Close(); }
  int get() const { return fd_; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// The child is always killed and reaped, also when the parent gives up on it.
class ChildProcess {
 public:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // A child that is still running is killed first, so the blocking Reap cannot wait on it
  // indefinitely; pid_ is already -1 once WaitUntil has reaped it.
  ~ChildProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      Reap();
    }
  }

  // The exit status of a child that ended by itself before `deadline`;
  // empty when it was killed by a signal or is still running then.
  std::optional<int> WaitUntil(Clock::time_point deadline) {
    for (;;) {
      int status = 0;
      // WNOHANG polls instead of blocking, so the loop can stop at the deadline; the polls are 1
      // ms apart.
      const pid_t done = ::waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        pid_ = -1;
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        return std::nullopt;
      }
      // An error other than EINTR means there is no child to wait for, so the pid is dropped and
      // never killed later.
      if (done < 0 && errno != EINTR) {
        pid_ = -1;
        return std::nullopt;
      }
      // On time out pid_ stays set, which leaves the kill to the destructor.
      if (Clock::now() >= deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

 private:
  void Reap() {
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }
  pid_t pid_;
};

// Reads exactly `size` bytes before `deadline`; false on end of file, error
// or time out.
bool ReadExactly(int fd, char* data, size_t size, Clock::time_point deadline) {
  while (size > 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd p{.fd = fd, .events = POLLIN, .revents = 0};
    // Adding 1 rounds up the remainder that duration_cast truncates; for example, 5.7 ms left
    // casts to 5, and poll waits for 6.
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()) + 1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    // A short read is kept, and the loop polls again for the rest.
    const ssize_t n = ::read(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The file's bytes as the child's standard input: a memory file, so the
// parent never blocks writing while the child writes its answer.
Fd InputFile(const std::string& bytes) {
  Fd fd(::memfd_create("picture", MFD_CLOEXEC));
  if (fd.get() < 0) return Fd();
  // The offset is rewound so the child reads from the first byte.
  if (!WriteAll(fd.get(), bytes) || ::lseek(fd.get(), 0, SEEK_SET) != 0) {
    return Fd();
  }
  return fd;
}

// In the forked child: only async-signal-safe calls until exec.
[[noreturn]] void StartChild(const ChildDecoder& decoder, int in, int out, const char* helper,
                             char* const argv[], const std::string& extension,
                             const ChildLimits& limits) {
  const rlimit no_core{0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
  // The CPU limit is the time limit rounded up to whole seconds plus one; for example, 300 ms
  // gives 2 s.
  const rlim_t seconds =
      static_cast<rlim_t>(std::chrono::ceil<std::chrono::seconds>(limits.time).count()) + 1;
  const rlimit cpu{seconds, seconds};
  ::setrlimit(RLIMIT_CPU, &cpu);
  if constexpr (kChildMemoryLimited) {
    const rlimit memory{limits.address_space, limits.address_space};
    ::setrlimit(RLIMIT_AS, &memory);
  }
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  // dup2 onto 0 and 1 clears close-on-exec on those copies, so the helper keeps its input and
  // output while the originals close at exec. Status 127 is not kChildNotDecoded, so the parent
  // counts it as a failure.
  if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || null < 0 || ::dup2(null, 2) < 0) ::_exit(127);
  // helper is set only for a path decoder; otherwise the ChildBody's return value becomes the exit
  // status.
  if (helper) {
    ::execv(helper, argv);
    ::_exit(127);
  }
  ::_exit(std::get<ChildBody>(decoder)(0, 1, extension));
}

}  // namespace

ChildResult DecodeInChild(const ChildDecoder& decoder, const std::string& bytes,
                          const std::string& extension, const ChildLimits& limits) {
  // One deadline covers the whole exchange, so the reads and the final wait share it.
  const Clock::time_point deadline = Clock::now() + limits.time;
  Fd input = InputFile(bytes);
  int pipe_fds[2];
  // Each failure before the fork returns the default result: kFailed with no image.
  if (input.get() < 0 || ::pipe2(pipe_fds, O_CLOEXEC) != 0) return {};
  Fd read_end(pipe_fds[0]);
  Fd write_end(pipe_fds[1]);

  // Everything the child needs is made before the fork.
  const std::filesystem::path* helper = std::get_if<std::filesystem::path>(&decoder);
  const std::string helper_path = helper ? helper->string() : std::string();
  std::string argument = extension;
  std::string program = helper_path;
  // argv points into these local strings, which are built before the fork.
  char* const argv[] = {program.data(), argument.data(), nullptr};

  const pid_t pid = ::fork();
  if (pid < 0) return {};
  if (pid == 0) {
    StartChild(decoder, input.get(), write_end.get(), helper ? helper_path.c_str() : nullptr, argv,
               extension, limits);
  }
  ChildProcess child(pid);
  // The parent's copy of the write end must be closed, or the pipe never reaches end of file and
  // the extra-byte check waits until the deadline.
  write_end.Close();
  input.Close();

  unsigned char header[8];
  if (!ReadExactly(read_end.get(), reinterpret_cast<char*>(header), sizeof header, deadline)) {
    // Without a full header, only a child that exits with kChildNotDecoded counts as a refusal; a
    // crash, any other status or a child still running at the deadline is a failure.
    const std::optional<int> status = child.WaitUntil(deadline);
    return {
        .outcome = status == kChildNotDecoded ? ChildOutcome::kNotDecoded : ChildOutcome::kFailed,
        .image = std::nullopt};
  }
  // The header is checked before anything is allocated. For example, 10000 x 5000 is 50 million
  // pixels, which is over kMaxChildPicturePixels and is refused; the 64-bit product cannot
  // overflow.
  const std::uint32_t width = encoding::Le32(header);
  const std::uint32_t height = encoding::Le32(header + 4);
  if (width == 0 || height == 0 || width > kMaxChildPictureSide || height > kMaxChildPictureSide ||
      std::int64_t{width} * std::int64_t{height} > kMaxChildPicturePixels) {
    return {};
  }
  report::RgbaImage image{.width = static_cast<int>(width),
                          .height = static_cast<int>(height),
                          .pixels = std::vector<std::uint32_t>(size_t{width} * height)};
  std::vector<unsigned char> raw(image.pixels.size() * 4);
  if (!ReadExactly(read_end.get(), reinterpret_cast<char*>(raw.data()), raw.size(), deadline)) {
    return {};
  }
  // Nothing may follow the pixels, and the child must end well.
  char extra;
  // If one more byte can be read, the answer was longer than its header said.
  if (ReadExactly(read_end.get(), &extra, 1, deadline)) return {};
  // The exit status must be exactly 0; the nullopt returned for a signal or a time out also
  // differs from 0.
  if (child.WaitUntil(deadline) != 0) return {};
  for (size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = encoding::Le32(raw.data() + 4 * i);
  return {.outcome = ChildOutcome::kDecoded, .image = std::move(image)};
}

bool WritePictureReply(int fd, const report::RgbaImage& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != size_t(image.width) * size_t(image.height)) {
    return false;
  }
  // Eight header bytes, then four per pixel; for example, 2 x 1 gives 16 bytes, which go out in
  // one WriteAll.
  std::vector<unsigned char> out(8 + 4 * image.pixels.size());
  encoding::PutLe32(out.data(), static_cast<std::uint32_t>(image.width));
  encoding::PutLe32(out.data() + 4, static_cast<std::uint32_t>(image.height));
  for (size_t i = 0; i < image.pixels.size(); ++i)
    encoding::PutLe32(out.data() + 8 + 4 * i, image.pixels[i]);
  return WriteAll(fd, std::string_view(reinterpret_cast<const char*>(out.data()), out.size()));
}

}  // namespace platform
