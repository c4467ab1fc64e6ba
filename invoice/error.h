#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace invoice {

// A failed step of reading or converting invoice data. A value that does
// not convert fails with the converter's own words, which the user sees as
// they are ("'1a' is not a valid integer value"); the message is UTF-8.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// The data file could not be read: its path and the system's reason. The
// words for the user are the program's (app/messages.h).
class ReadError : public Error {
 public:
  ReadError(std::filesystem::path path, std::string reason)
      : Error("cannot read " + path.string() + ": " + reason),
        path_(std::move(path)),
        reason_(std::move(reason)) {}

  const std::filesystem::path& path() const { return path_; }
  const std::string& reason() const { return reason_; }

 private:
  std::filesystem::path path_;
  std::string reason_;
};

}  // namespace invoice
