#include "platform/gui/printing.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <utility>

#include "platform/gui/painter.h"
#include "platform/gui/print_dialog.h"

namespace platform {
namespace {

// A preview device for our pages: the document's sheet size, coordinates
// from the sheet's corner.
void SetUpPrinter(QPrinter& printer, const report::Document& document, bool landscape) {
  printer.setFullPage(true);
  printer.setPageSize(QPageSize(QSizeF(document.page_width.mm(), document.page_height.mm()),
                                QPageSize::Millimeter));
  printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  printer.setDocName(QString::fromStdString(document.title));
}

// Calls `then` once, when the event loop is back after the first paint of
// the widget it watches: work that would hold up the window's first frame.
class AfterFirstPaint : public QObject {
 public:
  explicit AfterFirstPaint(std::function<void()> then) : then_(std::move(then)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && then_) {
      QTimer::singleShot(0, this, std::exchange(then_, {}));
      watched->removeEventFilter(this);
    }
    return false;
  }

 private:
  std::function<void()> then_;
};

}  // namespace

void RunPreview(const report::Document& document, const PreviewCommands& commands) {
  const auto& show_failure = commands.failed;
  QDialog window;
  window.setWindowTitle(QStringLiteral("Visualiza\u00e7\u00e3o - ") +
                        QString::fromStdString(document.title));
  window.setWindowFlags(Qt::Window);
  // The sheets' view comes once the window is on the screen (below); until
  // then the commands that need it do nothing.
  std::unique_ptr<QPrinter> printer;
  QPrintPreviewWidget* view = nullptr;

  PrintRequest request;  // every page, default printer
  auto* bar = new QToolBar(&window);
  auto* page_box = new QSpinBox(bar);
  const int page_count = static_cast<int>(document.pages.size());
  page_box->setRange(1, std::max(1, page_count));
  page_box->setSuffix(QStringLiteral(" / %1").arg(page_count));
  auto* zoom_box = new QComboBox(bar);
  for (int percent : {50, 75, 100, 125, 140, 150, 200, 300}) {
    zoom_box->addItem(QStringLiteral("%1 %").arg(percent), percent / 100.0);
  }
  zoom_box->setCurrentIndex(4);

  const auto go_to = [&view, page_box](int page) {
    view->setCurrentPage(page);
    page_box->setValue(view->currentPage());
  };
  const auto show_zoom = [&view, zoom_box] {
    zoom_box->setCurrentText(QStringLiteral("%1 %").arg(qRound(view->zoomFactor() * 100)));
  };
  bar->addAction(QStringLiteral("Primeira"), [&] {
    if (view) go_to(1);
  });
  bar->addAction(QStringLiteral("Anterior"), [&] {
    if (view) go_to(view->currentPage() - 1);
  });
  bar->addWidget(page_box);
  bar->addAction(QStringLiteral("Pr\u00f3xima"), [&] {
    if (view) go_to(view->currentPage() + 1);
  });
  bar->addAction(QStringLiteral("\u00daltima"), [&] {
    if (view) go_to(view->pageCount());
  });
  bar->addSeparator();
  bar->addAction(QStringLiteral("Reduzir"), [&] {
    if (!view) return;
    view->zoomOut();
    show_zoom();
  });
  bar->addWidget(zoom_box);
  bar->addAction(QStringLiteral("Ampliar"), [&] {
    if (!view) return;
    view->zoomIn();
    show_zoom();
  });
  bar->addSeparator();
  bar->addAction(QStringLiteral("Imprimir"), [&] {
    try {
      commands.print(request);
    } catch (const std::exception& e) {
      show_failure(e);
    }
  });
  bar->addAction(QStringLiteral("Configurar impressora"), [&] {
    if (!commands.printers) return;
    try {
      RunPrintDialog(request, page_count, *commands.printers);
    } catch (const std::exception& e) {
      show_failure(e);
    }
  });
  bar->addAction(QStringLiteral("Salvar PDF"), [&] {
    const QString path =
        QFileDialog::getSaveFileName(&window, QStringLiteral("Salvar DANFE"),
                                     QStringLiteral("DANFE.pdf"), QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty()) return;
    try {
      commands.save_pdf(path.toStdString());
    } catch (const std::exception& e) {
      show_failure(e);
    }
  });
  bar->addSeparator();
  bar->addAction(QStringLiteral("Fechar"), [&] { window.accept(); });

  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(bar);
  // The view's place, kept while the view is not there yet.
  auto* sheets = new QWidget(&window);
  sheets->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  auto* sheets_layout = new QVBoxLayout(sheets);
  sheets_layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(sheets);

  // Qt's printer (which asks the print server about the default printer)
  // and the drawing of every sheet take longer than the window itself: they
  // come after its first frame, the toolbar on the screen.
  const auto show_sheets = [&] {
    printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    SetUpPrinter(*printer, document, false);
    view = new QPrintPreviewWidget(printer.get(), sheets);
    QObject::connect(view, &QPrintPreviewWidget::paintRequested, [&](QPrinter* device) {
      QPainter painter(device);
      const QTransform to_device = TenthsToDevice(device->logicalDpiX(), device->logicalDpiY());
      for (size_t i = 0; i < document.pages.size(); ++i) {
        if (i > 0) device->newPage();
        PaintPage(document.pages[i], painter, to_device);
      }
    });
    QObject::connect(page_box, qOverload<int>(&QSpinBox::valueChanged),
                     [view = view](int page) { view->setCurrentPage(page); });
    QObject::connect(view, &QPrintPreviewWidget::previewChanged,
                     [view = view, page_box] { page_box->setValue(view->currentPage()); });
    QObject::connect(zoom_box, qOverload<int>(&QComboBox::activated),
                     [view = view, zoom_box](int index) {
                       view->setZoomMode(QPrintPreviewWidget::CustomZoom);
                       view->setZoomFactor(zoom_box->itemData(index).toDouble());
                     });
    view->setViewMode(QPrintPreviewWidget::SinglePageView);
    view->setZoomMode(QPrintPreviewWidget::CustomZoom);
    view->setZoomFactor(1.4);
    view->setCurrentPage(1);
    sheets_layout->addWidget(view);
    view->show();
  };
  AfterFirstPaint sheets_later(show_sheets);
  window.installEventFilter(&sheets_later);
  // The screen's size as well, for desktops without a window manager to
  // act on the maximised state.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    window.setGeometry(screen->availableGeometry());
  }
  // Maximised before exec() shows it: a window shown first and made modal
  // by exec() afterwards is hidden and shown again by newer Qt versions.
  window.setWindowState(window.windowState() | Qt::WindowMaximized);
  window.exec();
}

}  // namespace platform
