#include "platform/gui/printing.h"

#include <QAbstractPrintDialog>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintEngine>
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

// The dialog's choices beyond printer, copies and range, as the print
// system names them; the printer's Properties are already in that form.
PrintOptions DialogOptions(QPrinter& printer) {
  PrintOptions options;
  const bool landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
  switch (printer.duplex()) {
    case QPrinter::DuplexNone:
      options.emplace_back("sides", "one-sided");
      break;
    case QPrinter::DuplexAuto:
      options.emplace_back("sides", landscape ? "two-sided-short-edge" : "two-sided-long-edge");
      break;
    case QPrinter::DuplexLongSide:
      options.emplace_back("sides", "two-sided-long-edge");
      break;
    case QPrinter::DuplexShortSide:
      options.emplace_back("sides", "two-sided-short-edge");
      break;
  }
  options.emplace_back("print-color-mode",
                       printer.colorMode() == QPrinter::GrayScale ? "monochrome" : "color");
  if (printer.copyCount() > 1) {
    options.emplace_back("multiple-document-handling",
                         printer.collateCopies() ? "separate-documents-collated-copies"
                                                 : "separate-documents-uncollated-copies");
  }
  // Qt's dialog keeps the printer's Properties (paper source, quality, the
  // printer's own options) and its page set and banners as name/value pairs
  // under this engine key.
  constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);
  const QStringList pairs = printer.printEngine()->property(kCupsOptions).toStringList();
  for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
    options.emplace_back(pairs[i].toStdString(), pairs[i + 1].toStdString());
  return options;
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

bool RunPrintDialog(PrintRequest& request, int pages,
                    const std::function<std::string()>& printer_name) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPrinterName(QString::fromStdString(printer_name()));
  // The dialog opens on A4, the sheets' own paper, or on the paper the
  // preview's printer setup ended on the last time.
  printer.setPageSize(request.paper
                          ? QPageSize(QSizeF(request.paper->width.mm(), request.paper->length.mm()),
                                      QPageSize::Millimeter)
                          : QPageSize(QPageSize::A4));
  printer.setPageOrientation(QPageLayout::Portrait);
  printer.setCopyCount(1);
  printer.setFromTo(1, std::max(1, pages));
  QPrintDialog dialog(&printer);
  dialog.setWindowTitle(QStringLiteral("Imprimir DANFE"));
  dialog.setMinMax(1, std::max(1, pages));
  dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
  dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  dialog.setPrintRange(QAbstractPrintDialog::AllPages);
  if (dialog.exec() != QDialog::Accepted) return false;

  // A destination as libcups names it: a queue, "queue/instance", or a
  // driverless printer on the network.
  request.printer = printer.printerName().toStdString();
  request.copies = printer.copyCount();
  request.landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
  if (printer.printRange() == QPrinter::PageRange) {
    request.first_page = printer.fromPage();
    request.last_page = printer.toPage();
  } else {
    request.first_page = 0;
    request.last_page = 0;
  }
  request.options = DialogOptions(printer);
  // The paper the dialog ended on, by its size, when it is not A4: one
  // chosen in the printer's Properties, or the printer's default one, which
  // Qt's dialog puts in place of ours when the person changes printers (the
  // print tells the two apart: PrintRequest::paper).
  const QPageSize paper = printer.pageLayout().pageSize();
  if (paper.isEquivalentTo(QPageSize(QPageSize::A4))) {
    request.paper.reset();
  } else {
    const QSizeF mm = paper.size(QPageSize::Millimeter);
    request.paper = PaperSize{report::Mm(mm.width()), report::Mm(mm.height())};
  }
  return true;
}

void RunPreview(const report::Document& document, const PreviewCallbacks& callbacks) {
  const auto& show_failure = callbacks.show_failure;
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
      callbacks.print(request);
    } catch (const std::exception& e) {
      show_failure(e);
    }
  });
  bar->addAction(QStringLiteral("Configurar impressora"), [&] {
    try {
      RunPrintDialog(request, page_count, callbacks.dialog_printer);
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
      callbacks.save_pdf(path.toStdString());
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
