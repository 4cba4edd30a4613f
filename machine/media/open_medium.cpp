#include "machine/media/open_medium.h"

#include <sys/stat.h>

#include "machine/media/dir_medium.h"
#include "machine/media/fat_image.h"
#include "machine/media/hard_disk_image.h"
#include "machine/media/source_image.h"

namespace machine {

std::shared_ptr<Medium> OpenFloppyMedium(const MediumSpec& mediumSpec, std::string* error) {
  const FloppyFormat* format = FindFloppyFormat(mediumSpec.format);
  if (!format) {
    *error = "unknown format '" + mediumSpec.format + "' for medium " + mediumSpec.path;
    return nullptr;
  }
  if (mediumSpec.create) {
    if (!CreateFatImage(mediumSpec.path, *format, error)) return nullptr;
    return OpenFatImage(mediumSpec.path, mediumSpec.readOnly, error);
  }
  struct stat st {};
  if (::stat(mediumSpec.path.c_str(), &st) != 0) {
    // NAME.zip:MEMBER names a member of an archive.
    size_t colon = mediumSpec.path.rfind(':');
    if (colon != std::string::npos && colon > 0 &&
        ::stat(mediumSpec.path.substr(0, colon).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        !mediumSpec.create)
      return OpenSourceImage(mediumSpec.path, true, error);
    *error = "medium " + mediumSpec.path + " does not exist";
    return nullptr;
  }
  if (S_ISDIR(st.st_mode)) {
    DirMediumOptions options;
    options.hostDir = mediumSpec.path;
    options.format = format;
    options.label = mediumSpec.label;
    options.readOnly = mediumSpec.readOnly;
    return MakeDirMedium(options, error);
  }
  if (mediumSpec.label) {
    *error =
        "label= names the label of a directory medium; " + mediumSpec.path + " is an image file";
    return nullptr;
  }
  return OpenSourceImage(mediumSpec.path, mediumSpec.readOnly, error);
}

std::shared_ptr<Medium> OpenFixedMedium(const MediumSpec& mediumSpec, std::string* error) {
  const std::string& path = mediumSpec.path;
  if (mediumSpec.create) {
    if (!CreateHardDiskImage(path, mediumSpec.size.value_or(kDefaultHardDiskBytes), error))
      return nullptr;
    return OpenHardDiskImage(path, mediumSpec.partition, mediumSpec.readOnly, error);
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    *error = "fixed disk " + path + " does not exist";
    return nullptr;
  }
  if (!S_ISDIR(st.st_mode))
    return OpenHardDiskImage(path, mediumSpec.partition, mediumSpec.readOnly, error);
  if (mediumSpec.partition) {
    *error = "partition= names a partition of a hard-disk image; " + path + " is a directory";
    return nullptr;
  }
  DirMediumOptions options;
  options.hostDir = path;
  options.fixed = true;
  options.readOnly = mediumSpec.readOnly;
  return MakeDirMedium(options, error);
}

}  // namespace machine
