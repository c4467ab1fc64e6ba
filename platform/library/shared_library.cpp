/*
 * Opens libraries with dlopen and looks up functions with dlsym; each failure becomes a
 * LibraryError carrying the soname and the dynamic loader's message from dlerror.
 */
#include "platform/library/shared_library.h"

#include <dlfcn.h>

#include <utility>

namespace platform {
namespace {

std::string LoaderReason() {
  const char* reason = ::dlerror();
  return reason ? reason : "unknown reason";
}

}  // namespace

LibraryError::LibraryError(std::string library, std::string reason)
    : std::runtime_error("cannot load " + library + " (" + reason + ")"),
      library_(std::move(library)),
      reason_(std::move(reason)) {}

SharedLibrary::SharedLibrary(std::string soname)
    : soname_(std::move(soname)), handle_(::dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL)) {
  if (!handle_) throw LibraryError(soname_, LoaderReason());
}

void* SharedLibrary::Symbol(const char* name) const {
  ::dlerror();
  // The error state was cleared just above, so after a failed lookup dlerror gives this lookup's
  // reason rather than an older one.
  void* symbol = ::dlsym(handle_, name);
  if (!symbol) throw LibraryError(soname_, LoaderReason());
  return symbol;
}

}  // namespace platform
