#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/pictures/pictures.h"
#include "report/picture.h"

namespace app {

// The emitter's logo as the run loaded it, once, before the fill.
struct Logo {
  // Empty: the sheets go out without a logo.
  std::optional<report::Picture> picture;
  // The file is there but did not decode: the logo message, once per report
  // pass (docs/kept-on-purpose.md).
  bool not_loaded = false;
};

// The folder that the emitter's logo is read from. Loading shows nothing
// and needs no window: rasters are decoded here, metafiles by a reader.
class LogoFolder {
 public:
  // The program's own folder.
  LogoFolder();
  // Metafiles are drawn by `metafiles`; when it is empty, by the helper
  // program danfe-metafile in `folder`, in a child process.
  explicit LogoFolder(std::filesystem::path folder, platform::MetafileReader metafiles = {});

  // The picture file `name` in the folder. No picture when there is no
  // such file or it does not decode; throws platform::LibraryError when its
  // decoder is not installed.
  Logo Load(const std::string& name) const;

 private:
  std::filesystem::path folder_;
  platform::MetafileReader metafiles_;
};

}  // namespace app
