#include "app/logo.h"

#include <exception>
#include <system_error>
#include <utility>

#include "platform/library/shared_library.h"
#include "platform/metafile/helper.h"
#include "platform/pictures/child.h"
#include "platform/session/session.h"

namespace app {

LogoFolder::LogoFolder() : LogoFolder(platform::ProgramFolder()) {}

LogoFolder::LogoFolder(std::filesystem::path folder, platform::MetafileReader metafiles)
    : folder_(std::move(folder)), metafiles_(std::move(metafiles)) {
  if (!metafiles_) {
    metafiles_ = [helper = folder_ / platform::kMetafileHelperFile](const std::string& bytes,
                                                                    const std::string& extension) {
      return platform::DecodeInChild(helper, bytes, extension).image;
    };
  }
}

Logo LogoFolder::Load(const std::string& name) const {
  const std::filesystem::path path(folder_.string() + "/" + name);
  // A missing file is no error: the sheets come out without a logo.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return {};
  try {
    return {.picture = platform::LoadPicture(path, metafiles_), .not_loaded = false};
  } catch (const platform::LibraryError&) {
    // A decoder that is not installed is a fault of the installation, not
    // of the logo: the run fails and says which library is missing.
    throw;
  } catch (const std::exception&) {
    return {.picture = std::nullopt, .not_loaded = true};
  }
}

}  // namespace app
