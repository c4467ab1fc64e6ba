#include "platform/gui/desktop.h"

#include <fontconfig/fontconfig.h>

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QMessageBox>
#include <QTranslator>
#include <cstdio>
#include <thread>

namespace platform {

namespace {

// Qt's own notes about the session (a missing runtime folder, say) are not
// the user's business; its warnings and errors still reach standard error.
void FilterQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtDebugMsg || type == QtInfoMsg) return;
  if (message.contains(QLatin1String("XDG_RUNTIME_DIR"))) return;
  std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

}  // namespace

void StartApplication() {
  if (QCoreApplication::instance()) return;
  qInstallMessageHandler(FilterQtMessages);
  // The application name, not a display name: Qt would append a display
  // name to every window title.
  QApplication::setApplicationName(QStringLiteral("Danfe"));
  // Fontconfig's configuration, which Qt reads before the first text of a
  // window, is read on a thread of its own while Qt connects to the display.
  std::thread fonts([] { FcInit(); });
  static int argc = 1;
  static char name[] = "danfe";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  fonts.join();
  QApplication::setQuitOnLastWindowClosed(true);
  (void)app;
  // The document and its users are Brazilian, so are the dialogs, whatever
  // the machine's locale says.
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  static QTranslator* dialogs = new QTranslator;
  if (dialogs->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                    QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(dialogs);
  }
}

void ShowMessage(const std::string& caption, const std::string& text, MessageIcon icon) {
  QMessageBox box(icon == MessageIcon::kError ? QMessageBox::Critical : QMessageBox::NoIcon,
                  QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok);
  box.exec();
}

void ShowMainWindowUntilClosed() {
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("DANFE"));
  window.setGeometry(109, 117, 866, 552);
  window.show();
  QApplication::exec();
}

}  // namespace platform
