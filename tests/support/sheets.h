#pragma once

#include "danfe/danfe.h"
#include "report/page.h"

namespace support {

// The sheets as they go out: after the counting pass (run here when it has
// not run yet), a pass of their own.
inline report::Document MakeSheets(danfe::Danfe& danfe) {
  if (danfe.total_sheets() == 0) danfe.RunPass();
  return danfe.RunPass();
}

}  // namespace support
