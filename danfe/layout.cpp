/*
 * Assembles the DANFE's design data from a table of six bands, each paired with the function that
 * lists its rows. DanfeLayoutDesign walks that table in order and moves each row's element into
 * its band. For every row that has a source, it records a Binding under the element's name, so the
 * bindings follow band order and then drawing order. FillOrder hands out a separate fixed list of
 * names in the order the fill writes them, where kItemTable stands for the whole item grid.
 * DanfeReportDesign only names the report and its title.
 */
#include "danfe/layout.h"

#include <utility>
#include <variant>

#include "danfe/layout_rows.h"
#include "danfe/sizes.h"

namespace danfe {

using report::BandKind;

namespace {

// A band design whose element list is still empty, and the function that gives that band's rows.
struct BandTable {
  report::BandDesign band;
  std::vector<layout::Row> (*rows)();
};

// Bound element names in write order, written out here rather than derived from the rows.
constexpr std::string_view kFillOrder[] = {
    // The head of the sheet.
    "QRLabelRecebemosDe",
    "QRLDataNumeroPedido",
    "QRLNumNota",
    "QRLNumNota2",
    "QRLSerie",
    "QRLSerie2",
    "QRICodBarras",
    "QRLChaveAcesso",
    "QRLabelDadosNFe",
    "QRLEntrada_Saida",
    "QRLRazao_Emit",
    "QRLabelFantisiaEmit",
    "QRLabelFantisiaEmit2",
    "QRLRazao_Emit2",
    "QRLEndereco_Emit",
    "QRLNatOperacao",
    "QRLInscEstadual_Emit",
    "QRLInscEstadualSubst_Emit",
    "QRLCNPJ_Emit",
    "QRLDataEmissao",
    "QRLDataEntrada",
    "QRLHoraSaida",
    "QRLCNPJCPF_Dest",
    "QRLEndereco_Dest",
    "QRLBairro_Dest",
    "QRLCEP_Dest",
    "QRLMunicipio_Dest",
    "QRLFoneFax_Dest",
    "QRLUF_Dest",
    "QRLInscEstadual_Dest",
    "QRLFatura",
    "QRLBaseCalcICMS",
    "QRLValorTotalICMS",
    "QRLBaseCalcICMSSubst",
    "QRLValorICMSSubst",
    "QRLValorTotalProd",
    "QRLValorFrete",
    "QRLValorSeguro",
    "QRLValorDesconto",
    "QRLValorOutrasDespesas",
    "QRLValorTotalIPI",
    "QRLValorTotalNota",
    "QRLValorTotalCab",
    "QRLRazao_Transp",
    "QRLTipoFrete",
    "QRLCodAntt",
    "QRLPlacaVeic",
    "QRLUFPlaca_Transp",
    "QRLCNPJCPF_Transp",
    "QRLEnder_Transp",
    "QRLMunicipio_Trans",
    "QRLUF_Transp",
    "QRLInscEstad_Transp",
    "QRLQtd_Transp",
    "QRLEspecie",
    "QRLMarca",
    "QRLNumeracao_Transp",
    "QRLPesoBruto",
    "QRLPesoLiquido",
    // The item grid; its heading follows the items.
    kItemTable,
    "QRLabel67",
    // The foot of the sheet.
    "QRLInscMunic_Dest",
    "QRLValorTotalServicos",
    "QRLBaseCalcISSQN",
    "QRLValorISSQN",
    "QRLabelKolve",
};

// Built anew on each call, so DanfeLayoutDesign can move bands out of it; each child band comes
// after the parent it names.
std::vector<BandTable> Bands() {
  return {
      {{.name = "QRBandCabecalho", .kind = BandKind::kTitle, .height = sizes::kReceiptStubBand},
       layout::ReceiptStubRows},
      {{.name = "QRBandDadosEmitenteChaveAcesso",
        .kind = BandKind::kColumnHeader,
        .height = sizes::kEmitterBand},
       layout::EmitterRows},
      {{.name = "ChildBandDadosDestRemetFatImpostos",
        .kind = BandKind::kChild,
        .height = sizes::kRecipientBand,
        .parent = "QRBandDadosEmitenteChaveAcesso"},
       layout::RecipientRows},
      {{.name = "QRChildBandDescricaoItens",
        .kind = BandKind::kChild,
        .height = sizes::kItemHeadingBand,
        .parent = "ChildBandDadosDestRemetFatImpostos"},
       layout::ItemHeadingRows},
      {{.name = "QRBandDetalhe", .kind = BandKind::kDetail, .height = sizes::kItemRowBand},
       layout::DetailRows},
      {{.name = "PageFooterBand1", .kind = BandKind::kPageFooter, .height = sizes::kPageFooterBand},
       layout::FooterRows},
  };
}

}  // namespace

report::ReportDesign DanfeReportDesign() { return {.name = "QuickRepDanfe", .title = "DANFE"}; }

DanfeLayout DanfeLayoutDesign() {
  DanfeLayout layout;
  // The temporary vector lives for the whole loop, and the non-const reference lets its band be
  // moved out.
  for (BandTable& table : Bands()) {
    for (layout::Row& row : table.rows()) {
      // A row whose source is still std::monostate is static and gets no binding.
      if (!std::holds_alternative<std::monostate>(row.source)) {
        layout.bindings.push_back(
            {std::visit([](const auto& d) { return d.name; }, row.element), row.source});
      }
      table.band.elements.push_back(std::move(row.element));
    }
    layout.bands.push_back(std::move(table.band));
  }
  return layout;
}

std::span<const std::string_view> FillOrder() { return kFillOrder; }

}  // namespace danfe
