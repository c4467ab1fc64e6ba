// The logo readers on any bytes, for every extension a logo may have: the
// first byte picks the extension, the rest is the file. Metafiles are drawn
// as the program draws them, in a child process, here forked from the
// fuzzer with the helper program's own code. The child draws at most a
// million pixels: mutated headers claim huge pictures all the time, and
// drawing 40 million pixels for each would leave no time for the parsing
// that the fuzzing is for. At exit it says how many inputs were metafiles.
#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/metafile/helper.h"
#include "platform/pictures/child.h"
#include "platform/pictures/pictures.h"

namespace {
long metafile_inputs = 0;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::atexit([] { std::fprintf(stderr, "metafile_inputs: %ld\n", metafile_inputs); });
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "picture_fuzz";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  (void)app;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const kNames[] = {"logo.bmp", "logo.ico", "logo.jpg", "logo.gif",
                                       "logo.wmf", "logo.emf", "logo"};
  if (size == 0) return -1;
  const std::size_t kinds = sizeof kNames / sizeof kNames[0];
  const std::string name = kNames[data[0] % kinds];
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  bool metafile = false;
  const platform::MetafileReader metafiles = [&metafile](const std::string& file,
                                                         const std::string& extension) {
    metafile = true;
    return platform::DecodeInChild(
               [](int in, int out, const std::string& ext) {
                 return platform::RunMetafileHelper(in, out, ext, 1'000'000);
               },
               file, extension)
        .image;
  };
  try {
    const report::Picture picture = platform::DecodePicture(bytes, name, metafiles);
    (void)picture;
  } catch (const platform::PictureError&) {
  }
  if (metafile) ++metafile_inputs;
  return 0;
}
