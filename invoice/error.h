#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace invoice {

// A failed step of reading or converting invoice data. The words for the
// user are the program's (app/messages.h); what() is for developers.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// A value of the data file that does not convert: which conversion failed
// and the value as it was read (UTF-8).
class ConversionError : public Error {
 public:
  enum class Kind {
    kNotInteger,      // not an integer of the data file's syntax
    kNotDecimal,      // not decimal text, or beyond the amount's range
    kDivisionByZero,  // an amount divided by a quantity of zero
    kOverflow,        // a computed amount beyond the amount's range
  };

  // `value`: for kNotDecimal with "." already turned into ","; for
  // kDivisionByZero the quantity; empty for kOverflow.
  ConversionError(Kind kind, std::string value)
      : Error(std::string(Name(kind)) + ": '" + value + "'"),
        kind_(kind),
        value_(std::move(value)) {}

  Kind kind() const { return kind_; }
  const std::string& value() const { return value_; }

  // "integer", "decimal", "division by zero", "overflow".
  static std::string_view Name(Kind kind) {
    switch (kind) {
      case Kind::kNotInteger:
        return "integer";
      case Kind::kNotDecimal:
        return "decimal";
      case Kind::kDivisionByZero:
        return "division by zero";
      case Kind::kOverflow:
        return "overflow";
    }
    return "conversion";
  }

 private:
  Kind kind_;
  std::string value_;
};

// The data file could not be read: its path and the system's reason.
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
