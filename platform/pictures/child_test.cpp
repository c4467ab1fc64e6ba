/*
 * Tests DecodeInChild against children that answer, refuse, crash, hang, or send short, long or
 * oversized replies. It also checks that the whole input and the extension reach the child, that
 * the address space limit holds, and that a helper which cannot start fails. The bodies run in the
 * forked child and write on the descriptors they are given, either with WritePictureReply or with
 * raw header bytes.
 */
#include "platform/pictures/child.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

namespace platform {
namespace {

using namespace std::chrono_literals;

// The two pixels make one 16-byte answer, and the decoded case compares its values exactly.
const report::RgbaImage kTwoPixels{.width = 2, .height = 1, .pixels = {0xFFFF0000, 0x80123456}};

// Exit status 0 only when the whole reply was written, so a failed write shows up as kFailed.
int Answer(int out) { return WritePictureReply(out, kTwoPixels) ? 0 : 1; }

// Writes only a header, so the parent sees the claimed size followed by end of file.
void WriteHeader(int out, std::uint32_t width, std::uint32_t height) {
  const unsigned char header[8] = {
      static_cast<unsigned char>(width),        static_cast<unsigned char>(width >> 8),
      static_cast<unsigned char>(width >> 16),  static_cast<unsigned char>(width >> 24),
      static_cast<unsigned char>(height),       static_cast<unsigned char>(height >> 8),
      static_cast<unsigned char>(height >> 16), static_cast<unsigned char>(height >> 24)};
  (void)!::write(out, header, sizeof header);
}

// Whatever a child does, the parent gets a picture only from a child that
// answered well and ended well, and never waits past the time limit.
TEST(DecodeInChild, OnlyAWellEndedAnswerIsAPicture) {
  struct Case {
    const char* what;
    ChildBody body;
    ChildOutcome outcome;
  };
  const Case cases[] = {
      {"answers", [](int, int out, const std::string&) { return Answer(out); },
       ChildOutcome::kDecoded},
      {"finds no picture", [](int, int, const std::string&) { return kChildNotDecoded; },
       ChildOutcome::kNotDecoded},
      {"crashes", [](int, int, const std::string&) -> int { std::abort(); }, ChildOutcome::kFailed},
      {"crashes after answering",
       [](int, int out, const std::string&) -> int {
         // The reply is complete, but SIGABRT makes WaitUntil return nullopt.
         Answer(out);
         std::abort();
       },
       ChildOutcome::kFailed},
      {"ends with an error after answering",
       [](int, int out, const std::string&) { return Answer(out) + 1; }, ChildOutcome::kFailed},
      {"ends well saying nothing", [](int, int, const std::string&) { return 0; },
       ChildOutcome::kFailed},
      {"hangs",
       [](int, int, const std::string&) -> int {
         ::pause();
         return 0;
       },
       ChildOutcome::kFailed},
      {"hangs after answering",
       [](int, int out, const std::string&) -> int {
         // The full answer arrives, but the extra-byte read waits until the 300 ms deadline, and
         // the destructor then kills the child.
         Answer(out);
         ::pause();
         return 0;
       },
       ChildOutcome::kFailed},
      {"sends fewer pixels than it said",
       [](int, int out, const std::string&) {
         // A 2 x 2 header promises 16 pixel bytes, but the 1 x 1 reply that follows adds only 12
         // before end of file.
         WriteHeader(out, 2, 2);
         WritePictureReply(out, {.width = 1, .height = 1, .pixels = {0}});
         return 0;
       },
       ChildOutcome::kFailed},
      {"sends more than the picture",
       [](int, int out, const std::string&) { return Answer(out) + Answer(out); },
       ChildOutcome::kFailed},
      {"claims a side over the largest",
       [](int, int out, const std::string&) {
         // One over the side limit is refused before anything is allocated.
         WriteHeader(out, kMaxChildPictureSide + 1, 1);
         return 0;
       },
       ChildOutcome::kFailed},
      {"claims more pixels than the largest",
       [](int, int out, const std::string&) {
         // 10000 x 5000 is 50 million pixels: each side is within the limit, but the total is over
         // 40 million.
         WriteHeader(out, 10000, 5000);
         return 0;
       },
       ChildOutcome::kFailed},
      {"claims an empty picture",
       [](int, int out, const std::string&) {
         // A zero side is refused even though the height is within range.
         WriteHeader(out, 0, 7);
         return 0;
       },
       ChildOutcome::kFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto start = std::chrono::steady_clock::now();
    // A 300 ms limit keeps the hanging cases short, and the 5 s bound shows that the parent never
    // waits far past it.
    const ChildResult result = DecodeInChild(c.body, "bytes", "emf", {.time = 300ms});
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.image.has_value(), c.outcome == ChildOutcome::kDecoded);
    if (result.image) {
      EXPECT_EQ(result.image->width, 2);
      EXPECT_EQ(result.image->height, 1);
      EXPECT_EQ(result.image->pixels, kTwoPixels.pixels);
    }
  }
}

// The child reads the whole file, however large, and the extension.
TEST(DecodeInChild, TheChildReadsTheWholeFile) {
  // 3 MiB with a distinct last byte shows whether the child read to the very end.
  std::string bytes(3 * 1024 * 1024, 'x');
  bytes.back() = 'y';
  const ChildResult result = DecodeInChild(
      [](int in, int out, const std::string& extension) {
        std::string got;
        char buffer[4096];
        // Reads to end of file, which the memory file gives after its last byte.
        for (ssize_t n; (n = ::read(in, buffer, sizeof buffer)) > 0;) got.append(buffer, n);
        const std::uint32_t tail = got.empty() ? 0 : static_cast<unsigned char>(got.back());
        return WritePictureReply(out, {.width = 1,
                                       .height = 3,
                                       .pixels = {static_cast<std::uint32_t>(got.size()), tail,
                                                  static_cast<std::uint32_t>(extension.size())}})
                   ? 0
                   : 1;
      },
      bytes, "wmf");
  ASSERT_EQ(result.outcome, ChildOutcome::kDecoded);
  // The expected values are the byte count, 'y' as 121, and 3, the length of "wmf".
  EXPECT_EQ(result.image->pixels, (std::vector<std::uint32_t>{3 * 1024 * 1024, 'y', 3}));
}

// A child that asks for more memory than its limit does not get it.
TEST(DecodeInChild, TheChildsMemoryIsLimited) {
  if (!kChildMemoryLimited) GTEST_SKIP() << "no address space limit under AddressSanitizer";
  const ChildResult result = DecodeInChild(
      [](int, int out, const std::string&) {
        // 3 GiB cannot fit in a 1 GiB address space, so malloc returns null and the child reports
        // kChildNotDecoded.
        void* big = std::malloc(std::size_t{3} << 30);
        if (!big) return kChildNotDecoded;
        std::free(big);
        return Answer(out);
      },
      "", "emf", {.address_space = std::uint64_t{1} << 30});
  EXPECT_EQ(result.outcome, ChildOutcome::kNotDecoded);
}

TEST(DecodeInChild, AHelperThatDoesNotStartFails) {
  // execv fails and the child exits with 127 without a header; since 127 is not kChildNotDecoded,
  // the result is kFailed.
  EXPECT_EQ(DecodeInChild(std::filesystem::path("/nonexistent/danfe-metafile"), "b", "emf").outcome,
            ChildOutcome::kFailed);
}

}  // namespace
}  // namespace platform
