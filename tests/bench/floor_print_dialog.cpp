// A floor of the print dialog row of scripts/bench: a bare Qt program that
// shows Qt's own print dialog for the default printer, as the program's
// dialog does, and nothing else.
#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer);
  dialog.show();
  return app.exec();
}
