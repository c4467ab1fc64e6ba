#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "report/page.h"

namespace platform {

class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A PDF file that could not be written: its path and the system's error
// number, 0 when the write failed without one. The words for the user are
// the program's (app/messages.h).
class PdfFileError : public OutputError {
 public:
  PdfFileError(std::string path, int error_number);

  const std::string& path() const { return path_; }
  int error_number() const { return error_number_; }

 private:
  std::string path_;
  int error_number_;
};

// Where the pages go on the paper of a print job: a sheet of the paper's
// size, on which every page is scaled by `scale` about its top-left corner
// and then moved by (dx, dy). The pages' items stay as they were laid out.
struct Placement {
  report::Tenths sheet_width;
  report::Tenths sheet_height;
  double scale = 1;
  report::Tenths dx;
  report::Tenths dy;
  friend bool operator==(const Placement&, const Placement&) = default;
};

// The smallest box that holds all the ink of every page, in the pages'
// coordinates: lines, frames and coloured fills by their geometry, text by
// the outlines of the glyphs the PDF draws, pictures by their visible box.
// White fills are the paper's colour and add nothing. None when the pages
// draw nothing.
std::optional<report::Box> InkBox(const report::Document& document);

// The document as a PDF file of its own making, without any GUI library:
// every page on a sheet of the document's size, the fonts embedded as
// subsets with their text extractable, pictures at their pixels, title
// from the document. Lines are as thin as the device draws them. With a
// placement, every sheet is the placement's and each page's content is
// drawn through its one matrix; without, every byte is as it was. Throws
// OutputError for a document without pages; FontError (platform/pdf/truetype.h)
// when a font file cannot be found or read.
std::string PdfBytes(const report::Document& document,
                     const std::optional<Placement>& placement = std::nullopt);

// PdfBytes into a file, written atomically: into a temporary file in the
// target's folder, then renamed over the target, so that a reader never sees
// half a PDF and a failure leaves an earlier file untouched. Throws
// PdfFileError.
void WritePdfFile(const report::Document& document, const std::string& path);

}  // namespace platform
