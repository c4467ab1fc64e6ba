#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "danfe/bindings.h"
#include "report/report.h"

namespace danfe {

// An element of the layout that shows data, and where the data comes from.
struct Binding {
  std::string element;
  Source source;
};

// The DANFE's design data: its page, its six bands in the order they are
// added to the report (parents before their children, elements in each
// band's drawing order) and the bindings of its elements, in the same order.
struct DanfeLayout {
  std::vector<report::BandDesign> bands;
  std::vector<Binding> bindings;
};
report::ReportDesign DanfeReportDesign();
DanfeLayout DanfeLayoutDesign();

// The name FillOrder() gives the item table.
inline constexpr std::string_view kItemTable = "ClientDataSetNF";

// The order in which the fill writes the bound elements, the item table
// between the head and the foot of the sheet. It matters where a value does
// not convert: the fill stops there with that value's message, and what came
// before it stays written. The rows cannot give it: they are in drawing
// order, which the sheets show, and the two orders differ.
std::span<const std::string_view> FillOrder();

}  // namespace danfe
