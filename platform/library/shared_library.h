#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// A system library that could not be opened, or that lacks a function the
// program needs: a fault of the installation.
class LibraryError : public std::runtime_error {
 public:
  LibraryError(std::string library, std::string reason);
  // The library's file name ("libcups.so.2").
  const std::string& library() const { return library_; }
  // The dynamic loader's reason.
  const std::string& reason() const { return reason_; }

 private:
  std::string library_;
  std::string reason_;
};

// A library opened by its file name (soname), as the dynamic loader finds
// it, or by its path; kept open to the end of the process, since the objects it
// makes may live that long. Throws LibraryError.
class SharedLibrary {
 public:
  explicit SharedLibrary(std::string soname);

  // Fills `function` with the library's function `name` (or one of the
  // libraries it depends on), typed as declared in the library's header.
  template <typename Function>
  void Resolve(Function*& function, const char* name) const {
    function = reinterpret_cast<Function*>(Symbol(name));
  }

 private:
  void* Symbol(const char* name) const;

  std::string soname_;
  void* handle_;
};

// A library's functions, resolved all at once on the first call and kept:
// `Functions` is a struct of function pointers and `resolve` fills it from
// a SharedLibrary. One table per `Functions` type: each library has its
// own. A failure throws LibraryError, and the next call tries again.
template <typename Functions, typename Resolver>
const Functions& LoadOnce(const char* soname, Resolver resolve) {
  static const Functions functions = [&] {
    const SharedLibrary library(soname);
    Functions loaded{};
    resolve(library, loaded);
    return loaded;
  }();
  return functions;
}

}  // namespace platform

// A library's table of functions, from a list macro LIST(X) that applies X
// to the name of every function the program calls in it (see
// platform/print/cups_library.h). In a header,
//   DANFE_LIBRARY_DECLARE(Cups, CupsFunctions, DANFE_CUPS_FUNCTIONS)
// declares the struct CupsFunctions, a member for each function typed as
// the library's header declares it, and the accessor Cups(); in one source
// file,
//   DANFE_LIBRARY_ACCESSOR(Cups, CupsFunctions, kCupsLibrary, DANFE_CUPS_FUNCTIONS)
// defines the accessor, which opens the library on its first call and
// resolves every function by name (LoadOnce).
#define DANFE_LIBRARY_FUNCTION(name) decltype(&::name) name;
#define DANFE_LIBRARY_RESOLVE(name) library.Resolve(functions.name, #name);
#define DANFE_LIBRARY_DECLARE(Accessor, Functions, LIST) \
  struct Functions {                                     \
    LIST(DANFE_LIBRARY_FUNCTION)                         \
  };                                                     \
  const Functions& Accessor();
#define DANFE_LIBRARY_ACCESSOR(Accessor, Functions, soname, LIST)                    \
  const Functions& Accessor() {                                                      \
    return ::platform::LoadOnce<Functions>(                                          \
        soname, [](const ::platform::SharedLibrary& library, Functions& functions) { \
          LIST(DANFE_LIBRARY_RESOLVE)                                                \
        });                                                                          \
  }
