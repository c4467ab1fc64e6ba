/*
 * Returns the source folder fixed at build time as DANFE_SOURCE_PATH.
 */
#include "tests/support/source_dir.h"

namespace support {

std::filesystem::path SourceDir() { return DANFE_SOURCE_PATH; }

}  // namespace support
