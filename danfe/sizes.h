#pragma once

// The sizes of the layout that its designer gave in pixels of the design
// view, not in millimetres: the band heights and the sizes the layout
// variants set. A design pixel is 25.4 / 134.4 mm (0.18899 mm: 96 pixels per
// inch at the design zoom of 140 %; report::Px holds the rule). Each is
// converted here, once, and kept unrounded, since the band advances and the
// page breaks round their sums; everything else uses these millimetres.

#include "report/units.h"

namespace danfe::sizes {

// Band heights.
inline constexpr report::Tenths kReceiptStubBand = report::Px(96);  // 18.14 mm
inline constexpr report::Tenths kEmitterBand = report::Px(286);     // 54.05 mm
inline constexpr report::Tenths kRecipientBand = report::Px(390);   // 73.71 mm
inline constexpr report::Tenths kItemHeadingBand = report::Px(23);  // 4.35 mm
inline constexpr report::Tenths kItemRowBand = report::Px(16);      // 3.02 mm
inline constexpr report::Tenths kPageFooterBand = report::Px(280);  // 52.92 mm

// The layout variants (danfe/variants.h).
inline constexpr report::Tenths kShortItemHeadingBand = report::Px(3);           // 0.57 mm
inline constexpr report::Tenths kDescriptionWidth = report::Px(348);             // 65.77 mm
inline constexpr report::Tenths kDescriptionBesideFinalPrice = report::Px(294);  // 55.56 mm
inline constexpr report::Tenths kSiteEmitterNameHeight = report::Px(57);         // 10.77 mm
inline constexpr report::Tenths kSiteEmitterAddressTop = report::Px(59);         // 11.15 mm
inline constexpr report::Tenths kSiteEmitterAddressHeight = report::Px(74);      // 13.99 mm
inline constexpr report::Tenths kWideLogoWidth = report::Px(416);                // 78.62 mm
inline constexpr report::Tenths kWideLogoHeight = report::Px(112);               // 21.17 mm

}  // namespace danfe::sizes
