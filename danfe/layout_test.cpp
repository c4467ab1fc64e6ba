/*
 * Checks the design that DanfeLayoutDesign builds in three ways: how many elements of each kind
 * the three head bands hold, which elements depart from their band's shared settings, and the
 * drawing order of the recipient band. Count sorts a band's elements into a Census and takes a
 * label as dynamic when some binding names it. Band finds a band by its name.
 */
#include "danfe/layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <variant>

namespace danfe {
namespace {

// The counters default to zero, so an expected Census names only its non-zero ones, and ==
// compares all of them.
struct Census {
  int elements = 0;
  int rectangles = 0;
  int vertical_lines = 0;
  int horizontal_lines = 0;
  int images = 0;
  int static_labels = 0;
  int dynamic_labels = 0;
  friend bool operator==(const Census&, const Census&) = default;
};

// Bindings are matched by name alone, across all bands. Elements other than labels, shapes and
// images add only to elements.
Census Count(const report::BandDesign& band) {
  std::set<std::string> bound;
  for (const Binding& b : DanfeLayoutDesign().bindings) bound.insert(b.element);
  Census c;
  for (const report::ElementDesign& e : band.elements) {
    ++c.elements;
    if (const auto* label = std::get_if<report::LabelDesign>(&e)) {
      (bound.count(label->name) ? c.dynamic_labels : c.static_labels)++;
    } else if (const auto* shape = std::get_if<report::ShapeDesign>(&e)) {
      // A shape kind not listed here would count only toward elements.
      switch (shape->shape) {
        case report::ShapeKind::kRectangle:
          ++c.rectangles;
          break;
        case report::ShapeKind::kVerticalLine:
          ++c.vertical_lines;
          break;
        case report::ShapeKind::kHorizontalLine:
          ++c.horizontal_lines;
          break;
      }
    } else if (std::holds_alternative<report::ImageDesign>(e)) {
      ++c.images;
    }
  }
  return c;
}

// Throws instead of returning end, so a renamed band fails the test with its name; the returned
// reference points into bands, which must outlive it.
const report::BandDesign& Band(const std::vector<report::BandDesign>& bands,
                               std::string_view name) {
  auto it = std::find_if(bands.begin(), bands.end(), [&](const auto& b) { return b.name == name; });
  if (it == bands.end()) throw std::runtime_error("no band " + std::string(name));
  return *it;
}

// Each expected total is the sum of its kinds: the stub's 1 + 2 + 2 + 4 + 5 = 14, the emitter's 5
// + 5 + 2 + 11 + 15 = 38 and the recipient's 13 + 28 + 47 + 39 = 127, so these bands hold no data
// texts or other elements.
TEST(LayoutTest, HeadBandsHoldTheirElements) {
  const std::vector<report::BandDesign> bands = DanfeLayoutDesign().bands;
  EXPECT_EQ(Count(Band(bands, "QRBandCabecalho")), (Census{.elements = 14,
                                                           .rectangles = 1,
                                                           .vertical_lines = 2,
                                                           .horizontal_lines = 2,
                                                           .static_labels = 4,
                                                           .dynamic_labels = 5}));
  EXPECT_EQ(Count(Band(bands, "QRBandDadosEmitenteChaveAcesso")), (Census{.elements = 38,
                                                                          .rectangles = 5,
                                                                          .vertical_lines = 5,
                                                                          .images = 2,
                                                                          .static_labels = 11,
                                                                          .dynamic_labels = 15}));
  EXPECT_EQ(Count(Band(bands, "ChildBandDadosDestRemetFatImpostos")),
            (Census{.elements = 127,
                    .rectangles = 13,
                    .vertical_lines = 28,
                    .static_labels = 47,
                    .dynamic_labels = 39}));
}

// The names of a band's elements that have a property.
template <typename Design>
std::set<std::string> Names(const report::BandDesign& band, bool (*has)(const Design&)) {
  std::set<std::string> names;
  for (const report::ElementDesign& e : band.elements) {
    // get_if skips elements of other design types; the predicate is a plain function pointer, so
    // Design is deduced from its parameter.
    if (const auto* d = std::get_if<Design>(&e); d && has(*d)) names.insert(d->name);
  }
  return names;
}

// The settings that single out a few elements from their band's shared ones.
TEST(LayoutTest, HeadBandsExceptions) {
  const std::vector<report::BandDesign> bands = DanfeLayoutDesign().bands;
  const report::BandDesign& stub = Band(bands, "QRBandCabecalho");
  const report::BandDesign& emitter = Band(bands, "QRBandDadosEmitenteChaveAcesso");
  const report::BandDesign& recipient = Band(bands, "ChildBandDadosDestRemetFatImpostos");
  using NameSet = std::set<std::string>;
  // Unary + turns each captureless lambda into a function pointer, which Names needs, since a
  // lambda's own type would not deduce Design.
  const auto opaque = +[](const report::LabelDesign& d) { return !d.transparent; };
  const auto fixed = +[](const report::LabelDesign& d) { return !d.auto_size; };
  const auto clear = +[](const report::ShapeDesign& d) { return d.brush == report::Brush::kClear; };
  const auto dashed =
      +[](const report::ShapeDesign& d) { return d.pen != report::PenStyle::kSolid; };
  const auto stretched = +[](const report::ImageDesign& d) { return d.stretch; };

  // Every stub label is transparent and auto-size, as the Row constructor and the stub's rows set
  // them.
  EXPECT_EQ(Names(stub, opaque), NameSet{});
  EXPECT_EQ(Names(stub, fixed), NameSet{});
  EXPECT_EQ(Names(stub, clear), NameSet{"QRShape1"});
  EXPECT_EQ(Names(stub, dashed), NameSet{"QRShape2"});

  // Opaque here means transparent is false, which a Row leaves only on labels wrapped in Opaque.
  EXPECT_EQ(Names(emitter, opaque),
            (NameSet{"QRLabel6", "QRLabel9", "QRLabel10", "QRLEntrada_Saida", "QRLRazao_Emit"}));
  EXPECT_EQ(Names(emitter, fixed),
            (NameSet{"QRLabel8", "QRLRazao_Emit", "QRLEndereco_Emit", "QRLChaveAcesso",
                     "QRLabelFantisiaEmit", "QRLabelDadosNFe", "QRLabelFantisiaEmit2",
                     "QRLRazao_Emit2"}));
  EXPECT_EQ(Names(emitter, clear), NameSet{"QRShape11"});
  EXPECT_EQ(Names(emitter, dashed), NameSet{});
  // Of the emitter's two images, only the logo stretches.
  EXPECT_EQ(Names(emitter, stretched), NameSet{"QRImageLogoEmp"});

  EXPECT_EQ(Names(recipient, opaque), NameSet{});
  // The recipient labels with a fixed size; none of that band's labels is opaque and none of its
  // shapes is clear.
  EXPECT_EQ(
      Names(recipient, fixed),
      (NameSet{"QRLEndereco_Dest", "QRLInscEstadual_Dest", "QRLFoneFax_Dest", "QRLabel38",
               "QRLDataEmissao", "QRLDataEntrada", "QRLabel40", "QRLabel41", "QRLHoraSaida",
               "QRLFatura", "QRLRazao_Transp", "QRLEnder_Transp", "QRLMarca", "QRLQtd_Transp"}));
  EXPECT_EQ(Names(recipient, clear), NameSet{});
}

// Rows are drawn in the order they are listed: the tax boxes first, since
// the recipient's boxes are drawn over their edges, and the recipient's
// phone last.
TEST(LayoutTest, RecipientRowsAreInDrawingOrder) {
  const std::vector<report::BandDesign> bands = DanfeLayoutDesign().bands;
  const std::vector<report::ElementDesign>& drawn =
      Band(bands, "ChildBandDadosDestRemetFatImpostos").elements;
  // Every element design has a name, so visit can read it from any alternative.
  const auto name = [](const report::ElementDesign& e) {
    return std::visit([](const auto& d) { return d.name; }, e);
  };
  // ASSERT ends the test on a wrong count before front, [1] and back are read.
  ASSERT_EQ(drawn.size(), 127u);
  EXPECT_EQ(name(drawn.front()), "QRShape23");
  EXPECT_EQ(name(drawn[1]), "QRShape15");
  EXPECT_EQ(name(drawn.back()), "QRLFoneFax_Dest");
}

}  // namespace
}  // namespace danfe
