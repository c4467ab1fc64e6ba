/*
 * Tests ReadAll and WriteAll on memory-backed files and on an invalid descriptor: a read succeeds
 * with exactly `limit` bytes and fails one byte past it.
 */
#include "platform/descriptors/descriptors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

namespace platform {
namespace {

// A memory file with `bytes` in it, read from its start.
int FileWith(const std::string& bytes) {
  const int fd = ::memfd_create("descriptors-test", MFD_CLOEXEC);
  EXPECT_GE(fd, 0);
  EXPECT_TRUE(WriteAll(fd, bytes));
  // ReadAll reads from the current offset, so the file is rewound after it is filled.
  EXPECT_EQ(::lseek(fd, 0, SEEK_SET), 0);
  return fd;
}

TEST(DescriptorsTest, WholeReadsWithinTheLimit) {
  // More than one read's worth, with every byte value.
  std::string large;
  // 200000 bytes are more than the 65536-byte buffer holds (3 × 65536 = 196608), so ReadAll needs
  // four reads with data.
  for (int i = 0; i < 200000; ++i) large += static_cast<char>(i % 256);
  struct Case {
    std::string bytes;
    std::size_t limit;
    bool read;
  };
  for (const Case& c : {Case{"", 0, true}, Case{"abc", 3, true}, Case{"abcd", 3, false},
                        Case{large, large.size(), true}, Case{large, large.size() - 1, false}}) {
    SCOPED_TRACE(c.bytes.size());
    const int fd = FileWith(c.bytes);
    std::string bytes;
    EXPECT_EQ(ReadAll(fd, bytes, c.limit), c.read);
    if (c.read) {
      EXPECT_EQ(bytes, c.bytes);
    }
    ::close(fd);
  }
}

TEST(DescriptorsTest, FailuresAreFalse) {
  std::string bytes;
  EXPECT_FALSE(ReadAll(-1, bytes, 10));
  EXPECT_FALSE(WriteAll(-1, "x"));
  // An empty view makes no write call at all, so even descriptor -1 succeeds.
  EXPECT_TRUE(WriteAll(-1, ""));
}

}  // namespace
}  // namespace platform
