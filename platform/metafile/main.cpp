// danfe-metafile EXTENSION: draws the Windows metafile on standard input
// for the program (platform/pictures/child.h), in a process of its own so
// that a hostile file cannot harm the run.
#include <cstdlib>
#include <string>

#include "platform/metafile/helper.h"
#include "platform/pictures/child.h"

int main(int argc, char** argv) {
  if (argc != 2) return platform::kChildNotDecoded;
  // One picture and done: what the libraries hold at exit is the system's to
  // take back, not torn down piece by piece.
  std::_Exit(platform::RunMetafileHelper(0, 1, argv[1]));
}
