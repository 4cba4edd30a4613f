#include "machine/media/open_medium.h"

#include <sys/stat.h>

#include "machine/media/dir_medium.h"
#include "machine/media/fat_image.h"

namespace machine {

std::shared_ptr<Medium> OpenFloppyMedium(const MediumSpec& spec, std::string* error) {
  const FloppyFormat* format = FindFloppyFormat(spec.format);
  if (!format) {
    *error = "unknown format '" + spec.format + "' for medium " + spec.path;
    return nullptr;
  }
  if (spec.create) {
    if (!CreateFatImage(spec.path, *format, error)) return nullptr;
    return OpenFatImage(spec.path, spec.readOnly, error);
  }
  struct stat st {};
  if (::stat(spec.path.c_str(), &st) != 0) {
    *error = "medium " + spec.path + " does not exist";
    return nullptr;
  }
  if (S_ISDIR(st.st_mode)) {
    DirMediumOptions options;
    options.hostDir = spec.path;
    options.format = format;
    options.label = spec.label;
    options.readOnly = spec.readOnly;
    return MakeDirMedium(options, error);
  }
  if (spec.label) {
    *error = "label= names the label of a directory medium; " + spec.path + " is an image file";
    return nullptr;
  }
  return OpenFatImage(spec.path, spec.readOnly, error);
}

std::shared_ptr<Medium> OpenFixedMedium(const std::string& dir, std::string* error) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    *error = "fixed disk directory " + dir + " does not exist";
    return nullptr;
  }
  DirMediumOptions options;
  options.hostDir = dir;
  options.fixed = true;
  return MakeDirMedium(options, error);
}

}  // namespace machine
