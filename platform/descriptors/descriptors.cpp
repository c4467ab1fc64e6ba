/*
 * Reads and writes whole buffers by looping over read and write, resuming after short counts and
 * retrying any call interrupted by a signal (EINTR).
 */
#include "platform/descriptors/descriptors.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool ReadAll(int fd, std::string& bytes, std::size_t limit) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    bytes.append(buffer, static_cast<std::size_t>(n));
    // The limit is checked after appending, so exactly `limit` bytes still succeed and one more
    // fails.
    if (bytes.size() > limit) return false;
  }
}

}  // namespace platform
