// The floor of the window rows of scripts/bench: a bare Qt program that
// shows an empty dialog.
#include <QApplication>
#include <QDialog>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QDialog dialog;
  dialog.show();
  return app.exec();
}
