/*
 * Reads the metafile, makes sure a Qt GUI application exists, draws the metafile and writes the
 * picture back, turning each failure into an exit status.
 */
#include "platform/metafile/helper.h"

#include <QGuiApplication>

#include "platform/descriptors/descriptors.h"
#include "platform/metafile/metafile.h"
#include "platform/pictures/child.h"
#include "platform/pictures/pictures.h"

namespace platform {
int RunMetafileHelper(int in, int out, const std::string& extension, std::int64_t max_pixels) {
  std::string bytes;
  // The program refuses larger files itself.
  if (!ReadAll(in, bytes, kMaxPictureFileBytes)) return kChildNotDecoded;
  // The statics outlive the never-deleted application, as QGuiApplication needs of argc and argv;
  // the offscreen platform needs no display.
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
