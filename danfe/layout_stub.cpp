/*
 * Gives the receipt stub's fourteen elements in drawing order: five shapes and nine labels. A bare
 * design becomes a Row through the template constructor with an empty source, so it stays static.
 * A braced pair adds the field, composer or text source the fill writes from. Either way the Row
 * marks each label transparent.
 */
#include "danfe/layout_rows.h"

namespace danfe::layout {

// The receipt stub at the top of the first sheet, cut off along the
// dash-dot-dot line: every label is auto-size and transparent.
std::vector<Row> ReceiptStubRows() {
  // QRShape1 sets no shape kind, and the band test counts it as the band's one rectangle. Five
  // labels are bound, matching that test's census of five dynamic and four static labels.
  // QRLRazao_Dest has no source despite its name, so it keeps its caption. The dash-dot-dot line
  // starts at 15.6 mm and is 2.4 mm tall, so it ends at 18.0 mm, inside the band's 18.14 mm.
  return {
      ShapeDesign{.name = "QRShape1", .box = MmBox(0.0, 0.0, 200.0, 15.1), .brush = Brush::kClear},
      {LabelDesign{.name = "QRLabelRecebemosDe",
                   .box = MmBox(1.3, 1.3, 119.8, 2.8),
                   .auto_size = true,
                   .font = Pt(6)},
       Composer::kReceiptLine},
      ShapeDesign{.name = "QRShape2",
                  .box = MmBox(0.0, 15.6, 200.0, 2.4),
                  .shape = ShapeKind::kHorizontalLine,
                  .pen = PenStyle::kDashDotDot},
      LabelDesign{.name = "QRLabel3",
                  .box = MmBox(1.3, 6.6, 25.7, 3.4),
                  .caption = "DATA DO RECEBIMENTO",
                  .auto_size = true,
                  .font = Pt(6)},
      LabelDesign{.name = "QRLabel4",
                  .box = MmBox(28.0, 6.6, 49.5, 3.4),
                  .caption = "IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR",
                  .auto_size = true,
                  .font = Pt(6)},
      LabelDesign{.name = "QRLabel5",
                  .box = MmBox(178.6, 1.1, 7.2, 4.5),
                  .caption = "NF-e",
                  .auto_size = true,
                  .font = kReportFont},
      {LabelDesign{.name = "QRLNumNota",
                   .box = MmBox(173.3, 6.6, 16.4, 4.2),
                   .alignment = Align::kCenter,
                   .auto_size = true,
                   .font = Pt(7)},
       Field{.section = "ide", .key = "nNF", .format = Format::kInvoiceNumber}},
      {LabelDesign{.name = "QRLSerie",
                   .box = MmBox(177.8, 10.8, 8.7, 3.4),
                   .alignment = Align::kCenter,
                   .auto_size = true,
                   .font = Pt(7)},
       Field{.section = "ide", .key = "serie", .format = Format::kSeries, .fallback = "0"}},
      // Only invoices without an authorisation protocol are printed.
      LabelDesign{.name = "QRLRazao_Dest",
                  .box = MmBox(30.4, 11.9, 18.3, 2.8),
                  .caption = "SEM VALOR FISCAL",
                  .auto_size = true,
                  .font = Pt(6)},
      ShapeDesign{
          .name = "QRShape3", .box = MmBox(27.0, 6.1, 0.3, 8.7), .shape = ShapeKind::kVerticalLine},
      ShapeDesign{.name = "QRShape4",
                  .box = MmBox(0.0, 6.1, 155.2, 0.3),
                  .shape = ShapeKind::kHorizontalLine},
      ShapeDesign{.name = "QRShape5",
                  .box = MmBox(155.0, 0.0, 0.3, 14.8),
                  .shape = ShapeKind::kVerticalLine},
      {LabelDesign{.name = "QRLValorTotalCab",
                   .box = MmBox(130.2, 11.2, 23.8, 3.4),
                   .alignment = Align::kRight,
                   .auto_size = true,
                   .font = Pt(6)},
       Composer::kTotalOnStub},
      {LabelDesign{.name = "QRLDataNumeroPedido",
                   .box = MmBox(111.9, 6.6, 42.3, 2.8),
                   .auto_size = true,
                   .font = Pt(6)},
       Text("infAdic", "infDataNumPedido")},
  };
}

}  // namespace danfe::layout
