#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "danfe/bindings.h"
#include "danfe/output_choice.h"
#include "danfe/variants.h"
#include "invoice/item_table.h"
#include "report/font.h"
#include "report/picture.h"
#include "report/report.h"

namespace invoice {
class IniFile;
}

namespace danfe {

// The emitter's logo file that the data file names ([DadosNota]
// NomeLogoDanfe, UTF-8). The program loads it once, before the fill, and
// hands the picture to Fill.
std::string LogoFileName(const invoice::IniFile& data_file);

// The item table seen as the report's rows.
class ItemSource : public report::DataSource {
 public:
  explicit ItemSource(const invoice::ItemTable& table) : table_(table) {}
  std::size_t RowCount() const override { return table_.size(); }
  int FieldIndex(std::string_view name) const override { return invoice::FindItemField(name); }
  std::string_view Text(std::size_t row, int field) const override {
    return table_.row(row).DisplayText(field);
  }

 private:
  const invoice::ItemTable& table_;
};

// The DANFE document: the report QuickRepDanfe with its bands, the item
// table ClientDataSetNF it prints, and the fill that puts an invoice into it.
class Danfe {
 public:
  explicit Danfe(std::shared_ptr<const report::FontMetrics> metrics);
  Danfe(const Danfe&) = delete;
  Danfe& operator=(const Danfe&) = delete;

  report::Report& report() { return *report_; }
  const invoice::ItemTable& items() const { return items_; }

  // Empties the labels with a source, chooses the layout variant for the
  // data file and the run's `output` and applies it, then writes every bound
  // element and the item table in the order of FillOrder(), then puts in the
  // logo, when there is one, and splits the additional data into the boxes
  // of the sheets. Throws on a value that does not convert; what was written
  // before it stays.
  void Fill(const invoice::IniFile& data_file, Output output,
            std::optional<report::Picture> logo = std::nullopt);

  // One report pass: every sheet generated again, the handlers run again. Additional data longer
  // than its box continues in the box of the next sheets, with sheets of no items added for it. The
  // first pass after the fill is the counting pass: its number of pages becomes the sheet count,
  // which the sheet label of every later pass shows after its slash (the counting pass itself shows
  // 0 there, and is not meant to go out).
  report::Document RunPass();
  // The sheet count: 0 until the counting pass has run.
  int total_sheets() const { return total_sheets_; }

 private:
  struct Write {
    report::Element* element;  // nullptr: the item table
    Source source;
  };
  struct PassWrite {
    report::Label* label;
    Composer composer;
  };

  void BuildReport();
  void QRBandDadosEmitenteChaveAcessoBeforePrint(bool& print);
  void ChildBandDadosDestRemetFatImpostosBeforePrint(bool& print);
  void QRBandDetalheBeforePrint(const report::Band& band, bool& print);

  std::unique_ptr<report::Report> report_;
  // What the fill writes, in order; resolved once from the layout's bindings.
  std::vector<Write> writes_;
  // What every sheet writes, and every label with a source, which a fill
  // empties first.
  std::vector<PassWrite> pass_writes_;
  std::vector<report::Label*> bound_labels_;
  // The elements of the logo's row and of the additional data's.
  report::Image* logo_ = nullptr;
  const report::Label* additional_data_box_ = nullptr;
  invoice::ItemTable items_;
  ItemSource source_{items_};
  LayoutVariant variant_;
  int total_sheets_ = 0;
  bool sheets_counted_ = false;
  // The additional data as the sheets show it (SheetContext).
  std::vector<std::string> additional_data_boxes_;
};

}  // namespace danfe
