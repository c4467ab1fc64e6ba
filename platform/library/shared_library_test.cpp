/*
 * Tests against the system's libc: a resolved function is called, failures to open a library or
 * find a function report the library and the loader's reason, and LoadOnce keeps its table only
 * after a success.
 */
#include "platform/library/shared_library.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace platform {
namespace {

struct LibcFunctions {
  std::size_t (*strlen)(const char*) = nullptr;
};

TEST(SharedLibrary, ResolvesTypedFunctions) {
  const SharedLibrary libc("libc.so.6");
  LibcFunctions functions;
  libc.Resolve(functions.strlen, "strlen");
  EXPECT_EQ(functions.strlen("DANFE"), 5u);
}

TEST(SharedLibrary, NamesTheLibraryAndTheLoadersReason) {
  struct Case {
    const char* soname;
    const char* function;  // null: only open the library
    std::string reason_part;
  };
  // The first case fails in the constructor, the second in Resolve; each reason_part is a fragment
  // of the dynamic loader's message, searched for within the reason rather than compared whole.
  const Case cases[] = {
      {"libdanfe-not-installed.so.1", nullptr,
       "libdanfe-not-installed.so.1: cannot open shared object file"},
      {"libc.so.6", "danfe_no_such_function", "undefined symbol: danfe_no_such_function"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.soname);
    try {
      const SharedLibrary library(c.soname);
      LibcFunctions functions;
      if (c.function) library.Resolve(functions.strlen, c.function);
      ADD_FAILURE() << "no LibraryError";
    } catch (const LibraryError& e) {
      EXPECT_EQ(e.library(), c.soname);
      EXPECT_NE(e.reason().find(c.reason_part), std::string::npos) << e.reason();
      EXPECT_EQ(std::string(e.what()),
                "cannot load " + std::string(c.soname) + " (" + e.reason() + ")");
    }
  }
}

TEST(SharedLibrary, LoadOnceTriesAgainAfterAFailure) {
  int attempts = 0;
  const auto resolve = [&](const SharedLibrary&, LibcFunctions&) { ++attempts; };
  for (int i = 0; i < 2; ++i)
    EXPECT_THROW((LoadOnce<LibcFunctions>("libdanfe-not-installed.so.1", resolve)), LibraryError);
  // The constructor throws before resolve runs, so neither failed attempt reached it.
  EXPECT_EQ(attempts, 0);
  const auto strlen_of = [&](const SharedLibrary& libc, LibcFunctions& functions) {
    ++attempts;
    libc.Resolve(functions.strlen, "strlen");
  };
  EXPECT_EQ(LoadOnce<LibcFunctions>("libc.so.6", strlen_of).strlen("NF-e"), 4u);
  EXPECT_EQ(LoadOnce<LibcFunctions>("libc.so.6", strlen_of).strlen("NF-e"), 4u);
  // Both calls pass the same lambda, hence the same LoadOnce instantiation and its static table,
  // filled by the first call, so strlen_of ran once.
  EXPECT_EQ(attempts, 1);
}

}  // namespace
}  // namespace platform
