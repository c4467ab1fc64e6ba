// The floor of the window rows of scripts/bench: a bare Qt program that
// shows an empty dialog. With --text the dialog holds one toolbar button
// with a word on it: the least a window with text takes, since the first
// text brings Qt's font database.
#include <QApplication>
#include <QDialog>
#include <QToolBar>
#include <QVBoxLayout>
#include <cstring>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QDialog dialog;
  if (argc > 1 && std::strcmp(argv[1], "--text") == 0) {
    auto* bar = new QToolBar(&dialog);
    bar->addAction(QStringLiteral("Fechar"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(bar);
  }
  dialog.show();
  return app.exec();
}
