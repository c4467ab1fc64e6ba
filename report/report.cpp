/*
 * Builds a report from band designs and runs it into pages of display items. AddBand turns a
 * design into a Band with its elements and registers their names; Run places title, column header
 * and one detail band per data row, opening pages as bands need room and closing each with the
 * footer chain. Text elements fit their text in Layout, falling back to smaller sizes or an
 * overflow cell, and DrawText emits the lines, stretching the band or carrying leftover lines to
 * the next page as Pending entries.
 */
#include "report/report.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace report {

// ---- Elements ----

TextElement::TextElement(ElementKind kind, Band& band, std::string name, const Box& box,
                         bool enabled, Align alignment, bool auto_size, bool word_wrap,
                         bool auto_stretch, bool transparent, const FontSpec& font,
                         TextMeasurer& measurer, std::optional<Overflow> overflow)
    : Element(kind, band, std::move(name), box, enabled),
      alignment_(alignment),
      auto_size_(auto_size),
      word_wrap_(word_wrap),
      auto_stretch_(auto_stretch),
      transparent_(transparent),
      font_(font),
      measurer_(&measurer),
      face_(&measurer.Face(font)),
      drawn_font_(font),
      drawn_face_(face_),
      overflow_(overflow),
      drawn_box_(box) {
  // Overflowing text is drawn in its cell, and DrawText fills the drawn box white for an opaque
  // text, which would blank the whole cell; such a design is refused here.
  if (overflow_ && !transparent_) {
    throw Error("'" + this->name() + "' overflows into its cell but is not transparent");
  }
}

namespace {

// Lines closer than this to a text's edge still let it pass.
constexpr Tenths kTouch(1);

// The lines a box of this height shows, as Report::DrawText places them.
std::size_t LinesInHeight(Tenths height, Tenths pitch) {
  if (pitch <= Tenths()) return 0;
  // kTouch lets the last line overhang by a tenth: height 39, pitch 40 gives (39 + 1) / 40 = 1
  // line; the 1e-9 keeps a quotient just under a whole number from losing a line.
  const double lines = (height + kTouch).value() / pitch.value();
  return lines < 0 ? 0 : static_cast<std::size_t>(lines + 1e-9);
}

// The width an auto-size text may take from its anchored edge: up to the
// nearest border of a box or line of its band that crosses most of its first
// line's height, or the band's edge.
Tenths AutoSizeRoom(const TextElement& text, Align alignment) {
  const Box& b = text.box();
  const Tenths line_top = b.top;
  const Tenths line_bottom = b.top + text.face().pitch();
  // A left text grows rightwards from its left edge, a right one leftwards from its right edge, a
  // centred one both ways from its middle.
  const Tenths anchor = alignment == Align::kLeft    ? b.left
                        : alignment == Align::kRight ? b.right()
                                                     : b.left + b.width / 2;
  Tenths left_limit;
  Tenths right_limit = text.band().width();
  auto border = [&](Tenths x) {
    // Borders within kTouch of the anchor, such as the one the text stands against, are not
    // limits.
    if (x > anchor + kTouch) right_limit = std::min(right_limit, x);
    if (x < anchor - kTouch) left_limit = std::max(left_limit, x);
  };
  for (const auto& element : text.band().elements()) {
    // Only enabled shapes other than horizontal lines can bound the width; labels, data texts and
    // images never do.
    if (element->kind() != ElementKind::kShape) {
      continue;
    }
    if (!element->enabled()) continue;
    const Box& s = element->box();
    const auto& shape = static_cast<const Shape&>(*element);
    if (shape.shape() == ShapeKind::kHorizontalLine) continue;
    // A border of the row above or below may reach into the line's height;
    // one of its own row crosses most of it.
    if (std::min(s.bottom(), line_bottom) - std::max(s.top, line_top) <=
        (line_bottom - line_top) / 2) {
      continue;
    }
    if (shape.shape() == ShapeKind::kVerticalLine) {
      border(s.left + s.width / 2);
    } else {
      border(s.left);
      border(s.right());
    }
  }
  // Glyphs keep clear of the line they stop at.
  const Tenths gap = kTouch * 3;
  // Three tenths are kept from the limit; centred text takes twice the nearer side: anchor 500,
  // limits 400 and 700, gives (100 - 3) × 2 = 194.
  switch (alignment) {
    case Align::kLeft:
      return right_limit - anchor - gap;
    case Align::kRight:
      return anchor - left_limit - gap;
    case Align::kCenter:
      return (std::min(anchor - left_limit, right_limit - anchor) - gap) * 2;
  }
  return b.width;
}

}  // namespace

std::size_t TextElement::LinesShown() const {
  // A stretching text may show any number of lines, since DrawText grows the band for them.
  return auto_stretch_ ? SIZE_MAX : LinesInHeight(box().height, face_->pitch());
}

std::vector<TextLine> TextElement::Layout(std::string_view text) {
  const Tenths room =
      auto_size_ ? std::max(Tenths(), AutoSizeRoom(*this, alignment_)) : box().width;
  // The text in the element's own box, set in `face`.
  const auto in_box = [&](const FaceMetrics& face, bool* cut) {
    // Auto-size text is never wrapped and is measured against the room beside it, not the box
    // width.
    if (auto_size_) return FitText(text, face, {room, SIZE_MAX}, Wrap::kNone, cut);
    const std::size_t lines = auto_stretch_ ? SIZE_MAX : LinesInHeight(box().height, face.pitch());
    return FitText(text, face, {room, lines}, word_wrap_ ? Wrap::kWordWrap : Wrap::kCut, cut);
  };
  // The text in the cell around the box, set in `face`.
  const auto in_cell = [&](const FaceMetrics& face, bool* cut) {
    const Overflow& o = *overflow_;
    // The cell's width, the lines its height holds and its first-line indent bound the text.
    return FitText(text, face,
                   {o.box.width, LinesInHeight(o.box.height, face.pitch()), o.first_line_indent},
                   Wrap::kWordWrap, cut);
  };
  // Every character on paper comes first, then the design's size. Shown is
  // the first of these that sets the whole text:
  //   1. the design size in the box;
  //   2. the design size in the cell around the box;
  //   3. each smaller size, half a point at a time down to kMinFontSize, in
  //      the box and then in the cell;
  // and when none does, the design size in the box, cut as FitText cuts.
  drawn_font_ = font_;
  drawn_face_ = face_;
  drawn_box_ = box();
  bool cut = false;
  std::vector<TextLine> lines = in_box(*face_, &cut);  // 1, and the last resort
  // The loop runs only when the design size was cut in the box. Its first pass, at the design
  // size, skips the box already tried and tries only the cell; each later pass is half a point
  // smaller, and the 1e-9 lets a size reached by repeated subtraction still equal kMinFontSize.
  for (double size = font_.size; cut && size >= kMinFontSize - 1e-9; size -= 0.5) {
    FontSpec smaller = font_;
    smaller.size = size;
    // Faces are cached by the measurer, so the reference kept in drawn_face_ outlives this call.
    const FaceMetrics& face = measurer_->Face(smaller);
    bool tried_cut = true;
    if (size != font_.size) {  // 3, in the box
      std::vector<TextLine> tried = in_box(face, &tried_cut);
      if (!tried_cut) {
        drawn_font_ = smaller;
        drawn_face_ = &face;
        lines = std::move(tried);
        break;
      }
    }
    if (!overflow_) continue;
    std::vector<TextLine> tried = in_cell(face, &tried_cut);  // 2, or 3 in the cell
    if (!tried_cut) {
      drawn_font_ = smaller;
      drawn_face_ = &face;
      drawn_box_ = overflow_->box;
      // A cell fit returns at once: the cell, not an auto-size box, is where the text is drawn.
      return tried;
    }
  }
  // Here lines is either a smaller size that fit in the box or, failing all, the design size cut
  // in the box.
  if (!auto_size_) return lines;
  Tenths widest;
  for (const TextLine& line : lines) widest = std::max(widest, line.width);
  Box b = box();
  switch (alignment_) {
    case Align::kLeft:
      break;
    case Align::kRight:
      // Each alignment keeps its anchor edge or centre: right-aligned, left 100 and width 200 with
      // a 50 wide line gives left 250.
      b.left = b.right() - widest;
      break;
    case Align::kCenter:
      b.left = b.left + (b.width - widest) / 2;
      break;
  }
  b.width = widest;
  b.height = std::max(b.height, drawn_face_->pitch());
  // Because the anchor is unchanged, the next Layout finds the same room from the shrunk box.
  set_box(b);
  drawn_box_ = b;
  return lines;
}

Label::Label(Band& band, const LabelDesign& d, TextMeasurer& measurer)
    : TextElement(ElementKind::kLabel, band, d.name, d.box, d.enabled, d.alignment, d.auto_size,
                  d.word_wrap, d.auto_stretch, d.transparent, d.font, measurer, d.overflow),
      caption_(d.caption) {}

void Label::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  // An auto-size label is laid out at once so its box matches the new caption before the next run;
  // other texts are laid out as they are drawn.
  if (auto_size()) Layout(caption_);
}

DataText::DataText(Band& band, const DataTextDesign& d, TextMeasurer& measurer)
    : TextElement(ElementKind::kDataText, band, d.name, d.box, d.enabled, d.alignment, d.auto_size,
                  d.word_wrap, d.auto_stretch, d.transparent, d.font, measurer),
      field_(d.field) {}

Shape::Shape(Band& band, const ShapeDesign& d)
    : Element(ElementKind::kShape, band, d.name, d.box, d.enabled),
      shape_(d.shape),
      pen_(d.pen),
      brush_(d.brush) {}

Image::Image(Band& band, const ImageDesign& d)
    : Element(ElementKind::kImage, band, d.name, d.box, d.enabled),
      stretch_(d.stretch),
      picture_(d.picture) {}

Band::Band(const BandDesign& d, Tenths width)
    : name_(d.name),
      kind_(d.kind),
      height_(d.height),
      width_(width),
      color_(d.color),
      enabled_(d.enabled) {}

// ---- Report ----

struct Report::Pending {
  TextElement* element;
  std::vector<TextLine> lines;
  std::size_t next;
};

struct Report::Pass {
  Document document;
  std::vector<PageItem> items;
  bool page_open = false;
  // The top of the next band, in whole tenths from the sheet's top.
  std::int64_t y = 0;
  // The height of the enabled footer chain, kept free at the bottom of every page.
  double footer_reserve = 0;
  // Set while the column header opens a page and while footers close one:
  // these bands never break the page themselves.
  int no_break = 0;
};

Report::Report(ReportDesign design, std::shared_ptr<const FontMetrics> metrics)
    : design_(std::move(design)), measurer_(std::move(metrics)) {}

Report::~Report() = default;

Band& Report::AddBand(const BandDesign& d) {
  for (const auto& b : bands_) {
    if (b->name() == d.name) throw Error("Duplicate band name '" + d.name + "'");
  }
  Band** single = nullptr;
  switch (d.kind) {
    case BandKind::kTitle:
      single = &title_;
      break;
    case BandKind::kColumnHeader:
      single = &column_header_;
      break;
    case BandKind::kDetail:
      single = &detail_;
      break;
    case BandKind::kPageFooter:
      single = &page_footer_;
      break;
    case BandKind::kChild:
      break;
  }
  // Title, column header, detail and page footer may each exist once; child bands any number, one
  // per parent.
  if (single && *single) throw Error("Band '" + d.name + "' is a second band of its kind");
  Band* parent = nullptr;
  if (d.kind == BandKind::kChild) {
    for (const auto& b : bands_) {
      if (b->name() == d.parent) parent = b.get();
    }
    if (!parent) throw Error("Band '" + d.name + "' has no parent band '" + d.parent + "'");
    if (parent->child_) throw Error("Band '" + d.parent + "' already has a child band");
  }
  // A band without a width spans the page between its margins.
  const Tenths width = d.width > Tenths(0)
                           ? d.width
                           : design_.page_width - design_.left_margin - design_.right_margin;
  auto band = std::unique_ptr<Band>(new Band(d, width));
  for (const ElementDesign& ed : d.elements) {
    std::unique_ptr<Element> e = std::visit(
        [&](const auto& x) -> std::unique_ptr<Element> {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, LabelDesign>) {
            return std::make_unique<Label>(*band, x, measurer_);
          } else if constexpr (std::is_same_v<T, DataTextDesign>) {
            return std::make_unique<DataText>(*band, x, measurer_);
          } else if constexpr (std::is_same_v<T, ImageDesign>) {
            return std::make_unique<Image>(*band, x);
          } else {
            return std::make_unique<Shape>(*band, x);
          }
        },
        ed);
    // Names are checked against elements of earlier bands; nothing is registered until the whole
    // band is built, so a throw leaves the report as it was.
    if (by_name_.count(e->name()) || e->name().empty()) {
      throw Error("Element name '" + e->name() + "' is empty or not unique");
    }
    band->elements_.push_back(std::move(e));
  }
  for (const auto& e : band->elements_) {
    by_name_.emplace(e->name(), e.get());
    components_.push_back(e.get());
  }
  if (parent) {
    band->parent_ = parent;
    parent->child_ = band.get();
  }
  if (single) *single = band.get();
  bands_.push_back(std::move(band));
  return *bands_.back();
}

Band& Report::band(std::string_view name) {
  for (const auto& b : bands_) {
    if (b->name() == name) return *b;
  }
  throw Error("Band '" + std::string(name) + "' not found");
}

Element* Report::FindElement(std::string_view name) {
  auto it = by_name_.find(std::string(name));
  return it == by_name_.end() ? nullptr : it->second;
}

Element& Report::element(std::string_view name) {
  Element* e = FindElement(name);
  if (!e) throw Error("Element '" + std::string(name) + "' not found");
  return *e;
}

namespace {

template <typename T>
T& As(Element& e, bool ok, const char* what) {
  // The kind is checked before the static_cast, so a wrong kind throws instead of casting.
  if (!ok) throw Error("Element '" + e.name() + "' is not " + what);
  return static_cast<T&>(e);
}

}  // namespace

Label& Report::label(std::string_view name) {
  Element& e = element(name);
  return As<Label>(e, e.kind() == ElementKind::kLabel, "a label");
}

DataText& Report::data_text(std::string_view name) {
  Element& e = element(name);
  return As<DataText>(e, e.kind() == ElementKind::kDataText, "a data text");
}

Shape& Report::shape(std::string_view name) {
  Element& e = element(name);
  return As<Shape>(e, e.kind() == ElementKind::kShape, "a shape");
}

Image& Report::image(std::string_view name) {
  Element& e = element(name);
  return As<Image>(e, e.kind() == ElementKind::kImage, "an image");
}

std::int64_t Report::RoomBelow(std::int64_t y) const {
  const double reserve = pass_ ? pass_->footer_reserve : 0;
  // E.g. page height 2970, bottom margin 100, reserve 150 and y 2600 leave 120 tenths; a negative
  // result means y is already past the room.
  return Rnd(design_.page_height.value() - design_.bottom_margin.value() - reserve -
             static_cast<double>(y));
}

template <typename Item>
void Report::Emit(Item item) {
  pass_->items.emplace_back(std::in_place_type<Item>, std::move(item));
}

Document Report::Run() {
  pass_ = std::make_unique<Pass>();
  struct Reset {
    Report* r;
    // Reset clears the pass when Run returns or throws; the returned document is moved out before
    // it runs.
    ~Reset() { r->pass_.reset(); }
  } reset{this};
  Pass& pass = *pass_;
  pass.document.page_width = design_.page_width;
  pass.document.page_height = design_.page_height;
  pass.document.title = design_.title;

  // Only an unbroken run of enabled footer bands counts: a disabled band ends the sum even if its
  // children are enabled.
  for (Band* b = page_footer_; b && b->enabled(); b = b->child()) {
    pass.footer_reserve += b->height().value();
  }
  page_number_ = 0;
  row_ = 0;
  const std::size_t rows = source_ ? source_->RowCount() : 0;
  // With no rows no page is produced, not even the title.
  if (rows == 0) return std::move(pass.document);

  // Field names are resolved once before drawing, so an unknown field throws before any page
  // exists.
  for (Element* e : components_) {
    if (e->kind() != ElementKind::kDataText) continue;
    auto& text = static_cast<DataText&>(*e);
    text.field_index_ = source_->FieldIndex(text.field());
    if (text.field_index_ < 0) throw Error("Field '" + text.field() + "' not found");
  }

  if (title_) PlaceBand(*title_);
  if (column_header_) PlaceBand(*column_header_);
  for (row_ = 0; row_ < rows; ++row_) {
    if (detail_) PlaceBand(*detail_);
  }
  // After the loop row_ equals rows; stepping back keeps later data texts, such as footer fields,
  // on the last row.
  row_ = rows - 1;
  // Pads with pages holding only the repeated header and the footer: with one page open and
  // minimum_pages_ 3, pages 1 and 2 are closed here and page 3 after the loop.
  while (pass.page_open && page_number_ < minimum_pages_) {
    EndPage();
    OpenPage();
  }
  if (pass.page_open) EndPage();
  return std::move(pass.document);
}

void Report::PlaceBand(Band& band) {
  // A disabled band takes no part in the pass: no handler, no room.
  if (band.enabled()) {
    bool print = true;
    // The handler may set print to false to skip the band; its child is still placed.
    if (band.before_print) band.before_print(band, print);
    if (print) {
      RoomTest(band);
      DrawBand(band, nullptr);
    }
  }
  if (band.child()) PlaceBand(*band.child());
}

bool Report::NeedsNewPage(const Band& band) const {
  if (!pass_ || !pass_->page_open || pass_->no_break) return false;
  // A band taller than a whole printable page never forces a break, since no page could hold it.
  const std::int64_t needed = Rnd(band.height());
  const std::int64_t printable =
      Rnd(design_.page_height - design_.top_margin - design_.bottom_margin);
  return RoomBelow(pass_->y) < needed && needed <= printable;
}

void Report::RoomTest(const Band& band) {
  if (!pass_->page_open) {
    OpenPage();
    return;
  }
  if (NeedsNewPage(band)) {
    EndPage();
    OpenPage();
  }
}

void Report::OpenPage() {
  Pass& pass = *pass_;
  ++page_number_;
  pass.page_open = true;
  pass.items.clear();
  pass.y = Rnd(design_.top_margin);
  // From page 2 on the column header opens the page; page 1 gets it from Run.
  if (page_number_ >= 2 && column_header_) {
    ++pass.no_break;
    PlaceBand(*column_header_);
    --pass.no_break;
  }
}

void Report::EndPage() {
  Pass& pass = *pass_;
  // RoomBelow(0) is the top of the footer area, so footers sit at the page bottom whatever the
  // content height.
  pass.y = RoomBelow(0);
  if (page_footer_) {
    ++pass.no_break;
    PlaceBand(*page_footer_);
    --pass.no_break;
  }
  pass.page_open = false;
  pass.document.pages.emplace_back(page_number_, std::move(pass.items));
  pass.items = {};
}

void Report::DrawBand(Band& band, std::vector<Pending>* resume) {
  Pass& pass = *pass_;
  const Tenths x0 = design_.left_margin;
  const Tenths y0(static_cast<double>(pass.y));
  Emit(FillRect{{x0, y0, band.width(), band.height()}, band.color()});
  Tenths growth;
  std::vector<Pending> pending;
  std::size_t resume_lines = 0;
  if (resume) {
    for (const Pending& p : *resume) resume_lines += p.lines.size() - p.next;
    for (Pending& p : *resume) {
      DrawText(*p.element, std::move(p.lines), p.next, x0, y0, band, growth, pending);
    }
  } else {
    for (const auto& e : band.elements()) {
      if (e->enabled()) DrawElement(*e, x0, y0, band, growth, pending);
    }
  }
  pass.y += Rnd(band.height() + growth);
  // A continuation that could not draw a single line would never end; its
  // lines are dropped like those of a full box.
  const auto remaining = [](const std::vector<Pending>& list) {
    std::size_t n = 0;
    for (const Pending& p : list) n += p.lines.size() - p.next;
    return n;
  };
  if (resume && remaining(pending) >= resume_lines) return;
  // Inside header or footer placement leftover lines are dropped; otherwise the band continues on
  // a new page with only its pending texts.
  if (!pending.empty() && !pass.no_break) {
    EndPage();
    OpenPage();
    DrawBand(band, &pending);
  }
}

void Report::DrawElement(Element& element, Tenths x0, Tenths y0, const Band& band, Tenths& growth,
                         std::vector<Pending>& pending) {
  switch (element.kind()) {
    case ElementKind::kLabel: {
      auto& label = static_cast<Label&>(element);
      DrawText(label, label.Layout(label.caption()), 0, x0, y0, band, growth, pending);
      return;
    }
    case ElementKind::kDataText: {
      auto& text = static_cast<DataText&>(element);
      std::vector<TextLine> lines = text.Layout(source_->Text(row_, text.field_index_));
      DrawText(text, std::move(lines), 0, x0, y0, band, growth, pending);
      return;
    }
    case ElementKind::kShape: {
      const auto& shape = static_cast<const Shape&>(element);
      const Box b = shape.box().Translated(x0, y0);
      switch (shape.shape()) {
        case ShapeKind::kRectangle:
          if (shape.brush() == Brush::kSolid) Emit(FillRect{b, kWhite});
          Emit(StrokeRect{b, shape.pen()});
          return;
        case ShapeKind::kVerticalLine: {
          const Tenths x = b.left + b.width / 2;
          Emit(Line{x, b.top, x, b.bottom(), shape.pen()});
          return;
        }
        case ShapeKind::kHorizontalLine: {
          const Tenths y = b.top + b.height / 2;
          Emit(Line{b.left, y, b.right(), y, shape.pen()});
          return;
        }
      }
      return;
    }
    case ElementKind::kImage: {
      const auto& image = static_cast<const Image&>(element);
      if (image.picture().empty()) return;
      const Box b = image.box().Translated(x0, y0);
      Box dest = b;
      if (!image.stretch()) {
        // An unstretched picture keeps its natural size, kPicturePixel per pixel, and the
        // element's box clips it.
        dest.width = kPicturePixel * image.picture().width();
        dest.height = kPicturePixel * image.picture().height();
      }
      Emit(ImageItem{dest, b, image.picture()});
      return;
    }
  }
}

void Report::DrawText(TextElement& element, std::vector<TextLine> lines, std::size_t first,
                      Tenths x0, Tenths y0, const Band& band, Tenths& growth,
                      std::vector<Pending>& pending) {
  const Box b = element.drawn_box().Translated(x0, y0);
  const FaceMetrics& face = element.drawn_face();
  const Tenths pitch = face.pitch();
  const Tenths tolerance(1);
  if (!element.transparent()) Emit(FillRect{b, kWhite});
  Tenths grown;
  for (std::size_t i = first; i < lines.size(); ++i) {
    // Lines are placed from the box top counting from first, so a continuation starts at the top
    // of the new band.
    const Tenths line_top = b.top + pitch * static_cast<double>(i - first);
    bool refused = false;
    // While a line would end more than a tenth below the box, a stretching text grows by one pitch
    // at a time; any other text stops drawing there.
    while (line_top + pitch > b.bottom() + grown + tolerance) {
      if (!element.auto_stretch()) {
        refused = true;
        break;
      }
      // When the page cannot take the band grown by another pitch, the remaining lines from i are
      // queued for the next page.
      if (RoomBelow(Rnd(y0)) < Rnd(band.height() + grown + pitch)) {
        pending.push_back({&element, std::move(lines), i});
        refused = true;
        break;
      }
      if (!element.transparent()) {
        Emit(FillRect{{b.left, b.bottom() + grown, b.width, pitch}, kWhite});
      }
      grown += pitch;
    }
    if (refused) break;
    const TextLine& line = lines[i];
    if (line.text.empty()) continue;
    Tenths x = b.left + line.indent;
    // Right alignment ignores the indent; centring centres the line in the width left after it.
    if (element.alignment() == Align::kRight) x = b.right() - line.width;
    if (element.alignment() == Align::kCenter) {
      x = b.left + line.indent + (b.width - line.indent - line.width) / 2;
    }
    Emit(TextRun{x, line_top + face.ascent, element.drawn_font(), line.width, line.text,
                 line.horizontal_scale, face.glyph_face, face.Glyphs(line.text)});
  }
  // Texts in a band grow side by side, so the band grows by the tallest growth.
  growth = std::max(growth, grown);
}

}  // namespace report
