// Windows of the program on a virtual X server: the message boxes, the
// print dialog and the preview, looked at from outside (the program itself)
// and from inside (the platform's dialogs with their widgets).
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLibraryInfo>
#include <QLocale>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTranslator>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/gui/desktop.h"
#include "platform/gui/printing.h"
#include "tests/support/harness.h"

// Qt's print dialog, on a queue made from one of hpcups' driver
// descriptions, loses option lists that libcups made for it (cupsAddOption,
// called from libcups and Qt, whose frames the leak checker cannot walk).
// This program's own option lists are checked in the program's runs.
extern "C" const char* __lsan_default_suppressions() { return "leak:cupsAddOption\n"; }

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

TEST_F(GuiTest, CancelledPrintDialogPrintsNothing) {
  auto program = Start({dir_.Write("nota.ini", Invoice(85, "")).string()});
  const unsigned long dialog = FindWindow(screen->display(), "^Imprimir DANFE$");
  ASSERT_NE(dialog, 0u) << "no print dialog";
  Screenshot(screen->display(), TestOutputDir() / "print-dialog.png");
  PressKeys(screen->display(), dialog, "Escape");
  EXPECT_EQ(program->Wait(10), 0);
  EXPECT_TRUE(cups->Pdfs("Default").empty());
  EXPECT_TRUE(cups->Pdfs("PDFCreator").empty());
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

TEST_F(GuiTest, PrintDialogOffersThePagesOfThePass) {
  bool seen = false;
  QTimer::singleShot(300, [&] {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    if (!dialog) {
      ADD_FAILURE() << "no print dialog";
      if (QWidget* w = QApplication::activeModalWidget()) w->close();
      return;
    }
    seen = true;
    EXPECT_EQ(dialog->minPage(), 1);
    EXPECT_EQ(dialog->maxPage(), 3);
    EXPECT_EQ(dialog->printRange(), QAbstractPrintDialog::AllPages);
    EXPECT_FALSE(dialog->testOption(QAbstractPrintDialog::PrintToFile));
    EXPECT_FALSE(dialog->testOption(QAbstractPrintDialog::PrintSelection));
    EXPECT_TRUE(dialog->testOption(QAbstractPrintDialog::PrintPageRange));
    EXPECT_EQ(dialog->printer()->printerName(), "Default");
    EXPECT_EQ(dialog->printer()->fromPage(), 1);
    EXPECT_EQ(dialog->printer()->toPage(), 3);
    EXPECT_EQ(dialog->printer()->copyCount(), 1);
    EXPECT_EQ(dialog->printer()->pageLayout().orientation(), QPageLayout::Portrait);
    dialog->accept();
  });
  platform::PrintRequest request;
  EXPECT_TRUE(platform::RunPrintDialog(request, 3, [] { return "Default"; }));
  EXPECT_TRUE(seen);
  EXPECT_EQ(request.printer, "Default");
  EXPECT_EQ(request.first_page, 0);  // all pages
  EXPECT_EQ(request.last_page, 0);
  EXPECT_EQ(request.copies, 1);

  QTimer::singleShot(300, [] {
    if (QWidget* w = QApplication::activeModalWidget()) w->close();
  });
  EXPECT_FALSE(platform::RunPrintDialog(request, 3, [] { return "Default"; }));
}

// The machine speaks English (main sets LC_ALL=C and LANG=en_US.UTF-8), the
// dialogs Brazilian Portuguese, as the installed Qt catalogue words them.
TEST_F(GuiTest, PrintDialogSpeaksBrazilianPortuguese) {
  QTranslator catalogue;
  ASSERT_TRUE(catalogue.load(QLocale(QLocale::Portuguese, QLocale::Brazil), "qtbase", "_",
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      << "Qt's pt_BR translations are not installed";
  // Each button the dialog shows, with the catalogue's entry for it.
  struct Button {
    const char* name;  // a box's standard button, or the widget's object name
    const char* context;
    const char* english;
    QString text;
  };
  std::vector<Button> buttons = {{"ok", "QPrintDialog", "&Print", {}},
                                 {"cancel", "QPlatformTheme", "Cancel", {}},
                                 {"properties", "QPrintWidget", "P&roperties", {}}};
  QTimer::singleShot(300, [&] {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    if (!dialog) {
      if (QWidget* w = QApplication::activeModalWidget()) w->close();
      return;
    }
    auto* box = dialog->findChild<QDialogButtonBox*>();
    for (Button& button : buttons) {
      QPushButton* widget = dialog->findChild<QPushButton*>(QString::fromLatin1(button.name));
      if (box && button.name == std::string("ok")) widget = box->button(QDialogButtonBox::Ok);
      if (box && button.name == std::string("cancel"))
        widget = box->button(QDialogButtonBox::Cancel);
      if (widget) button.text = widget->text();
    }
    dialog->grab().save(
        QString::fromStdString((TestOutputDir() / "print-dialog-pt_BR.png").string()));
    dialog->reject();
  });
  platform::PrintRequest request;
  EXPECT_FALSE(platform::RunPrintDialog(request, 2, [] { return "Default"; }));
  for (const Button& button : buttons) {
    const QString expected = catalogue.translate(button.context, button.english);
    ASSERT_FALSE(expected.isEmpty()) << button.english << " is not in the catalogue";
    EXPECT_EQ(button.text.toStdString(), expected.toStdString()) << button.name;
    EXPECT_NE(button.text.toStdString(), button.english) << button.name;
  }
}

// What the user ticks in the dialog beyond printer, copies and range reaches
// the print job: two-sided on the long edge, as the server records the job.
TEST_F(GuiTest, TwoSidedChosenInTheDialogReachesTheJob) {
  bool ticked = false;
  QTimer::singleShot(300, [&] {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    if (!dialog) {
      if (QWidget* w = QApplication::activeModalWidget()) w->close();
      return;
    }
    auto* long_edge = dialog->findChild<QRadioButton*>(QStringLiteral("duplexLong"));
    if (long_edge && long_edge->isEnabled()) {
      long_edge->click();
      ticked = long_edge->isChecked();
    }
    dialog->accept();
  });
  platform::PrintRequest request;
  ASSERT_TRUE(platform::RunPrintDialog(request, 2, [] { return "Default"; }));
  ASSERT_TRUE(ticked) << "the dialog offers no two-sided printing";
  platform::PrintServer server;
  platform::PrintDocument(server, Pages(2), request);
  EXPECT_EQ(cups->Pdfs("Default").size(), 1u);
  EXPECT_EQ(cups->LastJobAttribute("sides"), "two-sided-long-edge");
  EXPECT_EQ(cups->LastJobAttribute("job-name"), "DANFE");
  EXPECT_EQ(cups->LastJobAttribute("media"), "iso_a4_210x297mm");
}

// The printer chosen in the print dialog, one whose driver declares 6.35 mm
// side margins, gets the sheets fitted into what it prints, on A4 or on the
// paper chosen for it in the dialog.
TEST_F(GuiTest, ThePrinterChosenInTheDialogGetsTheSheetsFitted) {
  // The frames of a sheet, 200 mm across from 7 mm.
  report::Document framed = Pages(2);
  for (report::Page& page : framed.pages)
    page = report::Page(page.number(), {report::StrokeRect{report::MmBox(7, 6, 200, 284)}});
  cups->AddHeldQueue("LaserJet", "drv:///hpcups.drv/hp-laserjet_p2035n-pcl3.ppd");
  struct Case {
    QPageSize::PageSizeId chosen;
    const char* paper;  // as the driver names it
    const char* media;
    double width, height;  // the sheet sent, in tenths of a millimetre
  };
  // The printer's default paper is Letter: choosing the printer is no
  // choice of paper. A5 is.
  for (const Case& c : {Case{QPageSize::A4, "A4", "iso_a4_210x297mm", 2100, 2970},
                        Case{QPageSize::A5, "A5", "iso_a5_148x210mm", 1480, 2100}}) {
    SCOPED_TRACE(c.media);
    std::string chosen_printer;
    QTimer::singleShot(300, [&] {
      auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
      if (!dialog) {
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
        return;
      }
      EXPECT_TRUE(
          dialog->printer()->pageLayout().pageSize().isEquivalentTo(QPageSize(QPageSize::A4)));
      auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
      if (printers) printers->setCurrentIndex(printers->findText(QStringLiteral("LaserJet")));
      chosen_printer = dialog->printer()->printerName().toStdString();
      // The paper of the printer's Properties, as the person picks it
      // there: its window opens over the dialog, in an event loop of its own.
      if (c.chosen != QPageSize::A4) {
        QTimer::singleShot(300, [&] {
          QWidget* properties = QApplication::activeModalWidget();
          auto* papers = properties
                             ? properties->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"))
                             : nullptr;
          EXPECT_NE(papers, nullptr);
          if (papers) {
            for (int i = 0; i < papers->count(); ++i)
              if (papers->itemData(i).value<QPageSize>().key() == QPageSize(c.chosen).key())
                papers->setCurrentIndex(i);
          }
          if (auto* properties_dialog = qobject_cast<QDialog*>(properties))
            properties_dialog->accept();
        });
        auto* button = dialog->findChild<QPushButton*>(QStringLiteral("properties"));
        EXPECT_NE(button, nullptr);
        if (button) button->click();
      }
      dialog->accept();
    });
    platform::PrintRequest request;
    ASSERT_TRUE(platform::RunPrintDialog(request, 2, [] { return "Default"; }));
    ASSERT_EQ(chosen_printer, "LaserJet");
    EXPECT_EQ(request.printer, "LaserJet");
    platform::PrintServer server;
    platform::PrintDocument(server, framed, request);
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
       .dialog_printer = [] { return std::string("Default"); },
       .show_failure = [](const std::exception& e) { ADD_FAILURE() << e.what(); }});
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
    if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
      opened_on = dialog->printer()->printerName().toStdString();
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
  int asked = 0;
  std::vector<std::string> failures;
  std::vector<platform::PrintRequest> printed;
  platform::RunPreview(
      Pages(2), {.print =
                     [&](const platform::PrintRequest& request) {
                       printed.push_back(request);
                       // As the program prints the preview's sheets.
                       platform::PrintServer server;
                       platform::PrintDocument(server, Pages(2), request);
                     },
                 .save_pdf = [](const std::string&) { ADD_FAILURE() << "saved"; },
                 .dialog_printer =
                     [&] {
                       if (asked++ == 0) return std::string("PDFCreator");
                       throw std::runtime_error("no default printer");
                     },
                 .show_failure = [&](const std::exception& e) { failures.push_back(e.what()); }});
  EXPECT_EQ(opened_on, "PDFCreator");
  EXPECT_EQ(failures, std::vector<std::string>{"no default printer"});
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].printer, "PDFCreator");
  EXPECT_FALSE(printed[0].paper);
  // The job the server took asks for A4.
  EXPECT_EQ(cups->LastJobAttribute("media"), "iso_a4_210x297mm");
  EXPECT_EQ(cups->Pdfs("PDFCreator").size(), 1u);
}

}  // namespace
}  // namespace e2e

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::unique_ptr<e2e::Xvfb> xvfb;
  std::unique_ptr<e2e::PrivateCups> print_server;
  // Listing the tests needs no server.
  const bool listing = ::testing::GTEST_FLAG(list_tests);
  if (!listing && ::geteuid() == 0) {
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
  if (!listing) platform::StartApplication();
  return RUN_ALL_TESTS();
}
