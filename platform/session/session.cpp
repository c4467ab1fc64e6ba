/*
 * Process helpers: detecting a window system, writing a one-line message to standard error, and
 * finding the running program's folder.
 */
#include "platform/session/session.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

bool HasDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable that is set but empty counts as absent.
  return (x11 && *x11) || (wayland && *wayland);
}

void PrintMessageLine(const std::string& caption, const std::string& text) {
  std::string line = caption + ": " + text;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

std::filesystem::path ProgramFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // Any failure reading the link gives the working folder.
  return error ? std::filesystem::current_path() : program.parent_path();
}

}  // namespace platform
