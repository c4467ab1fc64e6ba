#include "platform/metafile/helper.h"

#include <unistd.h>

#include <QGuiApplication>
#include <cerrno>

#include "platform/metafile/metafile.h"
#include "platform/pictures/child.h"

namespace platform {
namespace {

// No logo comes near this size; the program refuses larger files itself.
constexpr size_t kMaxInputBytes = 64 * 1024 * 1024;

bool ReadAll(int fd, std::string& bytes) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    bytes.append(buffer, static_cast<size_t>(n));
    if (bytes.size() > kMaxInputBytes) return false;
  }
}

}  // namespace

int RunMetafileHelper(int in, int out, const std::string& extension, std::int64_t max_pixels) {
  std::string bytes;
  if (!ReadAll(in, bytes)) return kChildNotDecoded;
  if (!QCoreApplication::instance()) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "danfe-metafile";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
  }
  const std::optional<report::RgbaImage> image = DrawMetafile(bytes, extension, max_pixels);
  if (!image) return kChildNotDecoded;
  return WritePictureReply(out, *image) ? 0 : 1;
}

}  // namespace platform
