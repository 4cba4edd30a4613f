// Placeholder until the directory medium lands: lets the tree link.
#include "machine/media/dir_medium.h"

namespace machine {

std::shared_ptr<Medium> MakeDirMedium(const DirMediumOptions& options, std::string* error) {
  *error = "directory media are not available yet: " + options.hostDir;
  return nullptr;
}

}  // namespace machine
