/*
 * Builds the modal print dialog and turns the person's choices into a PrintRequest. The
 * constructor lists the catalog's queues and its default printer, then starts background Workers:
 * one searches for more printers until it is stopped, and each printer change starts another that
 * asks for that printer's capabilities. Their answers reach the widgets only through the shared
 * Mailbox, queued onto the dialog's thread. The destructor stops the search, closes the mailbox
 * and gives the workers one second in all. Run fills the request only when the dialog was
 * accepted.
 */
#include "platform/gui/print_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSizeF>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/print/printers.h"

namespace platform {
namespace {

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

// Hands work done on other threads to the dialog's thread, for as long as
// the dialog is there; afterwards it is dropped.
class Mailbox {
 public:
  // Post and Close share the mutex, so once Close has returned no further work is queued on the
  // receiver.
  explicit Mailbox(QObject* receiver) : receiver_(receiver) {}
  void Post(std::function<void()> work) {
    const std::lock_guard lock(mutex_);
    // Queued, so the work runs later in the receiver's event loop, not on the thread that posted
    // it.
    if (receiver_) QMetaObject::invokeMethod(receiver_, std::move(work), Qt::QueuedConnection);
  }
  void Close() {
    const std::lock_guard lock(mutex_);
    receiver_ = nullptr;
  }

 private:
  std::mutex mutex_;
  QObject* receiver_;
};

// Work on a thread of its own. Its owner ends it with Finish: work that is
// still waiting for the print server then ends unwatched (its answers go
// to a closed mailbox), so that closing the dialog is never held longer
// than the owner's deadline.
class Worker {
 public:
  // The thread holds its own share of the promise, so it can still signal after a detached Worker
  // is gone; set_value tells Finish that the work has returned.
  explicit Worker(std::function<void()> work) {
    auto done = std::make_shared<std::promise<void>>();
    finished_ = done->get_future();
    thread_ = std::thread([work = std::move(work), done] {
      work();
      done->set_value();
    });
  }
  // The deadline is now, so a thread that is not already done is detached at once instead of being
  // waited for.
  ~Worker() { Finish(std::chrono::steady_clock::now()); }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  void Finish(std::chrono::steady_clock::time_point deadline) {
    // After a join or a detach the thread is no longer joinable, so a second Finish (the
    // destructor after the dialog's own call) does nothing.
    if (!thread_.joinable()) return;
    if (finished_.wait_until(deadline) == std::future_status::ready) {
      thread_.join();
    } else {
      // The thread runs on with its captures; anything it posts later goes to a closed mailbox.
      thread_.detach();
    }
  }

 private:
  std::thread thread_;
  std::future<void> finished_;
};

// A4 is the paper the request leaves unset: Run resets request_.paper for it, and ShowPapers falls
// back to it.
const PaperSize kA4{report::Mm(210), report::Mm(297)};

// The state word comes first, then the suffixes in a fixed order; a stopped default printer that
// takes no jobs reads "Parada, não aceita trabalhos, impressora padrão".
QString StateText(const PrinterEntry& printer) {
  QString text;
  switch (printer.state) {
    case PrinterState::kIdle:
      text = QStringLiteral("Pronta");
      break;
    case PrinterState::kPrinting:
      text = QStringLiteral("Imprimindo");
      break;
    case PrinterState::kStopped:
      text = QStringLiteral("Parada");
      break;
  }
  if (!printer.accepting) text += QStringLiteral(", n\u00e3o aceita trabalhos");
  if (printer.is_default) text += QStringLiteral(", impressora padr\u00e3o");
  if (printer.on_network) text += QStringLiteral(" (impressora na rede)");
  return text;
}

// The paper's common name as people here say it.
QString PaperName(const std::string& name) {
  if (name == "Letter") return QStringLiteral("Carta");
  return Text(name);
}

// Four known option names get Portuguese labels; any other option is labelled with its own name
// and a colon.
QString ChoiceLabel(const std::string& option) {
  if (option == "media-source") return QStringLiteral("Origem do papel:");
  if (option == "media-type") return QStringLiteral("Tipo de papel:");
  if (option == "print-quality") return QStringLiteral("Qualidade:");
  if (option == "output-bin") return QStringLiteral("Bandeja de sa\u00edda:");
  return Text(option) + QStringLiteral(":");
}

class PrintDialog {
 public:
  PrintDialog(PrintRequest& request, int pages, PrinterCatalog& printers)
      : request_(request), catalog_(printers), mailbox_(std::make_shared<Mailbox>(&dialog_)) {
    dialog_.setObjectName(QStringLiteral("printDialog"));
    dialog_.setWindowTitle(QStringLiteral("Imprimir DANFE"));
    auto* layout = new QVBoxLayout(&dialog_);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    printer_box_ = Named<QComboBox>("printers");
    printer_box_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    form->addRow(QStringLiteral("Impressora:"), printer_box_);
    state_ = Named<QLabel>("printerState");
    form->addRow(QStringLiteral("Situa\u00e7\u00e3o:"), state_);
    location_ = Named<QLabel>("printerLocation");
    form->addRow(QStringLiteral("Local:"), location_);
    description_ = Named<QLabel>("printerDescription");
    form->addRow(QStringLiteral("Descri\u00e7\u00e3o:"), description_);

    // A page count below 1 still gives both spin boxes the range 1 to 1.
    const int last = std::max(1, pages);
    all_pages_ = Named<QRadioButton>("allPages");
    all_pages_->setText(QStringLiteral("Todas"));
    all_pages_->setChecked(true);
    page_range_ = Named<QRadioButton>("pageRange");
    page_range_->setText(QStringLiteral("De"));
    from_page_ = Named<QSpinBox>("fromPage");
    from_page_->setRange(1, last);
    from_page_->setValue(1);
    to_page_ = Named<QSpinBox>("toPage");
    to_page_->setRange(1, last);
    to_page_->setValue(last);
    auto* range = new QHBoxLayout;
    range->addWidget(all_pages_);
    range->addWidget(page_range_);
    range->addWidget(from_page_);
    range->addWidget(new QLabel(QStringLiteral("a"), &dialog_));
    range->addWidget(to_page_);
    range->addStretch();
    form->addRow(QStringLiteral("P\u00e1ginas:"), range);
    // Changing either spin box selects the range button, and each box pulls the other along so
    // that "from" never exceeds "to": setting "from" to 5 while "to" is 3 raises "to" to 5.
    const auto pick_range = [this] { page_range_->setChecked(true); };
    QObject::connect(from_page_, qOverload<int>(&QSpinBox::valueChanged),
                     [this, pick_range](int from) {
                       pick_range();
                       if (to_page_->value() < from) to_page_->setValue(from);
                     });
    QObject::connect(to_page_, qOverload<int>(&QSpinBox::valueChanged), [this, pick_range](int to) {
      pick_range();
      if (from_page_->value() > to) from_page_->setValue(to);
    });

    copies_ = Named<QSpinBox>("copies");
    copies_->setRange(1, 999);
    copies_->setValue(1);
    collate_ = Named<QCheckBox>("collate");
    collate_->setText(QStringLiteral("Agrupar c\u00f3pias"));
    collate_->setChecked(true);
    auto* copies = new QHBoxLayout;
    copies->addWidget(copies_);
    copies->addWidget(collate_);
    copies->addStretch();
    form->addRow(QStringLiteral("C\u00f3pias:"), copies);

    paper_ = Named<QComboBox>("paper");
    form->addRow(QStringLiteral("Papel:"), paper_);
    orientation_ = Named<QComboBox>("orientation");
    // The item data is the landscape flag that Run copies into the request.
    orientation_->addItem(QStringLiteral("Retrato"), false);
    orientation_->addItem(QStringLiteral("Paisagem"), true);
    form->addRow(QStringLiteral("Orienta\u00e7\u00e3o:"), orientation_);
    sides_ = Named<QComboBox>("sides");
    sides_->addItem(QStringLiteral("Somente frente"), QStringLiteral("one-sided"));
    sides_->addItem(QStringLiteral("Frente e verso, borda longa"),
                    QStringLiteral("two-sided-long-edge"));
    sides_->addItem(QStringLiteral("Frente e verso, borda curta"),
                    QStringLiteral("two-sided-short-edge"));
    form->addRow(QStringLiteral("Frente e verso:"), sides_);
    color_ = Named<QComboBox>("colorMode");
    color_->addItem(QStringLiteral("Colorido"), QStringLiteral("color"));
    color_->addItem(QStringLiteral("Preto e branco"), QStringLiteral("monochrome"));
    form->addRow(QStringLiteral("Cor:"), color_);
    // The printer's own choices, made anew for each printer.
    choices_form_ = new QFormLayout;
    layout->addLayout(choices_form_);

    auto* buttons = new QDialogButtonBox(&dialog_);
    QPushButton* print =
        buttons->addButton(QStringLiteral("Imprimir"), QDialogButtonBox::AcceptRole);
    print->setObjectName(QStringLiteral("print"));
    print->setDefault(true);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog_, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog_, &QDialog::reject);
    layout->addWidget(buttons);

    // What the person picks stays picked on the next printer that has it.
    QObject::connect(paper_, qOverload<int>(&QComboBox::currentIndexChanged), [this](int row) {
      // ShowPapers refills the box under a QSignalBlocker, so only the person's own picks change
      // wanted_paper_.
      if (row >= 0 && static_cast<size_t>(row) < papers_.size()) wanted_paper_ = papers_[row];
    });

    const std::string default_printer = catalog_.DefaultPrinter();
    for (PrinterEntry& queue : catalog_.Queues()) {
      // The default flag comes from DefaultPrinter, whatever the queue itself reported.
      queue.is_default = queue.name == default_printer;
      Add(queue);
    }
    // A default printer that no queue lists is added anyway, so the setCurrentIndex below finds
    // it.
    if (printer_box_->findData(Text(default_printer)) < 0) {
      PrinterEntry entry;
      entry.name = default_printer;
      entry.is_default = true;
      Add(entry);
    }
    printer_box_->setCurrentIndex(printer_box_->findData(Text(default_printer)));
    // Connected only after the first rows and the choice are in place, so filling the list fires
    // nothing and the call below is the first.
    QObject::connect(printer_box_, qOverload<int>(&QComboBox::currentIndexChanged),
                     [this](int) { PrinterChanged(); });
    PrinterChanged();

    // Instances and printers on the network join the list as they are found.
    workers_.push_back(
        std::make_unique<Worker>([&catalog = catalog_, stop = stop_, mailbox = mailbox_, this] {
          try {
            catalog.FindPrinters(
                [mailbox, this](const PrinterEntry& entry, bool removed) {
                  mailbox->Post([this, entry, removed] {
                    if (removed) {
                      Remove(entry.name);
                    } else {
                      Add(entry);
                    }
                  });
                },
                *stop);
          } catch (const std::exception&) {
            // The list stays as the server's queues made it.
          }
        }));
  }

  ~PrintDialog() {
    // The search is stopped first so FindPrinters can return, and the mailbox is closed before
    // waiting, so no late answer is queued for the dialog being torn down.
    stop_->Stop();
    mailbox_->Close();
    // All of them within one second.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    // One deadline for all workers, not one second each; a worker still busy at that point is
    // detached.
    for (const std::unique_ptr<Worker>& worker : workers_) worker->Finish(deadline);
  }

  bool Run() {
    if (dialog_.exec() != QDialog::Accepted) return false;
    // The item data holds the printer's name, the same value the entries are matched by.
    request_.printer = printer_box_->currentData().toString().toStdString();
    request_.copies = copies_->value();
    request_.landscape = orientation_->currentData().toBool();
    if (page_range_->isChecked()) {
      request_.first_page = from_page_->value();
      request_.last_page = to_page_->value();
    } else {
      // 0 and 0 mean every page.
      request_.first_page = 0;
      request_.last_page = 0;
    }
    PrintOptions options;
    options.emplace_back("sides", sides_->currentData().toString().toStdString());
    options.emplace_back("print-color-mode", color_->currentData().toString().toStdString());
    // Collation is sent only for more than one copy.
    if (copies_->value() > 1) {
      options.emplace_back("multiple-document-handling",
                           collate_->isChecked() ? "separate-documents-collated-copies"
                                                 : "separate-documents-uncollated-copies");
    }
    // The printer's own choices where the person changed them.
    for (const auto& [box, choice] : choice_boxes_) {
      const std::string value = box->currentData().toString().toStdString();
      // Only values that differ from the default are sent; where the destination named no default,
      // that default is the first value shown.
      if (value != choice.default_value) options.emplace_back(choice.name, value);
    }
    request_.options = std::move(options);
    // A current index of -1 is read as row 0. ShowPapers never leaves the box empty, so at() finds
    // a row.
    const PaperSize paper = papers_.at(static_cast<size_t>(std::max(0, paper_->currentIndex())));
    // A4 leaves the request's paper unset, so choosing A4 and choosing nothing come to the same
    // thing.
    if (SamePaperSize(paper, kA4)) {
      request_.paper.reset();
    } else {
      request_.paper = paper;
    }
    return true;
  }

 private:
  template <typename Widget>
  Widget* Named(const char* name) {
    auto* widget = new Widget(&dialog_);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
  }

  // A printer into the list, in order of name; one already there is
  // updated.
  void Add(const PrinterEntry& printer) {
    const QString name = Text(printer.name);
    // Entries and rows are matched by name. An update keeps a default flag that either side set,
    // so a printer found on the network whose entry says it is not the default does not clear the
    // flag.
    const auto found = std::ranges::find(entries_, printer.name, &PrinterEntry::name);
    if (found != entries_.end()) {
      const bool is_default = found->is_default || printer.is_default;
      *found = printer;
      found->is_default = is_default;
      // The labels are refreshed only when the updated printer is the selected one.
      if (printer_box_->currentData().toString() == name) ShowPrinter(*found);
      return;
    }
    // The first row whose name sorts after the new one, ignoring case: adding "beta" to "Alpha",
    // "Gamma" puts it at row 1.
    int row = 0;
    while (row < printer_box_->count() &&
           printer_box_->itemData(row).toString().compare(name, Qt::CaseInsensitive) < 0)
      ++row;
    entries_.push_back(printer);
    printer_box_->insertItem(row, name, name);
  }

  // A printer that went away leaves the list, unless it is the chosen one:
  // the print says that it is gone.
  void Remove(const std::string& printer) {
    const int row = printer_box_->findData(Text(printer));
    // A missing row or the selected row is left alone; removing the selected row would change the
    // choice.
    if (row < 0 || row == printer_box_->currentIndex()) return;
    printer_box_->removeItem(row);
    std::erase_if(entries_, [&](const PrinterEntry& entry) { return entry.name == printer; });
  }

  void ShowPrinter(const PrinterEntry& printer) {
    state_->setText(StateText(printer));
    location_->setText(Text(printer.location));
    description_->setText(Text(printer.description));
  }

  void PrinterChanged() {
    const std::string name = printer_box_->currentData().toString().toStdString();
    // A printer joining or leaving the list above the chosen one moves its
    // row, not the choice.
    if (name == shown_printer_) return;
    // shown_printer_ holds the selected name, so a row that merely moves is not asked about again.
    shown_printer_ = name;
    const auto found = std::ranges::find(entries_, name, &PrinterEntry::name);
    if (found != entries_.end()) ShowPrinter(*found);
    // The papers and choices of the printer before are not this printer's.
    ShowPapers({});
    ClearChoices();
    workers_.push_back(
        std::make_unique<Worker>([&catalog = catalog_, name, mailbox = mailbox_, this] {
          try {
            PrinterCapabilities capabilities = catalog.Capabilities(name);
            mailbox->Post([this, name, capabilities = std::move(capabilities)] {
              if (printer_box_->currentData().toString().toStdString() == name)
                ShowCapabilities(capabilities);
            });
          } catch (const std::exception&) {
            // What the printer can do stays unknown: A4 and the dialog's
            // general choices; the print says what is wrong with it.
          }
        }));
  }

  // The papers to choose from, each with its size in tenths of a
  // millimetre as its data; chosen: the one chosen before, else A4, else
  // the printer's default. Until the printer says which it takes, the one
  // chosen before alone.
  void ShowPapers(const PrinterCapabilities& capabilities) {
    // The blocker keeps the clearing and refilling below from reaching the currentIndexChanged
    // handler, which would overwrite wanted_paper_.
    const QSignalBlocker quiet(paper_);
    papers_.clear();
    paper_->clear();
    const auto add = [this](const PaperSize& size, const QString& name) {
      papers_.push_back(size);
      const QString measures = QStringLiteral("%1 \u00d7 %2 mm")
                                   .arg(std::lround(size.width.mm()))
                                   .arg(std::lround(size.length.mm()));
      paper_->addItem(name.isEmpty() ? measures : QStringLiteral("%1 (%2)").arg(name, measures),
                      QSizeF(size.width.value(), size.length.value()));
    };
    for (const PaperChoice& paper : capabilities.papers) add(paper.size, PaperName(paper.label));
    const auto row_of = [this](const PaperSize& size) -> int {
      for (size_t i = 0; i < papers_.size(); ++i)
        if (SamePaperSize(papers_[i], size)) return static_cast<int>(i);
      return -1;
    };
    // Example: with Letter wanted and a printer listing A4 and Letter, Letter is chosen. With
    // Letter wanted and only A4 and Legal listed, A4 is chosen. With neither found, the printer's
    // default paper is chosen.
    int row = wanted_paper_ ? row_of(*wanted_paper_) : -1;
    if (row < 0) row = row_of(kA4);
    if (row < 0 && capabilities.default_paper) row = row_of(*capabilities.default_paper);
    if (row < 0) {
      // When nothing matched, a row is appended: the wanted paper if the printer listed no papers
      // at all, otherwise A4.
      const PaperSize size = papers_.empty() && wanted_paper_ ? *wanted_paper_ : kA4;
      // Only A4 gets a name here; any other appended size shows its measures alone.
      add(size, SamePaperSize(size, kA4) ? QStringLiteral("A4") : QString());
      row = static_cast<int>(papers_.size()) - 1;
    }
    paper_->setCurrentIndex(row);
  }

  void ShowCapabilities(const PrinterCapabilities& capabilities) {
    ShowPapers(capabilities);
    const auto choose = [](QComboBox* box, const std::string& value) {
      const int row = box->findData(Text(value));
      if (row >= 0) box->setCurrentIndex(row);
    };
    // Without two-sided support the box is disabled and left on one-sided (row 0); without color
    // the color box is disabled on monochrome (row 1).
    sides_->setEnabled(capabilities.two_sided);
    sides_->setCurrentIndex(0);
    if (capabilities.two_sided) choose(sides_, capabilities.sides_default);
    color_->setEnabled(capabilities.color);
    color_->setCurrentIndex(capabilities.color ? 0 : 1);
    if (capabilities.color) choose(color_, capabilities.color_default);
    ClearChoices();
    for (const OptionChoice& choice : capabilities.choices) {
      auto* box = new QComboBox(&dialog_);
      box->setObjectName(Text(choice.name));
      for (const OptionChoice::Value& value : choice.values)
        box->addItem(Text(value.label), Text(value.value));
      // Row 0 when the default is missing or not among the values.
      box->setCurrentIndex(std::max(0, box->findData(Text(choice.default_value))));
      choices_form_->addRow(ChoiceLabel(choice.name), box);
      OptionChoice unchanged = choice;
      // A destination that names no default gets what is shown first.
      if (unchanged.default_value.empty()) unchanged.default_value = choice.values.front().value;
      choice_boxes_.emplace_back(box, std::move(unchanged));
    }
  }

  void ClearChoices() {
    while (choices_form_->rowCount() > 0) choices_form_->removeRow(0);
    choice_boxes_.clear();
  }

  PrintRequest& request_;
  PrinterCatalog& catalog_;
  // Declared before mailbox_, which is given &dialog_ in the constructor's initialiser list and
  // needs the dialog built first. The widgets are the dialog's children and go with it.
  QDialog dialog_;
  std::shared_ptr<Mailbox> mailbox_;
  // Shared with the search, which may outlive the dialog.
  std::shared_ptr<StopFlag> stop_ = std::make_shared<StopFlag>();
  std::vector<PrinterEntry> entries_;
  std::string shown_printer_;      // the one whose papers and choices are shown or asked for
  std::vector<PaperSize> papers_;  // the paper box's rows
  // Initialised from request_.paper, which works because request_ is declared, and so bound,
  // first.
  std::optional<PaperSize> wanted_paper_ = request_.paper;
  std::vector<std::pair<QComboBox*, OptionChoice>> choice_boxes_;
  QComboBox* printer_box_ = nullptr;
  QLabel* state_ = nullptr;
  QLabel* location_ = nullptr;
  QLabel* description_ = nullptr;
  QRadioButton* all_pages_ = nullptr;
  QRadioButton* page_range_ = nullptr;
  QSpinBox* from_page_ = nullptr;
  QSpinBox* to_page_ = nullptr;
  QSpinBox* copies_ = nullptr;
  QCheckBox* collate_ = nullptr;
  QComboBox* paper_ = nullptr;
  QComboBox* orientation_ = nullptr;
  QComboBox* sides_ = nullptr;
  QComboBox* color_ = nullptr;
  QFormLayout* choices_form_ = nullptr;
  // Declared last, so these are destroyed first. By then the destructor's Finish has joined or
  // detached every thread, and their own Finish does nothing.
  std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace

// Blocks until the dialog is closed; true only when Imprimir was pressed, with `request` filled
// in.
bool RunPrintDialog(PrintRequest& request, int pages, PrinterCatalog& printers) {
  PrintDialog dialog(request, pages, printers);
  return dialog.Run();
}

}  // namespace platform
