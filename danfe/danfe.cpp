#include "danfe/danfe.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "danfe/layout.h"
#include "invoice/ini_reader.h"

namespace danfe {

namespace {

// The last line of an additional-data box that goes on in the next sheet's.
constexpr std::string_view kContinued = "(CONTINUA NA FOLHA SEGUINTE)";

// The additional data as the boxes of consecutive sheets show it: the whole
// text when one box holds it; otherwise each box continues where the
// previous one ended, each but the last ends by saying so.
std::vector<std::string> ContinuedBoxes(std::string text, const report::Label& box) {
  const std::size_t holds = box.LinesShown();
  const std::vector<report::TextLine> lines =
      report::LayoutText(text, box.face(), box.box().width, report::Wrap::kWordWrap);
  if (lines.size() <= holds || holds < 2) return {std::move(text)};
  std::vector<std::string> boxes;
  for (std::size_t first = 0; first < lines.size();) {
    const bool last = lines.size() - first <= holds;
    const std::size_t count = last ? lines.size() - first : holds - 1;
    std::string text;
    for (std::size_t i = first; i < first + count; ++i) {
      if (i > first) text += "\r\n";
      text += lines[i].text;
    }
    if (!last) text += "\r\n" + std::string(kContinued);
    boxes.push_back(std::move(text));
    first += count;
  }
  return boxes;
}

// The element that the layout's row binds to `source`.
std::string_view BoundElement(const DanfeLayout& layout, const Source& source) {
  const auto bound = std::ranges::find(layout.bindings, source, &Binding::source);
  if (bound == layout.bindings.end())
    throw report::Error("the layout has no row for a source it needs");
  return bound->element;
}

}  // namespace

std::string LogoFileName(const invoice::IniFile& data_file) {
  return data_file.ReadText("DadosNota", "NomeLogoDanfe", "");
}

Danfe::Danfe(std::shared_ptr<const report::FontMetrics> metrics)
    : report_(std::make_unique<report::Report>(DanfeReportDesign(), std::move(metrics))) {
  BuildReport();
}

void Danfe::BuildReport() {
  DanfeLayout layout = DanfeLayoutDesign();
  for (const report::BandDesign& band : layout.bands) report_->AddBand(band);
  for (std::string_view name : FillOrder()) {
    if (name == kItemTable) {
      writes_.push_back({nullptr, {}});
      continue;
    }
    const auto bound = std::find_if(layout.bindings.begin(), layout.bindings.end(),
                                    [&](const Binding& b) { return b.element == name; });
    if (bound == layout.bindings.end()) {
      throw report::Error("the fill order names " + std::string(name) + ", which has no binding");
    }
    // Looked up by kind, so that a binding on an element of the wrong kind
    // fails here rather than in a fill.
    report::Element& element = std::holds_alternative<PictureSource>(bound->source)
                                   ? static_cast<report::Element&>(report_->image(name))
                                   : report_->label(name);
    writes_.push_back({&element, bound->source});
  }
  for (const Binding& b : layout.bindings) {
    const Composer* composer = std::get_if<Composer>(&b.source);
    if (composer && !WrittenByFill(*composer)) {
      pass_writes_.push_back({&report_->label(b.element), *composer});
    }
    if (!std::holds_alternative<PictureSource>(b.source)) {
      bound_labels_.push_back(&report_->label(b.element));
    }
  }
  logo_ = &report_->image(BoundElement(layout, PictureSource::kLogo));
  additional_data_box_ = &report_->label(BoundElement(layout, Composer::kAdditionalData));
  report_->set_data_source(&source_);
  report_->band("QRBandDadosEmitenteChaveAcesso").before_print =
      [this](report::Band&, bool& print) { QRBandDadosEmitenteChaveAcessoBeforePrint(print); };
  report_->band("ChildBandDadosDestRemetFatImpostos").before_print =
      [this](report::Band&, bool& print) { ChildBandDadosDestRemetFatImpostosBeforePrint(print); };
  report_->band("QRBandDetalhe").before_print = [this](report::Band& band, bool& print) {
    QRBandDetalheBeforePrint(band, print);
  };
}

void Danfe::Fill(const invoice::IniFile& data_file, Output output,
                 std::optional<report::Picture> logo) {
  total_sheets_ = 0;
  sheets_counted_ = false;
  additional_data_boxes_.clear();
  report_->set_minimum_pages(0);
  for (report::Label* label : bound_labels_) label->SetCaption("");
  variant_ = ChooseLayoutVariant(data_file, output);
  ApplyLayoutVariant(variant_, *report_);
  const FillContext context{.data = data_file, .variant = variant_, .items = items_};
  for (const Write& write : writes_) {
    if (!write.element) {
      invoice::FillItemTable(data_file, items_);
      continue;
    }
    if (const PictureSource* picture = std::get_if<PictureSource>(&write.source)) {
      static_cast<report::Image&>(*write.element).set_picture(FillPicture(*picture, context));
      continue;
    }
    const Field* field = std::get_if<Field>(&write.source);
    static_cast<report::Label&>(*write.element)
        .SetCaption(field ? FieldText(*field, context)
                          : ComposeText(std::get<Composer>(write.source), context));
  }
  // The wide logo moves the names the fill wrote under it.
  if (logo) {
    logo_->set_picture(std::move(*logo));
    ApplyLogoLayout(variant_, *report_, *logo_);
  }
  additional_data_boxes_ = ContinuedBoxes(AdditionalData(data_file), *additional_data_box_);
  report_->set_minimum_pages(static_cast<int>(additional_data_boxes_.size()));
}

report::Document Danfe::RunPass() {
  report::Document document = report_->Run();
  if (!sheets_counted_) {
    total_sheets_ = static_cast<int>(document.pages.size());
    sheets_counted_ = true;
  }
  return document;
}

// The band opens every sheet: the texts that change from sheet to sheet,
// the page footer's too, are written here.
void Danfe::QRBandDadosEmitenteChaveAcessoBeforePrint(bool&) {
  const SheetContext sheet{.page = report_->page_number(),
                           .total = total_sheets_,
                           .additional_data = additional_data_boxes_};
  for (const PassWrite& write : pass_writes_) {
    write.label->SetCaption(PassText(write.composer, sheet));
  }
}

// The recipient, taxes and transport block belongs to the first sheet only.
void Danfe::ChildBandDadosDestRemetFatImpostosBeforePrint(bool& print) {
  print = report_->page_number() == 1;
}

// Blank rows only fill the grid of a sheet that holds items: a sheet of
// nothing but blank rows would send people looking for missing items. Once
// one does not fit, neither does any after it, so the grid ends there and
// the sheet count is the sheets that hold items.
void Danfe::QRBandDetalheBeforePrint(const report::Band& band, bool& print) {
  if (items_.row(report_->current_row()).padding() && report_->NeedsNewPage(band)) print = false;
}

}  // namespace danfe
