#pragma once

#include <cstddef>
#include <string_view>

namespace report {

// The rows a report prints, one detail band per row, first to last.
class DataSource {
 public:
  virtual ~DataSource() = default;
  virtual std::size_t RowCount() const = 0;
  // The index of the field with this name, or -1.
  virtual int FieldIndex(std::string_view name) const = 0;
  // The display text of a field in a row, UTF-8.
  virtual std::string_view Text(std::size_t row, int field) const = 0;
};

}  // namespace report
