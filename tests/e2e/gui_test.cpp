// Windows of the program on a virtual X server: the message boxes, the
// print dialog and the preview, looked at from outside (the program itself)
// and from inside (the platform's dialogs with their widgets).
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPageSize>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSizeF>
#include <QSpinBox>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/gui/desktop.h"
#include "platform/gui/print_dialog.h"
#include "platform/gui/printing.h"
#include "platform/print/printer_catalog.h"
#include "tests/support/harness.h"

namespace e2e {
namespace {

Xvfb* screen = nullptr;
PrivateCups* cups = nullptr;

std::string Invoice(int items, const std::string& danfe_section) {
  std::string file =
      danfe_section + "[DadosNota]\nnum_itens_na_nota=" + std::to_string(items) + "\n";
  for (int i = 1; i <= items; ++i)
    file += "[det nItem=" + std::to_string(i) + "]\ncProd=P" + std::to_string(i) +
            "\nvUnCom=1.00\nvProd=1.00\n";
  return file;
}

class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!cups) GTEST_SKIP() << "a private cupsd needs root";
    cups->Clear();
  }
  std::unique_ptr<Background> Start(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {DanfeBinary()};
    argv.insert(argv.end(), args.begin(), args.end());
    return std::make_unique<Background>(
        argv, std::map<std::string, std::string>{{"DISPLAY", screen->display()},
                                                 {"CUPS_SERVER", cups->server()},
                                                 {"QT_QPA_PLATFORM", "xcb"}});
  }
  TempDir dir_;
};

TEST_F(GuiTest, MessageBoxWaitsForOk) {
  auto program = Start({});
  const unsigned long box = FindWindow(screen->display(), "^Danfe$");
  ASSERT_NE(box, 0u) << "no message box";
  Screenshot(screen->display(), TestOutputDir() / "message-parametro-invalido.png");
  EXPECT_EQ(program->Wait(1), -1) << "the program must wait for OK";
  PressKeys(screen->display(), box, "Return");
  EXPECT_EQ(program->Wait(10), 2);
}

TEST_F(GuiTest, FailedStepLeavesTheEmptyWindowUntilClosed) {
  auto program = Start({dir_.Write("nota.ini", "[ide]\nserie=\n").string()});
  const unsigned long box = FindWindow(screen->display(), "^Danfe$");
  ASSERT_NE(box, 0u) << "no error box";
  Screenshot(screen->display(), TestOutputDir() / "error-box.png");
  PressKeys(screen->display(), box, "Return");
  const unsigned long main_window = FindWindow(screen->display(), "^DANFE$");
  ASSERT_NE(main_window, 0u) << "no main window";
  EXPECT_EQ(program->Wait(1), -1) << "the window must stay until closed";
  CloseWindow(screen->display(), main_window);
  EXPECT_EQ(program->Wait(10), 1);
}

// The keyboard works the dialog as any other: Esc cancels, and nothing
// is printed; Enter prints every sheet on the printer it opened on.
TEST_F(GuiTest, EscCancelsAndEnterPrints) {
  struct Case {
    const char* key;
    size_t printed;
  };
  for (const Case& c : {Case{"Escape", 0}, Case{"Return", 1}}) {
    SCOPED_TRACE(c.key);
    cups->Clear();
    auto program = Start({dir_.Write("nota.ini", Invoice(85, "")).string()});
    const unsigned long dialog = FindWindow(screen->display(), "^Imprimir DANFE$");
    ASSERT_NE(dialog, 0u) << "no print dialog";
    if (c.printed == 0) Screenshot(screen->display(), TestOutputDir() / "print-dialog.png");
    PressKeys(screen->display(), dialog, c.key);
    EXPECT_EQ(program->Wait(20), 0);
    EXPECT_EQ(cups->Pdfs("Default").size(), c.printed);
    EXPECT_TRUE(cups->Pdfs("PDFCreator").empty());
  }
}

TEST_F(GuiTest, ClosingThePreviewEndsTheRun) {
  auto program = Start({dir_.Write("nota.ini", Invoice(30, "[Danfe]\nPreview=S\n")).string()});
  const unsigned long preview = FindWindow(screen->display(), "DANFE");
  ASSERT_NE(preview, 0u) << "no preview window";
  EXPECT_NE(WindowState(screen->display(), preview).find("_NET_WM_STATE_MAXIMIZED_VERT"),
            std::string::npos);
  Screenshot(screen->display(), TestOutputDir() / "preview.png");
  EXPECT_EQ(program->Wait(1), -1);
  CloseWindow(screen->display(), preview);
  EXPECT_EQ(program->Wait(10), 0);
  EXPECT_TRUE(cups->Pdfs("Default").empty());
}

// A raster logo beside the program: the picture decoders open on the
// program's thread while the desktop module loads on another, and the
// window comes up with no error box about the logo before it.
TEST_F(GuiTest, WindowsWithALogo) {
  const std::string program = CopyProgram(dir_.path());
  dir_.Write("logo.gif", BlackGif());
  struct Case {
    const char* option;
    const char* window;  // its title
    bool preview;
  };
  for (const Case& c :
       {Case{"Preview=S", "DANFE", true}, Case{"showSetup=S", "^Imprimir DANFE$", false}}) {
    SCOPED_TRACE(c.option);
    const auto ini = dir_.Write("nota.ini", std::string("[Danfe]\n") + c.option +
                                                "\n[DadosNota]\nNomeLogoDanfe=logo.gif\n"
                                                "num_itens_na_nota=1\n[det nItem=1]\ncProd=P1\n"
                                                "vUnCom=1.00\nvProd=1.00\n");
    Background run({program, ini.string()}, {{"DISPLAY", screen->display()},
                                             {"CUPS_SERVER", cups->server()},
                                             {"QT_QPA_PLATFORM", "xcb"}});
    const unsigned long window = FindWindow(screen->display(), c.window);
    ASSERT_NE(window, 0u) << "no window";
    EXPECT_EQ(FindWindow(screen->display(), "^Erro$", 1), 0u);
    if (c.preview) {
      CloseWindow(screen->display(), window);
    } else {
      PressKeys(screen->display(), window, "Escape");
    }
    EXPECT_EQ(run.Wait(10), 0);
  }
  EXPECT_TRUE(cups->Pdfs("Default").empty());
}

// The platform's dialogs from inside, in this process.
report::Document Pages(int n) {
  report::Document document{
      .page_width = report::Mm(210), .page_height = report::Mm(297), .title = "DANFE", .pages = {}};
  for (int i = 1; i <= n; ++i) document.pages.emplace_back(i, std::vector<report::PageItem>{});
  return document;
}

// The print dialog, once it is on the screen.
QDialog* PrintDialog() {
  QWidget* window = QApplication::activeModalWidget();
  return window && window->objectName() == QStringLiteral("printDialog")
             ? qobject_cast<QDialog*>(window)
             : nullptr;
}

template <typename Widget>
Widget* Find(QDialog& dialog, const char* name) {
  auto* widget = dialog.findChild<Widget*>(QString::fromLatin1(name));
  if (!widget) ADD_FAILURE() << "the dialog has no " << name;
  return widget;
}

std::string CurrentPrinter(QDialog& dialog) {
  auto* printers = Find<QComboBox>(dialog, "printers");
  return printers ? printers->currentData().toString().toStdString() : "";
}

// Whether the dialog shows what its current printer can do: the papers
// it takes, more than the one paper it shows until then.
bool ShowsPapers(QDialog& dialog) {
  auto* papers = dialog.findChild<QComboBox*>(QStringLiteral("paper"));
  return papers && papers->count() > 1;
}

// Calls `act` on the print dialog as soon as it is there and `ready` holds;
// after 10 s without that, fails and closes whatever window is modal.
void OnPrintDialog(std::function<bool(QDialog&)> ready, std::function<void(QDialog&)> act) {
  auto* timer = new QTimer;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  QObject::connect(timer, &QTimer::timeout, [=] {
    QDialog* dialog = PrintDialog();
    if (dialog && ready(*dialog)) {
      timer->stop();
      timer->deleteLater();
      act(*dialog);
    } else if (std::chrono::steady_clock::now() > deadline) {
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE() << (dialog ? "the print dialog never got ready" : "no print dialog");
      if (QWidget* window = QApplication::activeModalWidget()) window->close();
    }
  });
  timer->start(50);
}

bool Opened(QDialog&) { return true; }

// Picks the row of `box` whose data is `value`.
void Choose(QComboBox* box, const QVariant& value) {
  if (!box) return;
  const int row = box->findData(value);
  EXPECT_GE(row, 0) << box->objectName().toStdString() << " has no "
                    << value.toString().toStdString();
  box->setCurrentIndex(row);
}

// Picks the paper of that size (in tenths of a millimetre), to the
// millimetre: drivers round paper sizes to their own units.
void ChoosePaper(QDialog& dialog, double width, double length) {
  auto* papers = Find<QComboBox>(dialog, "paper");
  if (!papers) return;
  for (int i = 0; i < papers->count(); ++i) {
    const QSizeF size = papers->itemData(i).toSizeF();
    if (std::abs(size.width() - width) <= 10 && std::abs(size.height() - length) <= 10) {
      papers->setCurrentIndex(i);
      return;
    }
  }
  ADD_FAILURE() << "no paper of " << width << " x " << length;
}

// The catalogue of the test's server, as the program makes it.
struct ServerPrinters {
  platform::PrintServer server;
  platform::ServerCatalog catalog{[this]() -> platform::PrintServer& { return server; }};
};

// The dialog opens on the default printer with every queue listed, the
// pages of the pass offered, in Brazilian Portuguese (the machine speaks
// English: main sets LC_ALL=C and LANG=en_US.UTF-8); OK takes all pages,
// one copy, the sheets' own paper.
TEST_F(GuiTest, PrintDialogOffersThePagesOfThePass) {
  ServerPrinters printers;
  bool seen = false;
  OnPrintDialog(ShowsPapers, [&](QDialog& dialog) {
    seen = true;
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Imprimir DANFE");
    if (auto* paper = Find<QComboBox>(dialog, "paper")) {
      EXPECT_EQ(paper->currentText().toStdString(), "A4 (210 \u00d7 297 mm)");
    }
    EXPECT_EQ(CurrentPrinter(dialog), "Default");
    if (auto* list = Find<QComboBox>(dialog, "printers")) {
      EXPECT_GE(list->findData(QStringLiteral("PDFCreator")), 0);
    }
    if (auto* state = Find<QLabel>(dialog, "printerState")) {
      EXPECT_EQ(state->text().toStdString(), "Pronta, impressora padr\u00e3o");
    }
    if (auto* all = Find<QRadioButton>(dialog, "allPages")) {
      EXPECT_TRUE(all->isChecked());
    }
    for (const char* name : {"fromPage", "toPage"}) {
      if (auto* page = Find<QSpinBox>(dialog, name)) {
        EXPECT_EQ(page->minimum(), 1) << name;
        EXPECT_EQ(page->maximum(), 3) << name;
      }
    }
    if (auto* copies = Find<QSpinBox>(dialog, "copies")) {
      EXPECT_EQ(copies->value(), 1);
    }
    if (auto* orientation = Find<QComboBox>(dialog, "orientation")) {
      EXPECT_EQ(orientation->currentText().toStdString(), "Retrato");
    }
    if (auto* print = Find<QPushButton>(dialog, "print")) {
      EXPECT_EQ(print->text().toStdString(), "Imprimir");
      EXPECT_TRUE(print->isDefault());
    }
    if (auto* cancel = Find<QPushButton>(dialog, "cancel")) {
      EXPECT_EQ(cancel->text().toStdString(), "Cancelar");
    }
    dialog.grab().save(
        QString::fromStdString((TestOutputDir() / "print-dialog-pt_BR.png").string()));
    dialog.accept();
  });
  platform::PrintRequest request;
  EXPECT_TRUE(platform::RunPrintDialog(request, 3, printers.catalog));
  EXPECT_TRUE(seen);
  EXPECT_EQ(request.printer, "Default");
  EXPECT_EQ(request.first_page, 0);  // all pages
  EXPECT_EQ(request.last_page, 0);
  EXPECT_EQ(request.copies, 1);
  EXPECT_FALSE(request.landscape);
  EXPECT_FALSE(request.paper);

  OnPrintDialog(Opened, [](QDialog& dialog) { dialog.reject(); });
  EXPECT_FALSE(platform::RunPrintDialog(request, 3, printers.catalog));
}

// Printers found while the dialog is open join the list in order of name
// and leave the choice alone: the chosen printer's papers are asked for
// once, and the paper picked stays picked.
TEST_F(GuiTest, PrintersJoiningTheListLeaveTheChoice) {
  struct Printers : platform::PrinterCatalog {
    std::string DefaultPrinter() override { return "Default"; }
    std::vector<platform::PrinterEntry> Queues() override {
      platform::PrinterEntry queue;
      queue.name = "Default";
      return {queue};
    }
    void FindPrinters(const std::function<void(const platform::PrinterEntry&, bool)>& found,
                      platform::StopFlag&) override {
      for (const char* name : {"Aaa", "Zzz"}) {
        platform::PrinterEntry printer;
        printer.name = name;
        printer.on_network = true;
        found(printer, false);
      }
    }
    platform::PrinterCapabilities Capabilities(const std::string& printer) override {
      {
        const std::lock_guard lock(mutex);
        asked.push_back(printer);
      }
      platform::PrinterCapabilities capabilities;
      capabilities.papers = {{{report::Mm(210), report::Mm(297)}, "A4"},
                             {{report::Mm(148), report::Mm(210)}, "A5"}};
      return capabilities;
    }
    std::mutex mutex;
    std::vector<std::string> asked;
  } printers;
  const auto all_listed = [](QDialog& dialog) {
    auto* list = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
    return list && list->count() == 3 && ShowsPapers(dialog);
  };
  OnPrintDialog(all_listed, [](QDialog& dialog) {
    auto* list = Find<QComboBox>(dialog, "printers");
    EXPECT_EQ(list->itemData(0).toString().toStdString(), "Aaa");
    EXPECT_EQ(list->itemData(2).toString().toStdString(), "Zzz");
    EXPECT_EQ(CurrentPrinter(dialog), "Default");
    ChoosePaper(dialog, 1480, 2100);
    dialog.accept();
  });
  platform::PrintRequest request;
  ASSERT_TRUE(platform::RunPrintDialog(request, 1, printers));
  EXPECT_EQ(request.printer, "Default");
  ASSERT_TRUE(request.paper);
  EXPECT_EQ(request.paper->width, report::Mm(148));
  EXPECT_EQ(printers.asked, std::vector<std::string>{"Default"});
}

// What the person chooses in the dialog reaches the job: copies without
// collation, the range, two-sided on the long edge, black and white, A5.
TEST_F(GuiTest, TheChoicesOfTheDialogReachTheJob) {
  ServerPrinters printers;
  OnPrintDialog(ShowsPapers, [&](QDialog& dialog) {
    if (auto* copies = Find<QSpinBox>(dialog, "copies")) copies->setValue(2);
    if (auto* collate = Find<QCheckBox>(dialog, "collate")) collate->setChecked(false);
    if (auto* from = Find<QSpinBox>(dialog, "fromPage")) from->setValue(2);
    if (auto* to = Find<QSpinBox>(dialog, "toPage")) to->setValue(2);
    auto* sides = Find<QComboBox>(dialog, "sides");
    if (sides) {
      EXPECT_TRUE(sides->isEnabled()) << "the queue prints on both sides";
    }
    Choose(sides, QStringLiteral("two-sided-long-edge"));
    Choose(Find<QComboBox>(dialog, "colorMode"), QStringLiteral("monochrome"));
    ChoosePaper(dialog, 1480, 2100);
    dialog.accept();
  });
  platform::PrintRequest request;
  ASSERT_TRUE(platform::RunPrintDialog(request, 3, printers.catalog));
  EXPECT_EQ(request.first_page, 2);
  EXPECT_EQ(request.last_page, 2);
  EXPECT_EQ(request.copies, 2);
  // The program cuts the range (app/output_step.cpp): one sheet goes.
  platform::PrintDocument(printers.server, Pages(1), request);
  const auto pdfs = cups->Pdfs("Default");
  ASSERT_EQ(pdfs.size(), 1u);
  // The queue names the file after the job. (The job's name is one of the
  // values the server shows to its owner only, which a later request does
  // not always prove to be.)
  EXPECT_EQ(pdfs.front().filename().string().substr(0, 5), "DANFE");
  EXPECT_EQ(cups->LastJobAttribute("copies"), "2");
  EXPECT_EQ(cups->LastJobAttribute("multiple-document-handling"),
            "separate-documents-uncollated-copies");
  EXPECT_EQ(cups->LastJobAttribute("sides"), "two-sided-long-edge");
  EXPECT_EQ(cups->LastJobAttribute("print-color-mode"), "monochrome");
  EXPECT_EQ(cups->LastJobAttribute("media"), "iso_a5_148x210mm");
}

// The printer chosen in the print dialog, one whose driver declares 6.35 mm
// side margins, gets the sheets fitted into what it prints, on A4 (not its
// default paper, Letter) or on the paper chosen for it in the dialog.
TEST_F(GuiTest, ThePrinterChosenInTheDialogGetsTheSheetsFitted) {
  // The frames of a sheet, 200 mm across from 7 mm.
  report::Document framed = Pages(2);
  for (report::Page& page : framed.pages)
    page = report::Page(page.number(), {report::StrokeRect{report::MmBox(7, 6, 200, 284)}});
  cups->AddHeldQueue("LaserJet", "drv:///hpcups.drv/hp-laserjet_p2035n-pcl3.ppd");
  ServerPrinters printers;
  struct Case {
    bool choose_a5;
    const char* paper;  // as the driver names it
    const char* media;
    double width, height;  // the sheet sent, in tenths of a millimetre
  };
  for (const Case& c : {Case{false, "A4", "iso_a4_210x297mm", 2100, 2970},
                        Case{true, "A5", "iso_a5_148x210mm", 1480, 2100}}) {
    SCOPED_TRACE(c.media);
    const auto laserjet_ready = [](QDialog& dialog) {
      return CurrentPrinter(dialog) == "LaserJet" && ShowsPapers(dialog);
    };
    OnPrintDialog(Opened, [&](QDialog& dialog) {
      Choose(Find<QComboBox>(dialog, "printers"), QStringLiteral("LaserJet"));
      OnPrintDialog(laserjet_ready, [&](QDialog& ready) {
        if (c.choose_a5) ChoosePaper(ready, 1480, 2100);
        ready.accept();
      });
    });
    platform::PrintRequest request;
    ASSERT_TRUE(platform::RunPrintDialog(request, 2, printers.catalog));
    EXPECT_EQ(request.printer, "LaserJet");
    platform::PrintDocument(printers.server, framed, request);
    EXPECT_EQ(cups->LastJobAttribute("media"), c.media);
    const std::filesystem::path sent = dir_.Write("sent.pdf", cups->LastJobDocument());
    const std::vector<PdfInk> pages = PdfInkBoxes(sent);
    ASSERT_EQ(pages.size(), 2u);
    const double pixel = kInkTolerance;
    for (const PdfInk& page : pages) {
      // The paper as the driver measures it, to a fraction of a millimetre.
      EXPECT_NEAR(page.width, c.width, 2);
      EXPECT_NEAR(page.height, c.height, 2);
      ExpectInsidePrintableArea(page, cups->QueuePpd("LaserJet"), c.paper);
      const PrintableArea area = PpdArea(cups->QueuePpd("LaserJet"), c.paper, page.height);
      // Shrunk no more than the width needs.
      EXPECT_GT(page.right - page.left, area.right - area.left - 2 * pixel);
    }
  }
  // Held jobs never end: cancelled, so that the next test finds the queues
  // idle.
  const Result cancelled = Exec({"/usr/bin/cancel", "-h", cups->server(), "-a", "LaserJet"});
  EXPECT_EQ(cancelled.status, 0) << cancelled.err;
}

// The preview's top-level window, once it is shown.
QWidget* PreviewWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->findChild<QPrintPreviewWidget*>()) return w;
  return nullptr;
}

// Presses the preview's page and zoom buttons as soon as its window shows,
// before its sheets are there.
class EarlyPresses : public QObject {
 public:
  int windows = 0;

  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() != QEvent::Show || !widget || !widget->isWindow() ||
        !widget->windowTitle().contains("DANFE"))
      return false;
    ++windows;
    for (QAction* action : widget->findChildren<QAction*>())
      if (action->text() != QStringLiteral("Imprimir") &&
          action->text() != QStringLiteral("Configurar impressora") &&
          action->text() != QStringLiteral("Salvar PDF") &&
          action->text() != QStringLiteral("Fechar"))
        action->trigger();
    return false;
  }
};

// The buttons pressed before the sheets are there change nothing.
TEST_F(GuiTest, PreviewOpensMaximisedAt140PercentOnTheFirstPage) {
  EarlyPresses early;
  qApp->installEventFilter(&early);
  bool seen = false;
  // Whatever happens below, the window goes after a while so the test ends.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] {
    if (QWidget* w = PreviewWindow()) w->close();
  });
  guard.start(15000);
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    QWidget* window = PreviewWindow();
    if (!window) return;
    probe.stop();
    seen = true;
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(window->windowTitle().contains("DANFE"));
    EXPECT_FALSE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    auto* view = window->findChild<QPrintPreviewWidget*>();
    EXPECT_DOUBLE_EQ(view->zoomFactor(), 1.4);
    EXPECT_EQ(view->currentPage(), 1);
    EXPECT_EQ(view->pageCount(), 4);
    EXPECT_EQ(view->viewMode(), QPrintPreviewWidget::SinglePageView);
    // Its print button prints every sheet on the default printer.
    for (QAction* action : window->findChildren<QAction*>())
      if (action->text() == QStringLiteral("Imprimir")) action->trigger();
    window->close();
  });
  probe.start(100);
  std::vector<platform::PrintRequest> printed;
  platform::RunPreview(
      Pages(4),
      {.print = [&](const platform::PrintRequest& request) { printed.push_back(request); },
       .save_pdf = [](const std::string&) { ADD_FAILURE() << "saved"; },
       .printers = nullptr,
       .failed = [](const std::exception& e) { ADD_FAILURE() << e.what(); }});
  qApp->removeEventFilter(&early);
  EXPECT_TRUE(seen);
  EXPECT_EQ(early.windows, 1);
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].printer, "");
  EXPECT_EQ(printed[0].first_page, 0);
  EXPECT_EQ(printed[0].last_page, 0);
  // The sheets' own paper: the job asks for A4.
  EXPECT_FALSE(printed[0].paper);
}

// The preview's printer setup opens on the printer that the program gives
// (not the default one here), and its choice is what the print button
// prints on; a printer that the
// program cannot give is a failure to show, and the window stays.
TEST_F(GuiTest, PreviewPrinterSetup) {
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] {
    if (QWidget* w = QApplication::activeModalWidget()) w->close();
    if (QWidget* w = PreviewWindow()) w->close();
  });
  guard.start(15000);
  // The dialog, in its own event loop inside the button's press: a timer
  // of its own, as a timer does not fire again while its slot runs.
  std::string opened_on;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (QDialog* dialog = PrintDialog()) {
      opened_on = CurrentPrinter(*dialog);
      dialog->accept();
    }
  });
  answer.start(100);
  bool pressed = false;
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    QWidget* window = PreviewWindow();
    if (!window || pressed) return;
    pressed = true;
    const auto press = [window](const QString& text) {
      for (QAction* action : window->findChildren<QAction*>())
        if (action->text() == text) action->trigger();
    };
    press(QStringLiteral("Configurar impressora"));
    press(QStringLiteral("Configurar impressora"));
    press(QStringLiteral("Imprimir"));
    window->close();
  });
  probe.start(100);
  // The program's printers, whose default is PDFCreator at first and then
  // none.
  struct Printers : platform::ServerCatalog {
    using ServerCatalog::ServerCatalog;
    std::string DefaultPrinter() override {
      if (asked++ == 0) return "PDFCreator";
      throw std::runtime_error("no default printer");
    }
    int asked = 0;
  };
  platform::PrintServer server;
  Printers printers([&]() -> platform::PrintServer& { return server; });
  std::vector<std::string> failures;
  std::vector<platform::PrintRequest> printed;
  platform::RunPreview(Pages(2),
                       {.print =
                            [&](const platform::PrintRequest& request) {
                              printed.push_back(request);
                              // As the program prints the preview's sheets.
                              platform::PrintDocument(server, Pages(2), request);
                            },
                        .save_pdf = [](const std::string&) { ADD_FAILURE() << "saved"; },
                        .printers = &printers,
                        .failed = [&](const std::exception& e) { failures.push_back(e.what()); }});
  EXPECT_EQ(opened_on, "PDFCreator");
  EXPECT_EQ(failures, std::vector<std::string>{"no default printer"});
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].printer, "PDFCreator");
  EXPECT_FALSE(printed[0].paper);
  // The job the server took asks for A4.
  EXPECT_EQ(cups->LastJobAttribute("media"), "iso_a4_210x297mm");
  EXPECT_EQ(cups->Pdfs("PDFCreator").size(), 1u);
}

// Set inside the network of DriverlessDialogTest, where the test runs
// again.
constexpr const char* kInsideNetwork = "DANFE_TEST_INSIDE_NETWORK";

// A driverless printer (ippeveprinter "Balcao") announced by avahi on a
// network of the test's own joins the dialog's list within 2 s of its
// opening, and printing on it works. The test runs this program again in
// that network, with a private cupsd (tests/cups/driverless-printer), on
// the offscreen platform.
TEST(DriverlessDialogTest, ANetworkPrinterJoinsTheListAndPrints) {
  if (!std::getenv(kInsideNetwork)) {
    if (::geteuid() != 0) GTEST_SKIP() << "a private cupsd and network need root";
    for (const char* program : {"/usr/sbin/avahi-daemon", "/usr/sbin/ippeveprinter"})
      if (!std::filesystem::exists(program)) GTEST_SKIP() << "needs " << program;
    const TempDir dir;
    const std::filesystem::path network = dir.path() / "network";
    const Result r =
        Exec({"/usr/bin/unshare", "--net", "--mount", "--propagation", "private", "/usr/bin/env",
              "bash", (SourceDir() / "tests/cups/driverless-printer").string(), network.string(),
              std::filesystem::read_symlink("/proc/self/exe").string(),
              "--gtest_filter=DriverlessDialogTest.*"},
             {{kInsideNetwork, "1"},
              {"QT_QPA_PLATFORM", "offscreen"},
              {"HOME", dir.path().string()},
              {"DISPLAY", ""}},
             120);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    std::vector<std::filesystem::path> pdfs;
    for (const auto& entry : std::filesystem::directory_iterator(network / "spool"))
      if (entry.path().extension() == ".pdf") pdfs.push_back(entry.path());
    EXPECT_EQ(pdfs.size(), 1u);
    return;
  }
  ServerPrinters printers;
  const auto opened = std::chrono::steady_clock::now();
  std::optional<std::chrono::duration<double>> listed_after;
  std::chrono::steady_clock::time_point accepted;
  const auto listed = [](QDialog& dialog) {
    auto* list = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
    return list && list->findData(QStringLiteral("Balcao")) >= 0;
  };
  const auto balcao_ready = [](QDialog& dialog) {
    return CurrentPrinter(dialog) == "Balcao" && ShowsPapers(dialog);
  };
  OnPrintDialog(listed, [&](QDialog& dialog) {
    listed_after = std::chrono::steady_clock::now() - opened;
    Choose(Find<QComboBox>(dialog, "printers"), QStringLiteral("Balcao"));
    OnPrintDialog(balcao_ready, [&accepted](QDialog& ready) {
      accepted = std::chrono::steady_clock::now();
      ready.accept();
    });
  });
  platform::PrintRequest request;
  ASSERT_TRUE(platform::RunPrintDialog(request, 1, printers.catalog));
  RecordProperty("closed_after_ms",
                 static_cast<int>(std::chrono::duration<double, std::milli>(
                                      std::chrono::steady_clock::now() - accepted)
                                      .count()));
  ASSERT_TRUE(listed_after);
  RecordProperty("listed_after_ms", static_cast<int>(listed_after->count() * 1000));
  EXPECT_LT(listed_after->count(), 2.0);
  EXPECT_EQ(request.printer, "Balcao");
  platform::PrintDocument(printers.server, Pages(1), request);
}

}  // namespace
}  // namespace e2e

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::unique_ptr<e2e::Xvfb> xvfb;
  std::unique_ptr<e2e::PrivateCups> print_server;
  // Listing the tests needs no server; inside the driverless test's
  // network, that test has its own.
  const bool listing = ::testing::GTEST_FLAG(list_tests);
  if (!listing && ::geteuid() == 0 && !std::getenv(e2e::kInsideNetwork)) {
    xvfb = std::make_unique<e2e::Xvfb>();
    print_server = std::make_unique<e2e::PrivateCups>(
        std::vector<std::string>{"PDFCreator", "Default"}, "Default", /*two_sided=*/true);
    e2e::screen = xvfb.get();
    e2e::cups = print_server.get();
    setenv("DISPLAY", xvfb->display().c_str(), 1);
    setenv("CUPS_SERVER", print_server->server().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("LANG", "en_US.UTF-8", 1);
    setenv("LC_ALL", "C", 1);
  }
  // Without the X server (not root), the in-process tests draw offscreen.
  if (!listing && !platform::HasDisplay() && !std::getenv("QT_QPA_PLATFORM"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (!listing) platform::StartApplication();
  return RUN_ALL_TESTS();
}
