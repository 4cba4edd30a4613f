// Placeholder until the image medium lands: lets the tree link.
#include "machine/media/fat_image.h"

namespace machine {

std::shared_ptr<Medium> OpenFatImage(const std::string& path, bool, std::string* error) {
  *error = "floppy images are not supported yet: " + path;
  return nullptr;
}

bool CreateFatImage(const std::string& path, const FloppyFormat&, std::string* error) {
  *error = "floppy images are not supported yet: " + path;
  return false;
}

bool LooksLikeFatImage(const std::string&) { return false; }

}  // namespace machine
